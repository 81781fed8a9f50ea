#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// A reader stuck in opening a FIFO waits for a writer for ever. After a grace
// time this opens the writing end now and then, so such a reader comes free and
// the test fails on its clock instead of hanging.
class FifoGuard
{
public:
    explicit FifoGuard(QByteArray path) : m_path(std::move(path))
    {
        m_thread = std::thread([this] {
            for (int i = 0; i < 60 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            while (!m_done) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~FifoGuard()
    {
        m_done = true;
        m_thread.join();
    }

private:
    QByteArray m_path;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
