/*
 * Creates certificate types and issues numbered certificates for a household. A type is a row of
 * Adeverinte plus a model file, ModAdev<id>.rtf, which AddType builds from the base template
 * Adv.rtf by filling in the town hall's data, the stamp duty and the chosen chapter lines, all
 * inside one transaction. Issue fills that model for one household and year inside RunWriting. It
 * reads the number, refuses a number already given, writes the document to the temp folder and
 * fills the chapter placeholders through CertificateTexts. It then stores the document's bytes in
 * the ledger, moves the NRADEV counter and writes the history entry. Any failure removes the
 * half-written file and returns a Failed result instead of throwing.
 */
#include "reports/certificates.h"

#include "admin/adminsettings.h"
#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/writing.h"
#include "documents/rtfreplace.h"
#include "documents/rtftext.h"
#include "files/tempfiles.h"
#include "history/changelog.h"
#include "households/householdlist.h"
#include "households/members.h"
#include "reports/certificateledger.h"
#include "reports/certificatetexts.h"
#include "text/textutil.h"
#include "text/wording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

namespace {

// Name of the counter that holds the next certificate number; PeekNumber and Issue both read it,
// and only Issue moves it.
const QString NrAdev = QStringLiteral("NRADEV");

// Pairs TableNames and TableTitles by index and stops at the shorter of the two lists. The
// comparison ignores case, so "cap2a" finds the title of "Cap2a". An unknown table gives an empty
// title.
QString tableTitle(const QString &table)
{
    for (int i = 0; i < TableNames.size() && i < TableTitles.size(); ++i)
        if (TableNames[i].compare(table, Qt::CaseInsensitive) == 0)
            return TableTitles[i];
    return {};
}

// "[CAP2A]" becomes "[Cap2a]": lower case with the letter after the bracket in upper case.
QString boxPlaceholder(const QString &name)
{
    QString text = QLatin1Char('[') + name.toLower() + QLatin1Char(']');
    // Index 1 is the first letter of the name, because index 0 is the opening bracket; an empty
    // name gives "[]", and upper-casing the ']' leaves it unchanged.
    text[1] = text[1].toUpper();
    return text;
}

// The caption is shown next to the box, the description comes from the table's title, and the
// placeholder is derived from the table name, so box("...", "CAP2A") yields the placeholder
// "[Cap2a]". A table missing from TableNames gives an empty description.
ChapterBox box(const char *caption, const char *table)
{
    const QString name = QString::fromLatin1(table);
    return {QString::fromLatin1(caption), tableTitle(name), boxPlaceholder(name)};
}

QString dateText(const QDate &date)
{
    // An invalid date, such as an unset receipt date, formats as an empty string, so its
    // placeholder is filled with nothing.
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The household's place and address as the register window shows them.
struct HouseholdData
{
    // Trimmed texts; address is built by HouseholdAddress according to tipra.
    QString localit, rol, address;
    // tipra 1 or 3 makes Issue put the locality word and name in front of the address.
    int tipra = 0, volum = 0, poz = 0;
};

// Takes the first Identificare row for the key, joined to its Volume row through IDVOL. When there
// is no such row, the result has empty texts and zero numbers, and Issue prints a blank line for
// the missing rol.
HouseholdData readHousehold(Database &db, qint64 idid)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT I.*, V.LOCALIT, V.TIPRA, V.VOLUM FROM Identificare I "
                                          "JOIN Volume V ON V.IDVOL = I.IDVOL WHERE I.IDID = ?"),
                           {idid});
    HouseholdData h;
    if (!q.next())
        return h;
    const QSqlRecord rec = q.record();
    // Reads any column of the row as text; HouseholdAddress receives this reader as well, so it
    // can pick its own columns.
    const auto field = [&rec](const QString &column) { return rec.value(column).toString(); };
    h.localit = field("LOCALIT").trimmed();
    h.rol = field("ROL").trimmed();
    h.tipra = rec.value("TIPRA").toInt();
    h.volum = rec.value("VOLUM").toInt();
    h.poz = rec.value("POZ").toInt();
    h.address = HouseholdAddress(h.tipra, field).trimmed();
    return h;
}

