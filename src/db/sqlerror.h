#pragma once

#include <QString>
#include <stdexcept>

// The one error raised by the storage layer: carries the engine's own message so that the
// window which started the work can show it to the clerk unchanged.
class SqlError : public std::runtime_error
{
public:
    explicit SqlError(const QString &message, const QString &statement = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement)
    {
    }
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};
