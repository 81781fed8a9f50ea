#pragma once

#include <QString>
#include <exception>

// A refusal or failed check of the client. It carries the Czech text that the
// user sees; the window layer shows it in one place and leaves its state as it was.
class PixlaneError : public std::exception
{
public:
    explicit PixlaneError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
