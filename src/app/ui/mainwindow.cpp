/*
 * Builds the toolbar window and routes every button and menu entry by its caption. makeButton and
 * addEntry record the widgets in m_buttons and m_actions, keyed by object name or caption.
 * setHandler stores the work for a caption. refreshEnabled derives each entry's enabled state from
 * whether it has a handler and from the read-only rules. activateEntry checks the rights through
 * RefusalFor before it runs a handler. closeEvent never refuses a close: the first close asks
 * about the automatic backup, while endProgram sets m_closing beforehand so that question is
 * skipped.
 */
#include "app/ui/mainwindow.h"

#include "app/menurights.h"
#include "app/resourcefiles.h"
#include "context/appcontext.h"
#include "exchange/autobackup.h"
#include "feedback/messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The buttons that start work themselves (the other two drop a menu); each is the entry named
// by its caption.
const char *const EntryButtons[] = {"MBut1", "MButP", "MButAdm", "ModelF"};
} // namespace

// m_ctx is a reference, so the AppContext must outlive the window.
TForm3::TForm3(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("BZ-2010"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    outer->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    outer->addLayout(row);

    // The object name is the key in m_buttons. For the EntryButtons the caption is the handler
    // key, so clicking MBut1 runs activateEntry("Evidenta").
    row->addWidget(makeButton("MBut1", "Evidenta", "Evidenta Gopodarii.", QStyle::SP_FileDialogDetailedView));
    row->addWidget(makeButton("MButP", "Parcele", "Parcele. Cautare. Liste.", QStyle::SP_DirIcon));
    row->addWidget(makeButton("MBut2", "Rapoarte", "Rapoarte diverse.", QStyle::SP_FileDialogContentsView));
    row->addWidget(makeButton("MBut3", "Utilitare", "Operatii cu datele. Sugestii. Explicatii. Legislatie.",
                              QStyle::SP_DialogSaveButton));
    row->addWidget(
        makeButton("MButAdm", "Administrare", "Administrare program.", QStyle::SP_DialogApplyButton));
    row->addWidget(makeButton("ModelF", "Iesire", "Inchide programul.", QStyle::SP_DialogCloseButton));
    row->addStretch(1);
    auto *label = new QLabel(QStringLiteral("ANUL"), this);
    label->setObjectName(QStringLiteral("LabelX"));
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    label->setFont(bold);
    row->addWidget(label);
    m_anul = new QComboBox(this);
    m_anul->setObjectName(QStringLiteral("Anul"));
    // The years are fixed. selectedYear returns the current text as it stands.
    m_anul->addItems({"2010", "2011", "2012", "2013", "2014"});
    m_anul->setFont(bold);
    row->addWidget(m_anul);
    row->addSpacing(8);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    // m_status1 keeps a fixed hint. m_status2 gets stretch 1, takes the remaining width and holds
    // the text of dataStatus and setDataStatus.
    m_status1 = new QLabel(QStringLiteral("ESC - Iesire din program"), this);
    m_status2 = new QLabel(this);
    m_statusBar->addWidget(m_status1);
    m_statusBar->addWidget(m_status2, 1);
    outer->addWidget(m_statusBar);

    buildReportsMenu();
    buildUtilitiesMenu();
    // MBut2 and MBut3 only drop their menus. They have no handler, and refreshEnabled never
    // changes their enabled state.
    connect(m_buttons.value("MBut2"), &QToolButton::clicked, this,
            [this] { dropMenu(m_buttons.value("MBut2"), m_reports); });
    connect(m_buttons.value("MBut3"), &QToolButton::clicked, this,
            [this] { dropMenu(m_buttons.value("MBut3"), m_utilities); });
    for (const char *name : EntryButtons) {
        QToolButton *b = m_buttons.value(QString::fromLatin1(name));
        // b->text() is read at click time, so the caption the button has then picks the handler.
        connect(b, &QToolButton::clicked, this, [this, b] { activateEntry(b->text()); });
    }
    // This enables the ModelF button. Its close passes through closeEvent, so the backup question
    // is still asked.
    setHandler(QStringLiteral("Iesire"), [this] { close(); });

    // Before sign-in only "Administrare", "Iesire", the year box and the status bar are usable.
    for (const char *name : {"MBut1", "MButP", "MBut2", "MBut3"})
        m_buttons.value(QString::fromLatin1(name))->hide();

    // Full available width of the primary screen at its top, and the height of the size hint.
    // Without a primary screen the default geometry stays.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.x(), area.y(), area.width(), sizeHint().height());
    }
    // At this point only "Iesire" has a handler, so every other entry and entry button starts
    // disabled until setHandler reaches it.
    refreshEnabled();
}

