/*
 * Keeps the ledger table of issued certificates. Record and the static checks take the Database
 * from the caller, so they can run inside the transaction that takes a number, while the other
 * methods use the context's database. The shared Columns list fixes the order that Record's
 * placeholders, entryOf's indexes and List's SELECT follow. Documents are stored compressed and
 * uncompressed when read, and reads give empty results when the ledger table does not exist.
 * Cancel changes a row's state and writes a history entry in one transaction, and Export fills a
 * spreadsheet template with a filtered list.
 */
#include "reports/certificateledger.h"

#include "admin/adminsettings.h"
#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "documents/rtfreplace.h"
#include "documents/templates.h"
#include "history/changelog.h"
#include "reports/reportfiles.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

// STARE holds this text for a cancelled row; entryOf counts a row as cancelled only on an exact
// match.
const QString CancelledState = QStringLiteral("anulata");

namespace {

// Fifteen columns; entryOf reads them by index 0 to 14 in this order, and Record adds DOCUMENT as
// the sixteenth placeholder.
const QString Columns = QStringLiteral("NRADEV, DATAADEV, ANUL, IDID, VOLUM, POZ, TIPRA, LOCALIT, TITULAR, "
                                       "TIPADEV, STATIE, STARE, MOTIV, DATAANUL, ANULATDE");

// An invalid date gives a null QString; whereOf checks validity before calling it.
QString isoDate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// An invalid date binds a null value of string type, so DATAADEV or DATAANUL is stored as NULL
// rather than as text.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(isoDate(date)) : QVariant(QMetaType::fromType<QString>());
}

// A text for a NOT NULL column: an empty one is bound as '' and never as NULL.
QString stored(const QString &text)
{
    // A null QString would bind as NULL, so it is turned into an empty one.
    return text.isNull() ? QStringLiteral("") : text;
}

LedgerEntry entryOf(const QSqlQuery &q)
{
    // Dates that do not parse as ISO come out invalid, so a NULL DATAANUL gives an invalid
    // cancelledOn.
    LedgerEntry e;
    e.number = q.value(0).toLongLong();
    e.date = QDate::fromString(q.value(1).toString(), Qt::ISODate);
    e.year = q.value(2).toInt();
    e.idid = q.value(3).toLongLong();
    e.volum = q.value(4).toInt();
    e.poz = q.value(5).toInt();
    e.tipra = q.value(6).toInt();
    e.localit = q.value(7).toString();
    e.titular = q.value(8).toString();
    e.type = q.value(9).toString();
    e.station = q.value(10).toString();
    e.cancelled = q.value(11).toString() == CancelledState;
    e.reason = q.value(12).toString();
    e.cancelledOn = QDate::fromString(q.value(13).toString(), Qt::ISODate);
    e.cancelledBy = q.value(14).toString();
    return e;
}

