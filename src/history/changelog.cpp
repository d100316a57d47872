#include "history/changelog.h"

#include "app/appcontext.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

void WriteLog(AppContext &ctx, const QString &text)
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 id = ctx.counters.NextId(QStringLiteral("IDLOG"));
    ctx.db.exec(QStringLiteral("INSERT INTO Log (IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {id, now.date().toString(Qt::ISODate), now.time().toString(QStringLiteral("HH:mm:ss")),
                 FitText(QStringLiteral("Log"), QStringLiteral("ACTIUNE"), text),
                 FitText(QStringLiteral("Log"), QStringLiteral("UTILIZATOR"), ctx.UserLabel)});
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WriteLog(const QString &text)
{
    WriteLog(AppContext::current(), text);
}

void TrimLog(AppContext &ctx)
{
    const qint64 rows = ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toLongLong();
    if (rows < LogKeep)
        return;
    // The entry written last (the highest key), not the highest row number, marks the end.
    const qint64 last = ctx.db.scalar(QStringLiteral("SELECT MAX(IDLOG) FROM Log")).toLongLong();
    ctx.db.exec(QStringLiteral("DELETE FROM Log WHERE IDLOG < ?"), {last - LogKeep});
}
