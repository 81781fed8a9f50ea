/*
 * Computes a SHA-256 through an OpenSSL digest context kept in a private State. The constructor
 * creates and starts the context, add feeds bytes, and result finishes it once; ofFile feeds a
 * whole file in chunks. Any failure clears ok, so later feeding is skipped and result returns
 * empty.
 */
#include "ContentHash.h"

#include <cerrno>
#include <vector>

#include <openssl/evp.h>
#include <unistd.h>

struct ContentHash::State {
    EVP_MD_CTX *context = nullptr;
    bool ok = false;
};

ContentHash::ContentHash() : m_state(std::make_unique<State>())
{
    m_state->context = EVP_MD_CTX_new();
    m_state->ok = m_state->context && EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr) == 1;
}

ContentHash::~ContentHash()
{
    EVP_MD_CTX_free(m_state->context);
}

void ContentHash::add(const char *data, size_t length)
{
    if (m_state->ok)
        m_state->ok = EVP_DigestUpdate(m_state->context, data, length) == 1;
}

QByteArray ContentHash::result()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_state->ok || EVP_DigestFinal_ex(m_state->context, digest, &length) != 1)
        return {};
    // Clearing ok makes a second result call return empty instead of finalising the context again.
    m_state->ok = false;
    return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

QByteArray ContentHash::ofFile(int fd)
{
    ContentHash hash;
    std::vector<char> buffer(size_t(1) << 20);
    off_t offset = 0;
    for (;;) {
        // pread reads at an explicit offset, so the descriptor's own file position is left
        // unchanged.
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        // A read interrupted by a signal is retried at the same offset.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            return hash.result();
        hash.add(buffer.data(), size_t(n));
        offset += n;
    }
}