// The member list of "[CAP1]".
QString membersText(const QList<Member> &members)
{
    // An empty list still gets a text, so the placeholder never stays empty.
    if (members.isEmpty())
        return QStringLiteral(" gospodarie fara membri;");
    QString text;
    // Each member becomes, for example, "POPESCU I. Ion CNP 123 in calitate de sot," with a space
    // before every member after the first. The initial and the CNP are left out when blank, and "
    // decedat" is added for deceased members.
    for (const Member &m : members) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += m.nume.trimmed() + QLatin1Char(' ');
        if (!m.init.trimmed().isEmpty())
            text += m.init.trimmed() + QStringLiteral(". ");
        text += m.prenume.trimmed();
        if (!m.cnp.trimmed().isEmpty())
            text += QStringLiteral(" CNP ") + m.cnp.trimmed();
        text += QStringLiteral(" in calitate de ") + m.denum.trimmed();
        if (m.deceased())
            text += QStringLiteral(" decedat");
        text += QLatin1Char(',');
    }
    // Every pass of the loop ends with a comma and the list is not empty here, so the last
    // character is always that comma; it becomes the closing ';'.
    text[text.size() - 1] = QLatin1Char(';');
    return text;
}

// The certificate goes into the ledger with its document exactly as written to its file.
void recordInLedger(AppContext &ctx, const CertificateRequest &req, const HouseholdData &h,
                    const QString &type, qint64 number, const QString &path)
{
    // Reads the finished file back so that the ledger holds exactly the bytes the clerk will open.
    // Failing to read it throws RtfError, which ends the Issue run as a failure.
    QFile document(path);
    if (!document.open(QIODevice::ReadOnly))
        throw RtfError(QStringLiteral("Nu pot citi adeverinta scrisa %1.").arg(path));
    const QByteArray bytes = document.readAll();
    LedgerEntry entry;
    entry.number = number;
    entry.date = req.date;
    entry.year = req.year.toInt();
    entry.idid = req.idid;
    entry.volum = h.volum;
    entry.poz = h.poz;
    entry.tipra = h.tipra;
    entry.localit = h.localit;
    entry.titular = req.titular;
    entry.type = type;
    entry.station = ctx.UserLabel;
    // Runs inside Issue's RunWriting call, together with the counter update and the history entry.
    CertificateLedger::Record(ctx.db, entry, bytes);
}

// Indexed by the town's tipLoc; an index outside the list gives an empty string, because
// QStringList::value returns one there.
const QStringList LocalityArticles = {"comunei", "orasului", "municipiului"};
// Put before the village name in the address of type 1 and 3 households, again by tipLoc, with the
// trailing space already included.
const QStringList LocalityWords = {"satul ", "orasul ", "municipiul "};

} // namespace