QToolButton *TForm3::makeButton(const QString &name, const QString &caption, const QString &hint, int icon)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    // The icon arrives as an int and is cast back to StandardPixmap.
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(96, 64);
    b->setAutoRaise(false);
    // A repeated name would replace the earlier button in the hash.
    m_buttons.insert(name, b);
    return b;
}

QAction *TForm3::addEntry(QMenu *menu, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    // Keyed by caption: a second entry with the same caption replaces the first in m_actions, and
    // only the one kept there is enabled by refreshEnabled.
    m_actions.insert(caption, a);
    connect(a, &QAction::triggered, this, [this, caption] { activateEntry(caption); });
    return a;
}

void TForm3::buildReportsMenu()
{
    m_reports = new QMenu(this);
    m_reports->setObjectName(QStringLiteral("Rapoarte"));
    QMenu *persons = m_reports->addMenu(QStringLiteral("Liste Persoane"));
    addEntry(persons, QStringLiteral("Evidenta populatiei"));
    addEntry(persons, QStringLiteral("Lista persoane dupa varsta"));
    addEntry(persons, QStringLiteral("Centralizator Familii - Numar membri"));
    addEntry(m_reports, QStringLiteral("Totaluri pe capitole"));
    addEntry(m_reports, QStringLiteral("Verificare registru"));
    addEntry(m_reports, QStringLiteral("Borderou Acte de proprietate - Total"));
    QMenu *accounts = m_reports->addMenu(QStringLiteral("Raport Contabilitate / CC"));
    addEntry(accounts, QStringLiteral("Cumulat"));
    addEntry(accounts, QStringLiteral("Terenuri"));
    addEntry(accounts, QStringLiteral("Constructii"));
    addEntry(m_reports, QStringLiteral("Formular statistic R.AGR."));
    addEntry(m_reports, QStringLiteral("Liste dupa bunuri in proprietate"));
    addEntry(m_reports, QStringLiteral("Repertoar Pozitii"));
    QMenu *streets = m_reports->addMenu(QStringLiteral("Nomenclator stradal"));
    addEntry(streets, QStringLiteral("Dupa gospodarii"));
    addEntry(streets, QStringLiteral("Dupa strazi"));
    addEntry(m_reports, QStringLiteral("PAID - Lista Constructiilor cu destinatia locuinta"));
    addEntry(m_reports, QStringLiteral("Registrul adeverintelor"));
    addEntry(m_reports, QStringLiteral("Listeaza Registrul Agricol"));
}

void TForm3::buildUtilitiesMenu()
{
    m_utilities = new QMenu(this);
    m_utilities->setObjectName(QStringLiteral("Utilitare"));
    addEntry(m_utilities, QStringLiteral("Salvare / Incarcare baza de date"));
    addEntry(m_utilities, QStringLiteral("Adaugare date dintr-o salvare"));
    addEntry(m_utilities, QStringLiteral("Copie datele de pe un An pe altul"));
    QMenu *misc = m_utilities->addMenu(QStringLiteral("Manevre diverse"));
    addEntry(misc, QStringLiteral("Cap.2 a) - Copie Total vie (04) la Vie pe rod (05)."));
    QMenu *models = m_utilities->addMenu(QStringLiteral("Modificare modele de listare"));
    // The submenu's own action is stored under its title, so entryAction can return it.
    // refreshEnabled sets its state in the submenu loop, because its menu() is not null.
    m_actions.insert(QStringLiteral("Modificare modele de listare"), models->menuAction());
    addEntry(models, QStringLiteral("Model Opis"));
    addEntry(m_utilities, QStringLiteral("Condica de sugestii"));
    QMenu *laws = m_utilities->addMenu(QStringLiteral("Legislatie"));
    for (const QString &act : LegislationActs())
        addEntry(laws, act);
    QMenu *imports = m_utilities->addMenu(QStringLiteral("Import Baza din Excel"));
    addEntry(imports, QStringLiteral("Importa Baza din Model Excel"));
    addEntry(imports, QStringLiteral("Arata Model Excel Gol"));
    addEntry(imports, QStringLiteral("Import Rotarexim"));
    addEntry(m_utilities, QStringLiteral("Manual de utilizare"));
    addEntry(m_utilities, QStringLiteral("Istoricul modificarii datelor"));
}

void TForm3::setHandler(const QString &entry, std::function<void()> handler)
{
    m_handlers.insert(entry, std::move(handler));
    refreshEnabled();
}

