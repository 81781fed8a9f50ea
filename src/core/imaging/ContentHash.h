#pragma once

#include <QByteArray>

#include <cstddef>
#include <memory>

// SHA-256 of a file's bytes (OpenSSL, which uses the processor's SHA instructions
// where it has them). Two files with the same hash hold the same bytes.
class ContentHash
{
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash &) = delete;
    ContentHash &operator=(const ContentHash &) = delete;

    void add(const char *data, size_t length);
    // The 32 bytes of the hash; ends the feeding.
    QByteArray result();

    // The hash of an open file read from its start with positioned reads; empty when it
    // cannot be read to its end.
    static QByteArray ofFile(int fd);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
