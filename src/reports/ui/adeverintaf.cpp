/*
 * A dialog that issues certificates for one household and year. ShowFor calls prepare, which loads
 * the certificate types, the relations in use, the next free number, the household's persons and
 * the last "Intocmit" name. It then runs the dialog modally, and finish stores that name per
 * machine. ListButonClick checks the fields, builds a CertificateRequest and passes it to
 * m_store.Issue, answering each result status. The other buttons add, delete or open a certificate
 * model, open the ledger, the help file or the income rates. After each action that can use up or
 * change numbers, showNextNumber reloads NrAdev from the store.
 */
#include "reports/ui/adeverintaf.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "documents/rtfreplace.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "feedback/ui/hints.h"
#include "files/documents.h"
#include "files/tempfiles.h"
#include "reports/certificatetexts.h"
#include "reports/ui/certificateledger.h"
#include "reports/ui/defadev.h"
#include "reports/ui/venituri.h"
#include "text/textutil.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/numericedit.h"
#include "widgets/ui/uppercase.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Character limit of AlteMentiuni, enforced by its textChanged handler below.
constexpr int MentionsWidth = 250;
// Machine setting that keeps the last "Intocmit" name between sessions.
const QString IntocmitKey = QStringLiteral("RAIntocmit");

DateBox *dateBox(QWidget *parent)
{
    return new DateBox(parent);
}

// Editable person list; a typed name is not added to the items, and listedIndex tells whether it
// matches one.
QComboBox *personBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(80);
    box->setMinimumWidth(320);
    return box;
}

