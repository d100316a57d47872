#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppContext;
class Database;

// A certificate type: a row of Adeverinte with its model file ModAdev<IDADEV>.rtf.
struct CertificateType
{
    qint64 id = 0;
    QString name;     // TIPADEV, upper case
    QString serveste; // the default purpose
};

// The 22 chapter boxes of a new type: caption, the line's description and its placeholder.
struct ChapterBox
{
    QString caption;
    QString description;
    QString placeholder; // "[Cap1]" ... "[Cap13]", "[Venit]"
};
const QList<ChapterBox> &ChapterBoxes();

// What the definition window gathered.
struct NewCertificateType
{
    QString name;
    QString serveste;
    double taxa = 0;  // stamp duty in lei
    QList<int> boxes; // checked boxes, 0-based indexes into ChapterBoxes(), in box order
};

// The base certificate template "Adv.rtf" of the data folder, written from the program when
// missing. False when it is missing and cannot be written.
bool ExtractCertificateTemplate(const QString &dataFolder);
QString CertificateTemplatePath(const QString &dataFolder);
QString CertificateModelPath(const QString &dataFolder, qint64 id);

// The names offered in the titular lists: the household's members of the year in row order,
// as the register writes them ("POPESCU I. Ion").
QStringList CertificatePersons(Database &db, qint64 idid, const QString &year);

// What the certificates window gathered for one certificate.
struct CertificateRequest
{
    qint64 idid = 0;
    QString year;
    QString typeName;
    QDate date;
    qint64 number = 0; // the number the clerk gives it; 0: the counter's next
    qint64 receiptNumber = 0;
    QDate receiptDate;
    QString titular;
    int titularIndex = -1; // place in CertificatePersons, -1 when typed by hand
    QString titular2;
    int titular2Index = -1;
    QString calitate;
    QString alteMentiuni;
    QString serveste;
    QString intocmit;
    QDate today = QDate::currentDate(); // decides the semester of the animal chapters
};

struct IssueResult
{
    enum Status { Issued, ModelMissing, NumberUsed, Failed } status = Failed;
    qint64 number = 0; // the certificate's number when issued
    QString path;      // the document written, or the missing model
    double income = 0; // the income estimate
    QString error;     // why it failed
};

// Certificate types, their models and the issuing of certificates.
class CertificateStore
{
public:
    explicit CertificateStore(AppContext &ctx) : m_ctx(ctx) {}

    QList<CertificateType> Types();
    std::optional<CertificateType> Find(const QString &name);
    // Every relationship name in use in Cap1, ordered.
    QStringList RelationsInUse();

    // Inserts the type (key from the counter "IDADEV") and makes its model from the base
    // template with the town hall's data, the stamp duty and the chosen chapter lines. The row
    // and the model are made together: when the model cannot be written the row is not kept.
    // Raises SqlError or RtfError.
    CertificateType AddType(const NewCertificateType &def);
    // Deletes the type's rows and its model file.
    void DeleteType(const QString &name);

    // The number the next certificate will get (the counter, never below the ledger's largest
    // number + 1); nothing is taken.
    qint64 PeekNumber();
    // Whether a certificate was already issued with the number: it is in the ledger (cancelled
    // or not), or the history names it ("Eliberare Adeverinta nr. " + number + " " + titular +
    // "."), as it did for certificates issued before the ledger.
    bool NumberGiven(qint64 number);
    // Fills the type's model for the household and writes it to a free "Adev<n>.rtf" in the
    // machine's Temp folder. The number is the one requested, else taken from the counter
    // "NRADEV"; under the write lock, only when the document is written, with the ledger row
    // (holding the document's bytes) and the history entry in the same transaction, the counter
    // moves past it. A number already given out is refused
    // (NumberUsed) before anything is written; a failure takes no number and writes the failure's
    // history entry. step is called as the chapter texts are gathered.
    IssueResult Issue(const CertificateRequest &request, const std::function<void()> &step = {});

private:
    AppContext &m_ctx;
};
