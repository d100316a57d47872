#include "history/changelog.h"

#include "context/appcontext.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace {

void insertEntry(Database &db, qint64 id, const QDateTime &now, const QString &text, const QString &userLabel)
{
    db.exec(QStringLiteral("INSERT INTO Log (IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {id, now.date().toString(Qt::ISODate), now.time().toString(QStringLiteral("HH:mm:ss")),
             FitText(QStringLiteral("Log"), QStringLiteral("ACTIUNE"), text),
             FitText(QStringLiteral("Log"), QStringLiteral("UTILIZATOR"), userLabel)});
}

} // namespace

const QString LogProgramStart = QStringLiteral("Pornire Brazda 2010");
const QString LogProgramEnd = QStringLiteral("Inchidere program Brazda 2010");

void WriteLog(AppContext &ctx, const QString &text)
{
    if (!ctx.dataWritable)
        return; // the start-up said once that nothing can be written in the data folder
    const QDateTime now = QDateTime::currentDateTime();
    // The key is drawn and the entry written under one write lock: no other workstation's
    // counter repair can hand the same key out in between.
    Transaction tx(ctx.db);
    qint64 id = ctx.counters.NextId(QStringLiteral("IDLOG"));
    // A counter behind the table (a settings file restored or lost) must not refuse the entry:
    // the key follows the largest one present and the counter is put after it.
    const qint64 largest = ctx.db.scalar(QStringLiteral("SELECT MAX(IDLOG) FROM Log")).toLongLong();
    if (id <= largest) {
        id = largest + 1;
        ctx.counters.SetId(QStringLiteral("IDLOG"), id + 1);
    }
    insertEntry(ctx.db, id, now, text, ctx.UserLabel);
    tx.commit();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WriteLogTo(Database &db, const QString &text, const QString &userLabel)
{
    Transaction tx(db);
    const qint64 id = db.scalar(QStringLiteral("SELECT COALESCE(MAX(IDLOG), 0) FROM Log")).toLongLong() + 1;
    insertEntry(db, id, QDateTime::currentDateTime(), text, userLabel);
    tx.commit();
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