// autoDefault is off so a focused button does not become the dialog's Enter default; Enter moves
// between fields instead, as set up at the end of the constructor.
QPushButton *button(QWidget *parent, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TAdeverintaF::TAdeverintaF(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Adeverinte"));
    TipAdev = new QComboBox(this);
    TipAdev->setEditable(true);
    TipAdev->setInsertPolicy(QComboBox::NoInsert);
    MakeUpperCase(TipAdev, 50);
    TipAdev->setMinimumWidth(300);
    // Picking another type reloads its Serveste text and clears the mentions.
    connect(TipAdev, &QComboBox::currentIndexChanged, this, [this](int) { TipAdevChange(); });
    AddModelBut = button(this, QStringLiteral("&Adauga Model Nou"));
    Button2 = button(this, QStringLiteral("&Sterge Modelul"));
    Button3 = button(this, QStringLiteral("&Aranjare Model"));
    BitBtn1 = button(this, QStringLiteral("A&jutor"));
    BitBtn1->setToolTip(QStringLiteral("Explicatii si imbunatatiri ale modelului de adeverinta."));
    Button1 = button(this, QStringLiteral("&Tarife Venituri anuale"));

    NrAdev = new TNumericF(this);
    NrAdev->setMaskInt(10);
    NrAdev->setMaskZec(0);
    NrAdev->setToolTip(QStringLiteral("Numarul pe care il va primi urmatoarea adeverinta eliberata; "
                                      "se poate schimba, de exemplu pentru a continua numerotarea din "
                                      "registrul pe hartie."));
    NrAdev->setMaximumWidth(110);
    DataAdev = dateBox(this);
    NrChit = new TNumericF(this);
    NrChit->setMaskInt(10);
    NrChit->setMaskZec(0);
    NrChit->setMaximumWidth(110);
    DataChit = dateBox(this);
    Titular = personBox(this);
    Titular2 = personBox(this);
    Calitate = personBox(this);
    AlteMentiuni = new QPlainTextEdit(this);
    AlteMentiuni->setFixedHeight(64);
    // Truncating calls setPlainText, which fires textChanged once more; the text then fits, so the
    // handler stops.
    connect(AlteMentiuni, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = AlteMentiuni->toPlainText();
        if (text.size() > MentionsWidth) {
            AlteMentiuni->setPlainText(text.left(MentionsWidth));
            AlteMentiuni->moveCursor(QTextCursor::End);
        }
    });
    Serveste = new QLineEdit(this);
    Serveste->setMaxLength(50);
    Intocmit = new QLineEdit(this);
    Intocmit->setMaxLength(40);
    RegistruBut = button(this, QStringLiteral("Re&gistrul adeverintelor"));
    RegistruBut->setToolTip(QStringLiteral("Adeverintele eliberate: retiparire, anulare, export."));
    ListButon = button(this, QStringLiteral("&Listeaza"));
    CloseBut = button(this, QStringLiteral("&Inchide"));
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);

    connect(ListButon, &QPushButton::clicked, this, &TAdeverintaF::ListButonClick);
    connect(RegistruBut, &QPushButton::clicked, this, &TAdeverintaF::LedgerClick);
    connect(AddModelBut, &QPushButton::clicked, this, &TAdeverintaF::AddModelClick);
    connect(Button2, &QPushButton::clicked, this, &TAdeverintaF::DeleteModelClick);
    connect(Button3, &QPushButton::clicked, this, &TAdeverintaF::EditModelClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TAdeverintaF::HelpClick);
    connect(Button1, &QPushButton::clicked, this, &TAdeverintaF::RatesClick);

    auto *types = new QGroupBox(QStringLiteral("Denumire Adeverinta"), this);
    auto *typeGrid = new QGridLayout(types);
    typeGrid->addWidget(TipAdev, 0, 0, 1, 3);
    typeGrid->addWidget(AddModelBut, 1, 0);
    typeGrid->addWidget(Button2, 1, 1);
    typeGrid->addWidget(Button3, 1, 2);
    typeGrid->addWidget(Button1, 2, 0, 1, 2);
    typeGrid->addWidget(BitBtn1, 2, 2);

    auto *form = new QGridLayout;
    int row = 0;
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(NrAdev);
    numberRow->addWidget(new QLabel(QStringLiteral("din data"), this));
    numberRow->addWidget(DataAdev);
    numberRow->addStretch(1);
    form->addWidget(new QLabel(QStringLiteral("Numarul"), this), row, 0);
    form->addLayout(numberRow, row++, 1);
    auto *receiptRow = new QHBoxLayout;
    receiptRow->addWidget(NrChit);
    receiptRow->addWidget(new QLabel(QStringLiteral("din"), this));
    receiptRow->addWidget(DataChit);
    receiptRow->addStretch(1);
    form->addWidget(new QLabel(QStringLiteral("achitata cu Chitanta Nr."), this), row, 0);
    form->addLayout(receiptRow, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("Titularul adeverintei"), this), row, 0);
    form->addWidget(Titular, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("si"), this), row, 0);
    form->addWidget(Titular2, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("in calitate de"), this), row, 0);
    form->addWidget(Calitate, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("Alte Mentiuni"), this), row, 0, Qt::AlignTop);
    form->addWidget(AlteMentiuni, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("Prezenta serveste la"), this), row, 0);
    form->addWidget(Serveste, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("Intocmit"), this), row, 0);
    form->addWidget(Intocmit, row++, 1);
    form->setColumnStretch(1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(RegistruBut);
    bottom->addStretch(1);
    bottom->addWidget(ListButon);
    bottom->addWidget(CloseBut);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(types);
    layout->addLayout(form);
    layout->addLayout(bottom);
    // Enter moves through these fields in order, and Enter in Intocmit presses Listeaza.
    EnterMovesNext({TipAdev, NrChit, DataChit, Titular, Titular2, Calitate, Serveste, Intocmit});
    EnterPresses(Intocmit, ListButon);
}

void TAdeverintaF::fillTypes(const QString &select)
{
    // Signals are blocked so reloading does not run TipAdevChange; callers run it themselves.
    const QSignalBlocker block(TipAdev);
    TipAdev->clear();
    for (const CertificateType &t : m_store.Types())
        if (TipAdev->findText(t.name, Qt::MatchFixedString) < 0)
            TipAdev->addItem(t.name);
    const int at = select.isEmpty() ? 0 : TipAdev->findText(select, Qt::MatchFixedString);
    // An empty select or an unknown name selects the first entry; an empty list selects nothing.
    TipAdev->setCurrentIndex(TipAdev->count() > 0 ? qMax(0, at) : -1);
}

