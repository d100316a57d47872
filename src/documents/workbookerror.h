#pragma once

#include <QString>
#include <stdexcept>

// The one error of the workbook component and the report engine: a message the window that
// started the work shows to the clerk unchanged (in Romanian, naming the file).
class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