void TForm3::refreshEnabled()
{
    const bool readOnly = m_ctx.ReadOnly;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // Actions that open a submenu are skipped here and set below from their children.
        if (!it.value()->menu())
            it.value()->setEnabled(m_handlers.contains(it.key()) &&
                                   !(readOnly && DisabledWhenReadOnly(it.key())));
    }
    for (const char *name : EntryButtons) {
        QToolButton *b = m_buttons.value(QString::fromLatin1(name));
        // Buttons follow only the presence of a handler. The rights are still checked by
        // activateEntry on click.
        b->setEnabled(m_handlers.contains(b->text()));
    }
    // A submenu is usable when one of its entries is (and the rights allow the submenu itself).
    for (QMenu *menu : findChildren<QMenu *>()) {
        if (menu == m_reports || menu == m_utilities)
            continue;
        bool any = false;
        for (QAction *a : menu->actions())
            any = any || a->isEnabled();
        // Example: "Manevre diverse" with a handler for its one entry is enabled, unless the run
        // is read-only and DisabledWhenReadOnly("Manevre diverse") holds.
        menu->menuAction()->setEnabled(any && !(readOnly && DisabledWhenReadOnly(menu->title())));
    }
}

void TForm3::activateEntry(const QString &entry)
{
    const Refusal r = RefusalFor(entry, m_ctx.SignedIn, m_ctx.ReadOnly);
    if (r.refused) {
        // A refusal with empty text is silent: nothing is shown and nothing runs.
        if (!r.text.isEmpty())
            Mesaj(r.title, r.text, BtnOk, MsgError);
        return;
    }
    const auto handler = m_handlers.value(entry);
    // For an unknown caption value() returns an empty std::function, so nothing runs.
    if (handler)
        handler();
}

QAction *TForm3::entryAction(const QString &entry) const
{
    return m_actions.value(entry);
}

QToolButton *TForm3::button(const QString &name) const
{
    return m_buttons.value(name);
}

QString TForm3::dataStatus() const
{
    return m_status2->text();
}

void TForm3::setDataStatus(const QString &text)
{
    m_status2->setText(text);
}

QString TForm3::selectedYear() const
{
    return m_anul->currentText();
}

void TForm3::AfterSignIn()
{
    AppContext &ctx = m_ctx;
    ctx.SignedIn = true;
    QToolButton *adm = m_buttons.value(QStringLiteral("MButAdm"));
    adm->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    for (const char *name : {"MBut1", "MButP", "MBut2", "MBut3"})
        m_buttons.value(QString::fromLatin1(name))->show();
    // In a read-only run the administration button is hidden after sign-in.
    adm->setVisible(!ctx.ReadOnly);
    refreshEnabled();
}

void TForm3::endProgram()
{
    // m_closing is set before close(), so closeEvent neither asks about the backup nor calls
    // beforeClose a second time.
    m_closing = true;
    m_autoBackup = false;
    if (beforeClose)
        beforeClose();
    close();
}

void TForm3::bringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TForm3::dropMenu(QToolButton *b, QMenu *menu)
{
    // The menu opens just under the button's bottom-left corner, in screen coordinates.
    menu->popup(b->mapToGlobal(QPoint(0, b->height())));
}

void TForm3::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F12:
        close();
        return;
    case Qt::Key_F1:
        // F1 needs the register button both shown and enabled. F2 checks only visibility, since
        // MBut2 is never disabled.
        if (!m_buttons.value("MBut1")->isHidden() && m_buttons.value("MBut1")->isEnabled())
            m_buttons.value("MBut1")->click();
        return;
    case Qt::Key_F2:
        if (!m_buttons.value("MBut2")->isHidden())
            m_buttons.value("MBut2")->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Sends QDialog's own reject path, including its Escape handling, through close and closeEvent.
void TForm3::reject()
{
    close();
}

void TForm3::closeEvent(QCloseEvent *event)
{
    // The close is never refused; the handler only decides on the automatic backup.
    if (!m_closing) {
        // Set first, so a repeated close event does not ask again.
        m_closing = true;
        CloseSituation s;
        s.archiveMode = archiveMode;
        // True only after AfterSignIn has shown MBut1.
        s.registerShown = !m_buttons.value("MBut1")->isHidden();
        s.onNetwork = onNetwork;
        // Read at closing: the folder may have been changed in the administration window.
        s.backupFolder = m_ctx.settings.ReadMachineSetting(QStringLiteral("CALESALVARI"));
        // In archive mode the data count as changed without calling ChangedSinceAutoBackup.
        s.changedSinceBackup = s.archiveMode || ChangedSinceAutoBackup(m_ctx);
        m_autoBackup = AskAutoBackupOnClose(s);
        if (beforeClose)
            beforeClose();
    }
    event->accept();
    // exec() returns Accepted whatever the backup answer; the caller reads autoBackupOnClose.
    done(QDialog::Accepted);
}
