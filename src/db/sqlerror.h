#pragma once

#include <QString>
#include <stdexcept>

// The one error raised by the storage layer. An error of the engine carries a Romanian
// explanation first and the engine's own text after it, so that every window which shows
// message() tells the clerk what happened in words he knows; an error raised by the program's own
// checks carries its Romanian text alone.
class SqlError : public std::runtime_error
{
public:
    explicit SqlError(const QString &message, const QString &statement = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement)
    {
    }
    // An error reported by the database engine, explained in Romanian.
    static SqlError fromEngine(const QString &engineText, const QString &statement = QString())
    {
        SqlError e(ExplainEngineText(engineText) + QStringLiteral("\r") + engineText, statement);
        e.m_engineText = engineText;
        return e;
    }
    // What the clerk reads: the explanation, a line break and the engine's text.
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    // The engine's text alone; empty for the program's own errors.
    QString engineText() const { return m_engineText; }

    // The Romanian explanation of an engine text: what the clerk can do about it.
    static QString ExplainEngineText(const QString &engineText);

private:
    QString m_message;
    QString m_statement;
    QString m_engineText;
};