void TAdeverintaF::showNextNumber()
{
    NrAdev->setText(QString::number(m_store.PeekNumber()));
}

// Resets the per-session count and income and reloads every field for this household and year.
void TAdeverintaF::prepare(qint64 idid, const QString &year)
{
    m_idid = idid;
    m_year = year;
    m_issued = 0;
    m_income = 0;
    fillTypes();
    Calitate->clear();
    Calitate->addItems(m_store.RelationsInUse());
    Calitate->setCurrentIndex(-1);
    showNextNumber();
    DataAdev->setDate(QDate::currentDate());
    DataChit->setDate(QDate::currentDate());
    NrChit->clear();
    m_persons = CertificatePersons(m_ctx.db, idid, year);
    for (QComboBox *box : {Titular, Titular2}) {
        box->clear();
        box->addItems(m_persons);
    }
    // The first listed person is the default holder; the second holder starts blank.
    Titular->setCurrentIndex(m_persons.isEmpty() ? -1 : 0);
    Titular2->setCurrentIndex(-1);
    Titular2->setEditText(QString());
    Intocmit->setText(m_ctx.settings.ReadMachineSetting(IntocmitKey));
    // Needed because fillTypes blocked the change signal, so Serveste would otherwise stay empty.
    TipAdevChange();
    TipAdev->setFocus();
}

// Runs however the dialog closed, so the cleaned name is saved even when nothing was issued.
void TAdeverintaF::finish()
{
    Intocmit->setText(CleanText(Intocmit->text()));
    m_ctx.settings.WriteMachineSetting(IntocmitKey, Intocmit->text());
}

void TAdeverintaF::ShowFor(qint64 idid, const QString &year)
{
    try {
        prepare(idid, year);
    } catch (const SqlError &e) {
        Mesaj(QStringLiteral("Adeverinte"), e.message(), BtnOk, MsgError);
        return;
    }
    exec();
    finish();
}

// A lookup error counts as an unknown type and leaves Serveste blank.
void TAdeverintaF::TipAdevChange()
{
    std::optional<CertificateType> type;
    try {
        type = m_store.Find(TipAdev->currentText());
    } catch (const SqlError &) {
    }
    Serveste->setText(type ? type->serveste : QString());
    AlteMentiuni->clear();
}

// Returns the position in m_persons, or -1 for a name not in the list. An item chosen and then
// edited no longer matches its text, so it falls back to an exact search.
int TAdeverintaF::listedIndex(QComboBox *combo) const
{
    // A name chosen from the list, or typed exactly as listed, is that member.
    const int index = combo->currentIndex();
    if (index >= 0 && index < m_persons.size() && combo->itemText(index) == combo->currentText())
        return index;
    return int(m_persons.indexOf(combo->currentText()));
}