// Built once, on first use, as a function-local static. A type's box indexes refer to this order:
// the 21 chapter tables from CAP1 to CAP13, then the income line at index 21.
const QList<ChapterBox> &ChapterBoxes()
{
    static const QList<ChapterBox> boxes = [] {
        QList<ChapterBox> list{
            box("Cap.1 - Compnenta gospodariei", "CAP1"),
            box("Cap.2a) - Terenuri in proprietate", "CAP2A"),
            box("Cap.2b) - Identificarea pe parcele", "CAP2B"),
            box("Cap.2c) - Identificarea padurilor", "CAP2C"),
            box("Cap.3 - Modul de utilizare a supraf.", "CAP3"),
            box("Cap.4a) - Suprafata arabila", "CAP4A"),
            box("Cap.4b) - Suprafata cultivata in sere", "CAP4B"),
            box("Cap.4c) - Supraf.cu legume in gradini familiale", "CAP4C"),
            box("Cap.5a) - Numarul pomilor razleti din localitate", "CAP5A"),
            box("Cap.5b) - Suprafata plantatiilor pomicole", "CAP5B"),
            box("Cap.5c) - Alte plantatii pomicole", "CAP5C"),
            box("Cap.5d) - Vii, pepiniere viticole si hameisti", "CAP5D"),
            box("Cap.6 - Suprafete irigate in camp", "CAP6"),
            box("Cap.7 - Animale domestice la inceputul sem.", "CAP7"),
            box("Cap.8 - Evolutia ef.de animale la incep.sem.", "CAP8"),
            box("Cap.9 - Utilaje, instalatii pentru agricultura", "CAP9"),
            box("Cap.10a) - Aplicarea ingrasamintelor", "CAP10A"),
            box("Cap.10b) - Utilizarea ingrasamintelor chimice", "CAP10B"),
            box("Cap.11 - Constructii existente la inceput de an", "CAP11"),
            box("Cap.12 - Modificari situatie juridica teren", "CAP12"),
            box("Cap.13 - Mentiuni speciale", "CAP13"),
        };
        // The income line has no table behind it, so its description and placeholder are fixed
        // here rather than derived from a table name.
        list << ChapterBox{QStringLiteral("Alte venituri anuale"), QStringLiteral("Venit anual"),
                           QStringLiteral("[Venit]")};
        return list;
    }();
    return boxes;
}

QString CertificateTemplatePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Adv.rtf"));
}

QString CertificateModelPath(const QString &dataFolder, qint64 id)
{
    // For example, id 7 gives ModAdev7.rtf. Issue asks for id 0 when the type is unknown, so that
    // it can still report a path.
    return QDir(dataFolder).filePath(QStringLiteral("ModAdev%1.rtf").arg(id));
}

bool ExtractCertificateTemplate(const QString &dataFolder)
{
    const QString path = CertificateTemplatePath(dataFolder);
    // A template that already exists is never overwritten; only a missing one is extracted from
    // the program's RTF resource "Adv.rtf".
    return QFileInfo::exists(path) || ExtractResource(QStringLiteral("Adv.rtf"), QStringLiteral("RTF"), path);
}

QStringList CertificatePersons(Database &db, qint64 idid, const QString &year)
{
    QStringList names;
    // Keeps the text after the first '.', trimmed, so "3. POPESCU" becomes "POPESCU". A line with
    // no dot is kept whole, because indexOf gives -1 and mid(0) is the whole line.
    for (const QString &line : MemberLines(db, idid, year)) {
        const qsizetype dot = line.indexOf(QLatin1Char('.'));
        names << line.mid(dot + 1).trimmed();
    }
    return names;
}

