/*
 * Helpers for report code: a template copy written into a folder and deleted when its owner is
 * destroyed, a progress window that shows for as long as its owner lives, and a day-first date
 * formatter.
 */
#include "reports/reportfiles.h"

#include "documents/workbookerror.h"
#include "feedback/progress.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TemplateCopy::TemplateCopy(Template t, const QString &folder)
{
    QDir().mkpath(folder);
    m_path = QDir(folder).filePath(TemplateFileName(t));
    // An old copy that cannot be deleted leaves m_fresh false, so requireFresh refuses it. When no
    // copy exists, the result of the write sets m_fresh.
    if (!QFileInfo::exists(m_path) || QFile::remove(m_path))
        m_fresh = WriteTemplate(t, m_path);
}

void TemplateCopy::requireFresh() const
{
    if (!m_fresh)
        throw WorkbookError(QStringLiteral("Nu pot accesa fisierul ") + QDir::toNativeSeparators(m_path) +
                            QStringLiteral("!\rStergeti-l dvs. si incercati din nou!"));
}

TemplateCopy::~TemplateCopy()
{
    // Runs even when the copy was not fresh, so it tries again to delete whatever file sits at the
    // path.
    QFile::remove(m_path);
}

ReportProgress::ReportProgress(const QString &text, int maximum)
{
    SetProgressText(text);
    SetProgressMaximum(maximum);
    ShowProgress();
}

ReportProgress::~ReportProgress()
{
    HideProgress();
}

void ReportProgress::step()
{
    StepProgress();
}

QString DayText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}