void TAdeverintaF::ListButonClick()
{
    // The type must be an existing entry (findText defaults to exact, case-sensitive matching),
    // not merely typed text.
    if (TipAdev->currentText().trimmed().isEmpty() || TipAdev->findText(TipAdev->currentText()) < 0) {
        WarnAt(TipAdev, QStringLiteral("Alegeti mai intai un Tip de Adeverinta!"));
        return;
    }
    Titular->setEditText(CleanText(Titular->currentText()));
    Titular2->setEditText(CleanText(Titular2->currentText()));
    // A relation makes sense only with a second holder, so it is cleared when there is none.
    if (Titular2->currentText().isEmpty())
        Calitate->setEditText(QString());
    if (Titular->currentText().isEmpty()) {
        WarnAt(Titular, QStringLiteral("Lipseste Titularul Adeverintei!"));
        return;
    }
    if (Titular->currentText() == Titular2->currentText()) {
        WarnAt(Titular2, QStringLiteral("Individul asta apare si la Titular!"));
        return;
    }
    Serveste->setText(CleanText(Serveste->text()));
    if (Serveste->text().isEmpty()) {
        WarnAt(Serveste, QStringLiteral("Adeverinta asta nu serveste la nimic!"));
        return;
    }
    Intocmit->setText(CleanText(Intocmit->text()));
    if (Intocmit->text().isEmpty()) {
        WarnAt(Intocmit, QStringLiteral("Cum va cheama?"));
        return;
    }

    CertificateRequest req;
    req.idid = m_idid;
    req.year = m_year;
    req.typeName = TipAdev->currentText();
    req.date = DataAdev->date();
    req.number = NrAdev->text().trimmed().toLongLong();
    // Unparsable text gives 0 and is refused like a zero or negative number.
    if (req.number <= 0) {
        WarnAt(NrAdev, QStringLiteral("Scrieti numarul adeverintei!"));
        return;
    }
    // An empty receipt number becomes 0.
    req.receiptNumber = NrChit->text().toLongLong();
    req.receiptDate = DataChit->date();
    req.titular = Titular->currentText();
    req.titularIndex = listedIndex(Titular);
    req.titular2 = Titular2->currentText();
    req.titular2Index = req.titular2.isEmpty() ? -1 : listedIndex(Titular2);
    req.calitate = CleanText(Calitate->currentText());
    req.alteMentiuni = MemoText(AlteMentiuni->toPlainText().split(QLatin1Char('\n')));
    req.serveste = Serveste->text();
    req.intocmit = Intocmit->text();

    // Asks before issuing when chapter 7 animals are recorded only for the other semester; any
    // answer but Yes stops here before the store is called.
    if (CertificateTexts(m_ctx.db, m_idid, m_year, req.today).AnimalsOnlyInTheOtherSemester(req.today) &&
        Mesaj(QStringLiteral("Listare Adeverinta"),
              QStringLiteral("Din iulie adeverinta arata animalele din coloana \"sem. II\" a Cap. 7, care "
                             "este goala pentru anul %1; animalele sunt trecute doar la \"sem. I\", asa ca "
                             "adeverinta va spune ca gospodaria nu detine animale.\rCompletati Cap. 7 "
                             "pentru semestrul II sau continuati asa.\rContinuam listarea?")
                  .arg(m_year),
              BtnYesNo, MsgWarning) != ResYes)
        return;
    SetProgressText(QStringLiteral("Caut datele..."));
    SetProgressMaximum(20);
    ShowProgress();
    const IssueResult result = m_store.Issue(req, [] { StepProgress(); });
    HideProgress();
    // Each failure status returns before the issue count changes; NumberUsed and Failed reload
    // NrAdev so it shows the store's next free number.
    switch (result.status) {
    case IssueResult::ModelMissing:
        Mesaj(QStringLiteral("Listare Adeverinta"),
              QStringLiteral("Modelul ") + result.path +
                  QStringLiteral(" nu exista!\rStergeti Adeverinta si creati-o din nou!"),
              BtnOk, MsgError);
        return;
    case IssueResult::NumberUsed:
        Mesaj(QStringLiteral("Listare Adeverinta"),
              QStringLiteral("Numarul %1 a fost dat deja altei adeverinte; adeverinta nu a fost "
                             "eliberata.\rUrmatorul numar nefolosit este %2.")
                  .arg(result.number)
                  .arg(m_store.PeekNumber()),
              BtnOk, MsgWarning);
        showNextNumber();
        return;
    case IssueResult::Failed:
        Mesaj(QStringLiteral("Listare Adeverinta"),
              QStringLiteral("Adeverinta nu a putut fi scrisa; numarul ei nu a fost folosit.\r") +
                  result.error,
              BtnOk, MsgError);
        showNextNumber();
        return;
    case IssueResult::Issued:
        break;
    }
    // m_income holds the last issued certificate's income, not a running total.
    ++m_issued;
    m_income = result.income;
    showNextNumber();
    ShowDocument(result.path);
}

// NrAdev is reloaded after the ledger closes in case the ledger changed the next free number.
void TAdeverintaF::LedgerClick()
{
    TRegistruAdeverinte ledger(m_ctx, this);
    ledger.ShowLedger();
    showNextNumber();
}

