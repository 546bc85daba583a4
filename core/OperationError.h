#pragma once

#include <QString>
#include <exception>

// A failed operation, raised where it fails and caught by the handler guard, which shows
// its message in the standard error box. Never let one reach Qt's event loop.
class OperationError : public std::exception
{
public:
    explicit OperationError(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toLocal8Bit())
    { }

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