// A part of a text looked for with LIKE: its own wildcards stand for themselves.
QString likePattern(const QString &part)
{
    // Backslashes are doubled first; otherwise the backslashes added before % and _ would be
    // doubled too. "a_b%" becomes "%A\_B\%%", matched against the upper-cased column with ESCAPE
    // '\'.
    QString escaped = part.trimmed().toUpper();
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The WHERE clause of a filter, with its values in order.
QString whereOf(const LedgerFilter &f, QVariantList &values)
{
    // Each condition appends its value in its placeholder's order. A number of 0 or less and a
    // blank name or locality add nothing; the bounds compare as ISO text, which sorts like the
    // dates, both inclusive. A filter with only from and name gives " WHERE DATAADEV >= ? AND
    // UPPER(TITULAR) LIKE ? ESCAPE '\'" with two values; an empty filter gives an empty text and
    // every row.
    QStringList parts;
    if (f.number > 0) {
        parts << QStringLiteral("NRADEV = ?");
        values << f.number;
    }
    if (f.from.isValid()) {
        parts << QStringLiteral("DATAADEV >= ?");
        values << isoDate(f.from);
    }
    if (f.to.isValid()) {
        parts << QStringLiteral("DATAADEV <= ?");
        values << isoDate(f.to);
    }
    if (!f.name.trimmed().isEmpty()) {
        parts << QStringLiteral("UPPER(TITULAR) LIKE ? ESCAPE '\\'");
        values << likePattern(f.name);
    }
    if (!f.locality.trimmed().isEmpty()) {
        parts << QStringLiteral("UPPER(LOCALIT) LIKE ? ESCAPE '\\'");
        values << likePattern(f.locality);
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

} // namespace

void CertificateLedger::Record(Database &db, const LedgerEntry &e, const QByteArray &document)
{
    // Sixteen placeholders: the fifteen Columns and DOCUMENT, compressed by qCompress at level 9,
    // which Document undoes with qUncompress.
    db.exec(QStringLiteral("INSERT INTO \"%1\" (%2, DOCUMENT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?)")
                .arg(CertificateLedgerTable, Columns),
            {e.number, dateValue(e.date), e.year, e.idid, e.volum, e.poz, e.tipra, stored(e.localit),
             stored(e.titular), stored(e.type), stored(e.station),
             stored(e.cancelled ? CancelledState : QString()), stored(e.reason), dateValue(e.cancelledOn),
             stored(e.cancelledBy), qCompress(document, 9)});
}

bool CertificateLedger::Contains(Database &db, qint64 number)
{
    // Without the table the ledger holds no number, so false; LargestNumber below gives 0
    // likewise.
    if (!db.tableExists(CertificateLedgerTable))
        return false;
    return db.scalar(
                 QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE NRADEV = ?").arg(CertificateLedgerTable),
                 {number})
               .toLongLong() > 0;
}

qint64 CertificateLedger::LargestNumber(Database &db)
{
    if (!db.tableExists(CertificateLedgerTable))
        return 0;
    // COALESCE turns the NULL maximum of an empty table into 0.
    return db
        .scalar(QStringLiteral("SELECT COALESCE(MAX(NRADEV), 0) FROM \"%1\"").arg(CertificateLedgerTable))
        .toLongLong();
}

QList<LedgerEntry> CertificateLedger::List(const LedgerFilter &filter)
{
    QList<LedgerEntry> list;
    if (!m_ctx.db.tableExists(CertificateLedgerTable))
        return list; // a database only read, from before the ledger
    QVariantList values;
    const QString where = whereOf(filter, values);
    QSqlQuery q = m_ctx.db.query(
        QStringLiteral("SELECT %1 FROM \"%2\"%3 ORDER BY NRADEV").arg(Columns, CertificateLedgerTable, where),
        values);
    while (q.next())
        list << entryOf(q);
    return list;
}

std::optional<LedgerEntry> CertificateLedger::Find(qint64 number)
{
    LedgerFilter f;
    f.number = number;
    // whereOf ignores a number of 0 or less and would list every row, so no query runs and the
    // result is nullopt.
    const QList<LedgerEntry> found = number > 0 ? List(f) : QList<LedgerEntry>();
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QByteArray CertificateLedger::Document(qint64 number)
{
    if (!m_ctx.db.tableExists(CertificateLedgerTable))
        return {};
    QSqlQuery q = m_ctx.db.query(
        QStringLiteral("SELECT DOCUMENT FROM \"%1\" WHERE NRADEV = ?").arg(CertificateLedgerTable), {number});
    // Empty when no row has the number.
    if (!q.next())
        return {};
    return qUncompress(q.value(0).toByteArray());
}

QString CertificateLedger::Reprint(qint64 number, QString *error)
{
    // Sets *error only when the caller passed a pointer; the empty path returned is the failure
    // sign.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    const QByteArray document = Document(number);
    if (document.isEmpty())
        return fail(QStringLiteral("Adeverinta nr. %1 nu are documentul pastrat in registru.").arg(number));
    const QString folder = m_ctx.folders.tempFolder();
    QDir().mkpath(folder);
    TRTFReplace names;
    if (!names.ChooseOutputName(QDir(folder).filePath(QStringLiteral("Adev"))))
        return fail(QStringLiteral("Nu gasesc un nume liber pentru adeverinta in %1.").arg(folder));
    QFile out(names.RTFDest);
    // On a failed open or a short write the partial file is removed, so no incomplete certificate
    // is left behind.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(document) != document.size()) {
        out.close();
        QFile::remove(names.RTFDest);
        return fail(QStringLiteral("Nu pot scrie adeverinta %1.").arg(names.RTFDest));
    }
    out.close();
    return names.RTFDest;
}

CertificateLedger::CancelResult CertificateLedger::Cancel(qint64 number, const QString &reason,
                                                          const QDate &today)
{
    // simplified trims and collapses whitespace, so a reason of blanks only gives NoReason before
    // any transaction starts.
    const QString why = reason.simplified();
    if (why.isEmpty())
        return CancelResult::NoReason;
    Transaction tx(m_ctx.db);
    // Read again under the write lock: another workstation may have cancelled it meanwhile.
    const std::optional<LedgerEntry> entry = Find(number);
    if (!entry)
        return CancelResult::NotFound;
    if (entry->cancelled)
        return CancelResult::AlreadyCancelled;
    // The row keeps its number and document; only the state, reason, date and workstation label
    // change, and the history entry is written before the commit.
    m_ctx.db.exec(QStringLiteral("UPDATE \"%1\" SET STARE = ?, MOTIV = ?, DATAANUL = ?, ANULATDE = ? "
                                 "WHERE NRADEV = ?")
                      .arg(CertificateLedgerTable),
                  {CancelledState, why, isoDate(today), stored(m_ctx.UserLabel), number});
    WriteLog(m_ctx, QStringLiteral("Anulare Adeverinta nr. %1: ").arg(number) + why);
    tx.commit();
    return CancelResult::Cancelled;
}

std::optional<ReportFile> CertificateLedger::Export(TExportXLSModel &engine, const LedgerFilter &filter,
                                                    bool open)
{
    engine.setTownHall(ReadAdminIdentity(m_ctx.settings).comuna);
    QDir().mkpath(m_ctx.folders.tempFolder());
    TemplateCopy model(Template::RegAdev, m_ctx.folders.tempFolder());
    if (!engine.OpenModel(model.path()))
        return std::nullopt;
    QStringList period;
    if (filter.from.isValid())
        period << QStringLiteral("de la ") + DayText(filter.from);
    if (filter.to.isValid())
        period << QStringLiteral("pana la ") + DayText(filter.to);
    // Both bounds give "de la <from> pana la <to>", only one gives its part alone, and neither
    // gives "toate adeverintele".
    engine.SetCellsText(QStringLiteral("#PERIOADA"), period.isEmpty() ? QStringLiteral("toate adeverintele")
                                                                      : period.join(QLatin1Char(' ')));
    // Without the table the workbook is saved with no rows.
    if (m_ctx.db.tableExists(CertificateLedgerTable)) {
        QVariantList values;
        const QString where = whereOf(filter, values);
        // CancelledState is bound first because the CASE placeholder precedes the WHERE ones; the
        // STARE column shows "ANULATA: " with the reason for cancelled rows and stays empty
        // otherwise.
        QSqlQuery q = m_ctx.db.query(
            QStringLiteral("SELECT NRADEV, DATAADEV, TITULAR, LOCALIT, VOLUM, POZ, TIPADEV, STATIE, "
                           "CASE WHEN STARE = ? THEN 'ANULATA: ' || MOTIV ELSE '' END AS STARE "
                           "FROM \"%1\"%2 ORDER BY NRADEV")
                .arg(CertificateLedgerTable, where),
            QVariantList{CancelledState} + values);
        engine.FillRows(q);
    }
    return engine.SaveAndOpen(open);
}
