#pragma once

#include "documents/exportxlsmodel.h"
#include "documents/templates.h"

#include <QString>

// Template copies of one report, removed when the report ends.
class TemplateCopy
{
public:
    // Writes a fresh copy of the template into the folder (an old copy that cannot be replaced
    // is used as it is).
    TemplateCopy(Template t, const QString &folder);
    ~TemplateCopy();
    TemplateCopy(const TemplateCopy &) = delete;
    TemplateCopy &operator=(const TemplateCopy &) = delete;
    QString path() const { return m_path; }
    // False when an old copy could not be replaced (another program holds it open).
    bool fresh() const { return m_fresh; }
    // Raises WorkbookError "Nu pot accesa fisierul ..." unless the copy is fresh.
    void requireFresh() const;

private:
    QString m_path;
    bool m_fresh = false;
};

// The progress window of one report: shown with its text and maximum, hidden when it goes.
class ReportProgress
{
public:
    ReportProgress(const QString &text, int maximum);
    ~ReportProgress();
    ReportProgress(const ReportProgress &) = delete;
    ReportProgress &operator=(const ReportProgress &) = delete;
    void step();
};

// A date as the clerk reads it: "dd.MM.yyyy".
QString DayText(const QDate &date);