void TAdeverintaF::AddModelClick()
{
    // The definition dialog is created on first use and reused; the names already listed are
    // passed to it.
    if (!m_def)
        m_def = new TDefAdev(m_ctx, this);
    QStringList names;
    for (int i = 0; i < TipAdev->count(); ++i)
        names << TipAdev->itemText(i);
    const std::optional<NewCertificateType> def = m_def->DefineDialog(names);
    if (!def)
        return;
    try {
        const CertificateType type = m_store.AddType(*def);
        // Reloads the list selecting the new type, then refreshes Serveste, since fillTypes blocks
        // signals.
        fillTypes(type.name);
        TipAdevChange();
        CautionAt(Button3, QStringLiteral("Puteti aranja putin modelul de aici!"));
    } catch (const std::exception &e) {
        // A database error shows its own message; any other exception shows its what() text.
        const auto *sql = dynamic_cast<const SqlError *>(&e);
        Mesaj(QStringLiteral("Adaugare Model"),
              QStringLiteral("Modelul nu a putut fi creat; tipul de adeverinta nu a fost adaugat.\r") +
                  (sql ? sql->message() : QString::fromUtf8(e.what())),
              BtnOk, MsgError);
    }
}

void TAdeverintaF::DeleteModelClick()
{
    if (TipAdev->count() == 0) {
        WarnAt(Button2, QStringLiteral("Nu mai aveti ce sterge!"));
        return;
    }
    const QString name = TipAdev->currentText();
    // The confirmation defaults to No.
    if (Mesaj(QStringLiteral("Stergere Adeverinta"),
              QStringLiteral("Doriti sa stergeti adeverinta ") + name + QStringLiteral(" ?"),
              BtnYesNoDefaultNo, MsgConfirmation) != ResYes)
        return;
    try {
        m_store.DeleteType(name);
    } catch (const SqlError &e) {
        Mesaj(QStringLiteral("Stergere Adeverinta"), e.message(), BtnOk, MsgError);
    }
    // The list is reloaded even after a failed delete, so it shows what the store holds.
    fillTypes();
    TipAdevChange();
}

void TAdeverintaF::EditModelClick()
{
    if (TipAdev->count() == 0) {
        WarnAt(Button3, QStringLiteral("Nu aveti niciun model definit!"));
        return;
    }
    const std::optional<CertificateType> type = m_store.Find(TipAdev->currentText());
    // With no matching type the path is built for id 0 and serves only in the error message.
    const QString path = CertificateModelPath(m_ctx.folders.DataFolder, type ? type->id : 0);
    if (!type || !QFileInfo::exists(path)) {
        Mesaj(QStringLiteral("Aranjare Model"),
              QStringLiteral("Fisierul ") + path + QStringLiteral(" nu exista!"), BtnOk, MsgError);
        return;
    }
    ShowDocument(path);
}

void TAdeverintaF::HelpClick()
{
    // The help RTF is extracted again to a fresh temp file on each click.
    const QString path = TempFileName(m_ctx.folders, QStringLiteral("HelpModel"), QStringLiteral(".rtf"));
    if (path.isEmpty() || !ExtractResource(QStringLiteral("HelpModel.rtf"), QStringLiteral("RTF"), path)) {
        WarnAt(BitBtn1, QStringLiteral("Nu pot scrie in Windows\\Temp !!"));
        return;
    }
    ShowDocument(path);
}

void TAdeverintaF::RatesClick()
{
    if (!m_rates)
        m_rates = new TVenituriF(this);
    const std::optional<IncomeRates> rates = m_rates->RatesDialog(ReadIncomeRates(m_ctx.settings));
    // No rates means the dialog was cancelled and nothing is written; after a failed write the
    // previous rates stay.
    if (rates && !WriteIncomeRates(m_ctx.settings, *rates))
        Mesaj(QStringLiteral("Nivelul Veniturilor Anuale"),
              QStringLiteral("Tarifele nu au putut fi scrise in ") + m_ctx.settings.lastDataError() +
                  QStringLiteral("\rAu ramas cele de dinainte."),
              BtnOk, MsgError);
}
