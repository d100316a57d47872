/*
 * Collects a new certificate type: DefineDialog calls prepare to clear the fields and remember the
 * names already in use, runs the dialog, and after "&Memoreaza" has checked and accepted the
 * input, builds the answer with definition from the cleaned texts, the stamp duty and the indices
 * of the checked chapter boxes. The two template buttons work on the file at
 * CertificateTemplatePath in the data folder: one extracts it and opens it for editing, the other
 * deletes it after confirmation, so the program's own template applies again.
 */
#include "reports/ui/defadev.h"

#include "context/appcontext.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "files/documents.h"
#include "text/textutil.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/numericedit.h"
#include "widgets/ui/uppercase.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDefAdev::TDefAdev(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Definire Adeverinta Noua"));
    TipAdev = new QLineEdit(this);
    MakeUpperCase(TipAdev, 50);
    TaxaT = new TNumericF(this);
    // Six integer digits and two decimals, so nine characters at most: 6 digits, the point and 2
    // decimals.
    TaxaT->setMaskInt(6);
    TaxaT->setMaskZec(2);
    TaxaT->setMaxLength(9);
    TaxaT->setMaximumWidth(100);
    TaxaT->setAlignment(Qt::AlignRight);
    Serveste = new QLineEdit(this);
    Serveste->setMaxLength(50);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Denumirea adeverintei"), this), 0, 0);
    fields->addWidget(TipAdev, 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Taxe de timbru"), this), 1, 0);
    fields->addWidget(TaxaT, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("lei."), this), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Prezenta serveste la"), this), 2, 0);
    fields->addWidget(Serveste, 2, 1, 1, 3);
    fields->setColumnStretch(3, 1);

    auto *chapters = new QGroupBox(QStringLiteral("Continutul adeverintei"), this);
    auto *grid = new QGridLayout(chapters);
    const QList<ChapterBox> &boxes = ChapterBoxes();
    // One box per ChapterBoxes entry, in that order, since the index i is what definition stores;
    // the grid fills 11 rows per column, so i=12 lands in row 1 of column 1.
    for (int i = 0; i < boxes.size(); ++i) {
        auto *check = new QCheckBox(boxes[i].caption, chapters);
        // Object names count from 1 while def.boxes holds indices from 0.
        check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        check->setToolTip(boxes[i].description);
        CheckBoxes << check;
        grid->addWidget(check, i % 11, i / 11);
    }

    Button3 = new QPushButton(QStringLiteral("&Editeaza Matrita"), this);
    Button1 = new QPushButton(QStringLiteral("&Refa Matrita initiala"), this);
    // Kept from being the default button, so Enter never edits or deletes the template by
    // accident.
    for (QPushButton *b : {Button3, Button1})
        b->setAutoDefault(false);
    connect(Button3, &QPushButton::clicked, this, &TDefAdev::editTemplateClick);
    connect(Button1, &QPushButton::clicked, this, &TDefAdev::resetTemplateClick);
    const DialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("&Memoreaza"), QStringLiteral("&Renunt"));
    MemoBut = buttons.save;
    CloseBut = buttons.close;
    connect(MemoBut, &QPushButton::clicked, this, &TDefAdev::memoClick);
    // The template buttons go before save and close at the start of the button row.
    buttons.row->insertWidget(0, Button3);
    buttons.row->insertWidget(1, Button1);
    EnterMovesNext({TipAdev, TaxaT, Serveste});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(chapters);
    layout->addLayout(buttons.row);
}

void TDefAdev::prepare(const QStringList &existing)
{
    // Everything is reset, so a reused dialog never keeps the previous definition.
    m_existing = existing;
    TipAdev->clear();
    TaxaT->clear();
    Serveste->clear();
    for (QCheckBox *c : CheckBoxes)
        c->setChecked(false);
    TipAdev->setFocus();
}

std::optional<NewCertificateType> TDefAdev::DefineDialog(const QStringList &existing)
{
    prepare(existing);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return definition();
}

NewCertificateType TDefAdev::definition() const
{
    NewCertificateType def;
    def.name = CleanText(TipAdev->text());
    def.serveste = CleanText(Serveste->text());
    def.taxa = TaxaT->text().toDouble();
    for (int i = 0; i < CheckBoxes.size(); ++i)
        if (CheckBoxes[i]->isChecked())
            def.boxes << i;
    return def;
}

void TDefAdev::memoClick()
{
    // The cleaned text is written back first, so the checks below and the later definition() see
    // the same name and purpose.
    TipAdev->setText(CleanText(TipAdev->text()));
    Serveste->setText(CleanText(Serveste->text()));
    if (TipAdev->text().isEmpty()) {
        WarnAt(TipAdev, QStringLiteral("Nu ati scris Denumirea Adeverintei!"));
        return;
    }
    // Names compare without case: "ADEVERINTA X" matches an existing "adeverinta x".
    if (m_existing.contains(TipAdev->text(), Qt::CaseInsensitive)) {
        WarnAt(TipAdev, QStringLiteral("Acesta Denumire exista deja!"));
        return;
    }
    if (Serveste->text().isEmpty()) {
        WarnAt(Serveste, QStringLiteral("Adeverinta asta nu serveste la nimic!"));
        return;
    }
    accept();
}

void TDefAdev::editTemplateClick()
{
    // The template is extracted into the data folder and the file at that same path is then
    // opened.
    ExtractCertificateTemplate(m_ctx.folders.DataFolder);
    ShowDocument(CertificateTemplatePath(m_ctx.folders.DataFolder));
}

void TDefAdev::resetTemplateClick()
{
    const QString title = QStringLiteral("Refacere Matrita initiala");
    const QString path = CertificateTemplatePath(m_ctx.folders.DataFolder);
    // No file in the data folder means the program's own template is already in use, so there is
    // nothing to remove.
    if (!QFileInfo::exists(path)) {
        Mesaj(title, QStringLiteral("Matrita este deja cea originala!"), BtnOk, MsgError);
        return;
    }
    if (Mesaj(title, QStringLiteral("Doriti sa stergem matrita existenta?"), BtnYesNoDefaultNo, MsgWarning) !=
        ResYes)
        return;
    // Removing fails, for instance, while the template is still open in another program.
    if (QFile::remove(path))
        Mesaj(title, QStringLiteral("Matrita a fost inlocuita cu cea originala!"), BtnOk, MsgInformation);
    else
        Mesaj(title,
              QStringLiteral("Matrita nu poate fi inlocuita!\rDaca e deschisa, va rog sa o inchideti si "
                             "reincercati!"),
              BtnOk, MsgError);
}
