#pragma once

#include "documents/exportxlsmodel.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class AppContext;
class Database;

// One certificate of the ledger "RegistruAdeverinte": what was issued, for whom, when and where.
struct LedgerEntry
{
    qint64 number = 0;
    QDate date;
    int year = 0;
    qint64 idid = 0;
    int volum = 0, poz = 0, tipra = 0;
    QString localit;
    QString titular;
    QString type;    // TIPADEV
    QString station; // the workstation label that issued it
    bool cancelled = false;
    QString reason;      // why it was cancelled
    QDate cancelledOn;   // when
    QString cancelledBy; // the workstation label that cancelled it
};

// What the ledger window asks for; empty parts ask for nothing.
struct LedgerFilter
{
    qint64 number = 0; // 0: any
    QDate from, to;    // null: open
    QString name;      // part of the titular's name, without regard to case
    QString locality;  // part of the locality's name, without regard to case
};

// The ledger of issued certificates. Every certificate is recorded in the transaction that takes
// its number, with its document exactly as written; a number in the ledger, cancelled or not, is
// never given again.
class CertificateLedger
{
public:
    explicit CertificateLedger(AppContext &ctx) : m_ctx(ctx) {}

    // Records a certificate with its document. Runs inside the caller's transaction (the one
    // that takes the number); raises SqlError (a number already there among them).
    static void Record(Database &db, const LedgerEntry &entry, const QByteArray &document);

    // Whether the number is in the ledger, cancelled or not.
    static bool Contains(Database &db, qint64 number);
    // The largest number in the ledger; 0 when it is empty.
    static qint64 LargestNumber(Database &db);

    // The certificates the filter asks for, by number.
    QList<LedgerEntry> List(const LedgerFilter &filter);
    std::optional<LedgerEntry> Find(qint64 number);
    // The document as it was issued; empty when the number is not in the ledger.
    QByteArray Document(qint64 number);

    // Writes the stored document, byte for byte, to a free "Adev<n>.rtf" of the machine's Temp
    // folder and returns its path; empty (and why in *error) when it cannot be written.
    QString Reprint(qint64 number, QString *error = nullptr);

    enum class CancelResult { Cancelled, NoReason, NotFound, AlreadyCancelled };
    // Marks the certificate "anulata" with the reason, today's date and the workstation, and
    // writes the history entry, in one transaction. The number stays in the ledger.
    CancelResult Cancel(qint64 number, const QString &reason, const QDate &today = QDate::currentDate());

    // The list of the filter as a workbook "Rap<n>.xlsx" in the program folder, opened when
    // asked; nullopt when the template cannot be opened. Raises SqlError or WorkbookError.
    std::optional<ReportFile> Export(TExportXLSModel &engine, const LedgerFilter &filter, bool open);

private:
    AppContext &m_ctx;
};

// The state of a ledger row as the clerk reads it: "" or "anulata".
extern const QString CancelledState;