QList<CertificateType> CertificateStore::Types()
{
    // Sorted by name, then by id, so types that share a name keep a stable order.
    QSqlQuery q = m_ctx.db.query(
        QStringLiteral("SELECT IDADEV, TIPADEV, SERVESTE FROM Adeverinte ORDER BY TIPADEV, IDADEV"));
    QList<CertificateType> types;
    while (q.next())
        types << CertificateType{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
    return types;
}

std::optional<CertificateType> CertificateStore::Find(const QString &name)
{
    // When several rows share the name, the one with the lowest IDADEV wins; no row gives nullopt.
    QSqlQuery q = m_ctx.db.query(
        QStringLiteral("SELECT IDADEV, TIPADEV, SERVESTE FROM Adeverinte WHERE TIPADEV = ? ORDER BY IDADEV"),
        {name});
    if (!q.next())
        return std::nullopt;
    return CertificateType{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
}

QStringList CertificateStore::RelationsInUse()
{
    // Covers every household and every year, skipping blank relationship names.
    QSqlQuery q =
        m_ctx.db.query(QStringLiteral("SELECT DISTINCT DENUM FROM Cap1 WHERE DENUM <> '' ORDER BY DENUM"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

CertificateType CertificateStore::AddType(const NewCertificateType &def)
{
    const QString folder = m_ctx.folders.DataFolder;
    if (!QFileInfo::exists(CertificateTemplatePath(folder)))
        ExtractCertificateTemplate(folder);
    // The name is cleaned, upper-cased and cut to 50 characters, and the purpose is cleaned and
    // cut to 50; the id stays 0 until the counter is read inside the transaction.
    CertificateType type{0, CleanText(def.name).toUpper().left(50), CleanText(def.serveste).left(50)};

    // The commit comes only after the model and the history entry are written, so the new id, the
    // row and the model stand or fall together.
    Transaction tx(m_ctx.db);
    type.id = m_ctx.counters.NextId(QStringLiteral("IDADEV"));
    m_ctx.db.exec(QStringLiteral("INSERT INTO Adeverinte (IDADEV, TIPADEV, SERVESTE) VALUES (?, ?, ?)"),
                  {type.id, type.name, type.serveste});

    TRTFReplace rtf;
    rtf.RTFSursa = CertificateTemplatePath(folder);
    // The model is named after the new id, which is why the id has to be taken before the file is
    // written.
    rtf.RTFDest = CertificateModelPath(folder, type.id);
    if (!rtf.WriteHeader())
        throw RtfError(QStringLiteral("Modelul %1 nu poate fi scris din %2.").arg(rtf.RTFDest, rtf.RTFSursa));
    const AdminIdentity town = ReadAdminIdentity(m_ctx.settings);
    rtf.AddPair(QStringLiteral("[JUDET]"), CountyNames.value(town.judet));
    rtf.AddPair(QStringLiteral("[TIPLOC]"), LocalityTypes.value(town.tipLoc));
    rtf.AddPair(QStringLiteral("[LOCALITATEA]"), town.comuna);
    // A duty of 0.5 or more is printed, so 2 becomes "Incasat taxa de timbru 2 lei". The receipt
    // line keeps [CHITNR] and [CHITDATA] in the model, and Issue fills them when it writes a
    // certificate. A smaller duty blanks both lines.
    if (def.taxa >= 0.5) {
        rtf.AddPair(QStringLiteral("[TAXAT]"), QStringLiteral("Incasat taxa de timbru ") +
                                                   QString::number(def.taxa, 'g', 12) +
                                                   QStringLiteral(" lei"));
        rtf.AddPair(QStringLiteral("[CHITANTA]"), QStringLiteral("cu chitanta nr. [CHITNR] / [CHITDATA]"));
    } else {
        rtf.AddPair(QStringLiteral("[TAXAT]"), QStringLiteral(" "));
        rtf.AddPair(QStringLiteral("[CHITANTA]"), QStringLiteral(" "));
    }
    // The chapter lines go in as one value, one paragraph each: a word processor may write the
    // closing brace of the placeholder's paragraph on the placeholder's own line, which a line
    // repeated once per chapter would repeat too.
    const QList<ChapterBox> &boxes = ChapterBoxes();
    QList<QByteArray> lines;
    // Indexes outside ChapterBoxes are skipped without notice. Lines follow the order of
    // def.boxes, each as "description: placeholder", for example "...: [Cap2a]", which Issue later
    // replaces with the chapter's text.
    for (int i : def.boxes)
        if (i >= 0 && i < boxes.size())
            lines << RtfEscape(boxes[i].description + QStringLiteral(": ") + boxes[i].placeholder);
    // Each line is escaped on its own and then joined with raw RTF paragraph breaks, which is why
    // this value goes through AddRtfPair and not AddPair. Choosing no chapters gives an escaped
    // single space.
    rtf.AddRtfPair(QStringLiteral("[CONTINUT]"),
                   lines.isEmpty() ? RtfEscape(QStringLiteral(" ")) : lines.join("\\par "));
    // Everything after WriteHeader, the history entry included, is guarded: on any exception the
    // partly written model is deleted and the exception is passed on without a commit.
    try {
        rtf.AppendBody(1);
        rtf.WriteClosing();
        WriteLog(m_ctx, QStringLiteral("Adaugare tip Adeverinta ") + type.name + QLatin1Char('.'));
        tx.commit();
    } catch (...) {
        QFile::remove(rtf.RTFDest);
        throw;
    }
    return type;
}

void CertificateStore::DeleteType(const QString &name)
{
    // Found before the delete, because its id names the model file and the row will be gone
    // afterwards.
    const std::optional<CertificateType> type = Find(name);
    Transaction tx(m_ctx.db);
    // Deletes every row with this name; the file removed below is the model of the lowest id, the
    // one Find returned.
    m_ctx.db.exec(QStringLiteral("DELETE FROM Adeverinte WHERE TIPADEV = ?"), {name});
    WriteLog(m_ctx, QStringLiteral("Stergere tip Adeverinta ") + name + QLatin1Char('.'));
    tx.commit();
    // The file is removed only after the commit, so a failed delete leaves both the row and its
    // model.
    if (type)
        QFile::remove(CertificateModelPath(m_ctx.folders.DataFolder, type->id));
}

// For example, counter 120 and largest ledger number 130 give 131, while counter 140 gives 140.
// Nothing is written.
qint64 CertificateStore::PeekNumber()
{
    // Never below the ledger: a number given out, even a cancelled one, is never given again.
    return qMax(m_ctx.counters.PeekId(NrAdev), CertificateLedger::LargestNumber(m_ctx.db) + 1);
}

bool CertificateStore::NumberGiven(qint64 number)
{
    // The ledger holds every number issued since it was introduced, cancelled ones included; the
    // history search below covers older certificates.
    if (CertificateLedger::Contains(m_ctx.db, number))
        return true;
    // The pattern matches the history text that Issue writes, "Eliberare Adeverinta nr. 15 "
    // followed by the titular. The space before % keeps number 15 from matching 150.
    return m_ctx.db
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ACTIUNE LIKE ?"),
                       {QStringLiteral("Eliberare Adeverinta nr. %1 %").arg(number)})
               .toLongLong() > 0;
}

IssueResult CertificateStore::Issue(const CertificateRequest &req, const std::function<void()> &step)
{
    IssueResult result;
    const std::optional<CertificateType> type = Find(req.typeName);
    // An unknown type still gets a path (id 0), so the window can name the file it looked for.
    const QString model = CertificateModelPath(m_ctx.folders.DataFolder, type ? type->id : 0);
    // Returns before any number is read or any file written.
    if (!type || !QFileInfo::exists(model)) {
        result.status = IssueResult::ModelMissing;
        result.path = model;
        return result;
    }
    const QString titular = req.titular;
    // Shared between the writing lambda and the catch below, so both a retried run and a failure
    // can delete the file of the run before.
    QString written;
    try {
        // The temp folder may not exist yet; ChooseOutputName needs it.
        QDir().mkpath(m_ctx.folders.tempFolder());
        // The write lock is held from the number's reading to its taking: no other workstation
        // can issue in between, and a certificate that is not written takes no number. A run the
        // server cancels for a collision is run again whole, with the number read again.
        RunWriting(m_ctx.db, [&] {
            if (!written.isEmpty()) {
                QFile::remove(written); // the cancelled run's document
                written.clear();
            }
            // A retried run starts from an empty result, so nothing from the cancelled attempt
            // carries over.
            result = IssueResult();
            // Kept so that the end of the run can tell whether the counter moved while the
            // document was being written.
            const qint64 counter = m_ctx.counters.PeekId(NrAdev);
            const qint64 next = PeekNumber();
            // A number the clerk gave (greater than 0) takes precedence; 0 takes the next free
            // one. With counter 120 and ledger largest 130, 0 gives 131.
            const qint64 number = req.number > 0 ? req.number : next;
            // Refused before any file is written or any number taken; the window shows the refused
            // number.
            if (NumberGiven(number)) {
                result.status = IssueResult::NumberUsed;
                result.number = number;
                return;
            }

            TRTFReplace rtf;
            rtf.RTFSursa = model;
            if (!rtf.ChooseOutputName(QDir(m_ctx.folders.tempFolder()).filePath(QStringLiteral("Adev"))))
                throw RtfError(QStringLiteral("Nu gasesc un nume liber pentru adeverinta in %1.")
                                   .arg(m_ctx.folders.tempFolder()));
            // Recorded before WriteHeader, so a header that fails partway is still deleted by the
            // catch.
            written = rtf.RTFDest;
            if (!rtf.WriteHeader())
                throw RtfError(QStringLiteral("Nu pot scrie adeverinta %1.").arg(rtf.RTFDest));

            const AdminIdentity town = ReadAdminIdentity(m_ctx.settings);
            const HouseholdData h = readHousehold(m_ctx.db, req.idid);
            const QList<Member> members = ReadMembers(m_ctx.db, req.idid, req.year);
            // Returns null for -1 (a name typed by hand) and for any index outside the members
            // read, so the CNP is simply left out.
            const auto memberAt = [&members](int index) -> const Member * {
                return index >= 0 && index < members.size() ? &members[index] : nullptr;
            };
            const Member *first = memberAt(req.titularIndex);
            // The second index is used only when a second titular name was given.
            const Member *second = req.titular2.isEmpty() ? nullptr : memberAt(req.titular2Index);

            // Receipt number 0 prints a blank line to be filled in by hand.
            rtf.AddPair(QStringLiteral("[CHITNR]"), req.receiptNumber > 0 ? QString::number(req.receiptNumber)
                                                                          : QStringLiteral("____________"));
            rtf.AddPair(QStringLiteral("[CHITDATA]"), dateText(req.receiptDate));
            rtf.AddPair(QStringLiteral("[NR]"), QString::number(number));
            rtf.AddPair(QStringLiteral("[DATAADEV]"), dateText(req.date));
            rtf.AddPair(QStringLiteral("[JUDET]"), CountyNames.value(town.judet));
            rtf.AddPair(QStringLiteral("[LOCALITATEA]"), town.comuna);
            rtf.AddPair(QStringLiteral("[ROL]"), h.rol.isEmpty() ? QStringLiteral(" ____") : h.rol);
            // Indexed by the town's tipLoc, like the locality word used in the address.
            rtf.AddPair(QStringLiteral("[LOCART]"), LocalityArticles.value(town.tipLoc));
            rtf.AddPair(QStringLiteral("[ALTEMENTIUNI]"), req.alteMentiuni.trimmed().isEmpty()
                                                              ? QStringLiteral(" ")
                                                              : req.alteMentiuni.trimmed());
            rtf.AddPair(QStringLiteral("[SERVESTE]"), req.serveste);
            rtf.AddPair(QStringLiteral("[INTOCMIT]"), req.intocmit);
            rtf.AddPair(QStringLiteral("[PRIMAR]"), town.primar);
            rtf.AddPair(QStringLiteral("[SECRETAR]"), town.secretar);
            QString address = h.address;
            // Only type 1 and type 3 households get the place in front of the address. With a
            // tipLoc that selects "satul ", locality "Valea" and address "nr. 5", the result is
            // "satul Valea, nr. 5". The comma is used only when both parts are present.
            if (h.tipra == 1 || h.tipra == 3) {
                const QString place =
                    h.localit.isEmpty() ? QString() : LocalityWords.value(town.tipLoc) + h.localit;
                address = place.isEmpty() || address.isEmpty() ? place + address
                                                               : place + QStringLiteral(", ") + address;
            }
            // A blank value becomes a single space, as it does for the other optional
            // placeholders.
            rtf.AddPair(QStringLiteral("[ADRESA]"), address.isEmpty() ? QStringLiteral(" ") : address);
            rtf.AddPair(QStringLiteral("[POZ]"), QString::number(h.poz));
            rtf.AddPair(QStringLiteral("[TIP]"), QString::number(h.tipra));
            rtf.AddPair(QStringLiteral("[VOL]"), QString::number(h.volum));
            rtf.AddPair(QStringLiteral("[SAT]"), h.localit);
            rtf.AddPair(QStringLiteral("[ANUL]"), req.year);
            rtf.AddPair(QStringLiteral("[NUMECAP]"), titular);
            // Counts every member read, deceased ones included; for 3 members it gives "3 (" +
            // NumberWords(3) + ")".
            rtf.AddPair(QStringLiteral("[NRPERS]"),
                        QStringLiteral("%1 (%2)").arg(members.size()).arg(NumberWords(int(members.size()))));
            // [CNP] gets a value only when the titular was picked from the list.
            if (first)
                rtf.AddPair(QStringLiteral("[CNP]"), first->cnp.trimmed());
            const auto withCnp = [](const QString &name, const Member *m) {
                return m && !m->cnp.trimmed().isEmpty() ? name + QStringLiteral(" CNP ") + m->cnp.trimmed()
                                                        : name;
            };
            rtf.AddPair(QStringLiteral("[TITULAR]"), withCnp(titular, first));
            // With a second titular the result reads, for example, " si ION CNP 456 in calitate de
            // sot"; the leading " si " joins it to [TITULAR] in the model.
            if (!req.titular2.isEmpty()) {
                rtf.AddPair(QStringLiteral("[TITULAR2FARACNP]"), req.titular2);
                QString second2 = QStringLiteral(" si ") + withCnp(req.titular2, second);
                if (!req.calitate.trimmed().isEmpty())
                    second2 += QStringLiteral(" in calitate de ") + req.calitate.trimmed();
                rtf.AddPair(QStringLiteral("[TITULAR2]"), second2);
            } else {
                rtf.AddPair(QStringLiteral("[TITULAR2]"), QStringLiteral(" "));
            }
            rtf.AddPair(QStringLiteral("[CAP1]"), membersText(members));

            // Uses req.today, so the animal counts come from the semester of that date. step is
            // called after each chapter, and its pairs are added after the ones above.
            CertificateTexts texts(m_ctx.db, req.idid, req.year, req.today);
            texts.BuildChapters(step);
            texts.BuildIncome(ReadIncomeRates(m_ctx.settings));
            texts.AddTo(rtf);
            // The document must be complete on disk before recordInLedger reads it back.
            rtf.AppendBody(1);
            rtf.WriteClosing();

            // In the transaction that takes the number: a certificate is issued and recorded, or neither.
            recordInLedger(m_ctx, req, h, type->name, number, rtf.RTFDest);

            // The counter moves past the largest number given; a free number below it leaves it.
            if (m_ctx.counters.PeekId(NrAdev) != counter)
                throw RtfError(QStringLiteral("Numarul adeverintei s-a schimbat in timpul scrierii."));
            // A number at or above next moves the counter past it: next 131 and a requested 140
            // give 141. A free number below next, such as 125, leaves the counter alone, except
            // that a counter lagging behind the ledger (120 against next 131) is raised to 131.
            if (number >= next)
                m_ctx.counters.SetId(NrAdev, number + 1);
            else if (counter < next)
                m_ctx.counters.SetId(NrAdev, next); // brought up to the ledger's largest
            // This is the text that NumberGiven searches the history for.
            WriteLog(m_ctx,
                     QStringLiteral("Eliberare Adeverinta nr. %1 ").arg(number) + titular + QLatin1Char('.'));
            result.status = IssueResult::Issued;
            result.number = number;
            result.path = rtf.RTFDest;
            result.income = texts.income();
        });
    } catch (const std::exception &e) {
        // The result is reset so that a failure reports no number or path from the run that
        // failed.
        result = IssueResult();
        result.status = IssueResult::Failed;
        if (!written.isEmpty())
            QFile::remove(written); // a half-written certificate is never left to be opened
        result.error = QString::fromUtf8(e.what());
        // A database error's own message is more useful than what() and replaces it.
        if (const auto *sql = dynamic_cast<const SqlError *>(&e))
            result.error = sql->message();
        // Writing the history entry is guarded, so a second failure while logging cannot hide the
        // first.
        try {
            WriteLog(m_ctx, QStringLiteral("Eroare la eliberare Adeverinta ") + titular + QLatin1Char('.'));
        } catch (const std::exception &) {
            // the history cannot be written either: the window reports the failure itself
        }
    }
    return result;
}
