/*
 * Supplies Romanian texts for Qt's own widgets by putting two translators on the application: a
 * QTranslator subclass that answers from a fixed table, and Qt's qtbase_ro catalogue when it
 * loads. Qt searches installed translators in the reverse order of installation and moves on when
 * one returns a null string. So the table only answers what the catalogue lacks, or everything
 * when no catalogue is found. A dynamic property on the application object turns a repeated
 * install into a no-op. Both translators are children of the application and are freed with it.
 */
#include "app/ui/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// One row of the table: a lookup key made of the Qt context and its English source text, and the
// Romanian reply.
struct QtText
{
    // The translation context Qt passes. The same English text appears under several contexts, as
    // "OK" does under QPlatformTheme, QDialogButtonBox and QMessageBox, because a lookup only
    // matches within its own context.
    const char *context;
    // Compared byte for byte and case-sensitively, so each spelling Qt uses needs its own row:
    // "All Files (*)" and "All files (*)" are both listed.
    const char *source;
    // A null-terminated UTF-16 literal. It keeps the source's & mnemonic marks and %1
    // placeholders, so arg() still fills the Romanian text and the shortcut letter moves with it,
    // as "&Delete" becomes "Ș&terge".
    const char16_t *romanian;
};

// The texts of Qt's dialogs and menus a clerk meets, as Qt's own sources spell them.
const QtText Texts[] = {
    {"QPlatformTheme", "OK", u"OK"},
    {"QPlatformTheme", "Save", u"Salvează"},
    {"QPlatformTheme", "Save All", u"Salvează tot"},
    {"QPlatformTheme", "Open", u"Deschide"},
    {"QPlatformTheme", "&Yes", u"&Da"},
    {"QPlatformTheme", "Yes to &All", u"Da la &toate"},
    {"QPlatformTheme", "&No", u"&Nu"},
    {"QPlatformTheme", "N&o to All", u"N&u la toate"},
    {"QPlatformTheme", "Abort", u"Abandonează"},
    {"QPlatformTheme", "Retry", u"Reîncearcă"},
    {"QPlatformTheme", "Ignore", u"Ignoră"},
    {"QPlatformTheme", "Close", u"Închide"},
    {"QPlatformTheme", "Cancel", u"Renunță"},
    {"QPlatformTheme", "Discard", u"Nu salva"},
    {"QPlatformTheme", "Help", u"Ajutor"},
    {"QPlatformTheme", "Apply", u"Aplică"},
    {"QPlatformTheme", "Reset", u"Resetează"},
    {"QPlatformTheme", "Restore Defaults", u"Valorile implicite"},
    {"QGnomeTheme", "&OK", u"&OK"},
    {"QGnomeTheme", "&Save", u"&Salvează"},
    {"QGnomeTheme", "&Cancel", u"&Renunță"},
    {"QGnomeTheme", "&Close", u"&Închide"},
    {"QGnomeTheme", "Close without Saving", u"Închide fără salvare"},
    {"QDialogButtonBox", "OK", u"OK"},
    {"QMessageBox", "OK", u"OK"},
    {"QMessageBox", "Help", u"Ajutor"},
    {"QMessageBox", "Show Details...", u"Arată detaliile..."},
    {"QMessageBox", "Hide Details...", u"Ascunde detaliile..."},
    {"QInputDialog", "Enter a value:", u"Introduceți o valoare:"},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     u"%1\nFolderul nu există.\nVerificați numele folderului."},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     u"%1\nFișierul nu există.\nVerificați numele fișierului."},
    {"QFileDialog", "%1 File", u"Fișier %1"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", u"%1 există deja.\nÎl înlocuiți?"},
    {"QFileDialog", "&Choose", u"&Alege"},
    {"QFileDialog", "&Delete", u"Ș&terge"},
    {"QFileDialog", "&New Folder", u"Folder &nou"},
    {"QFileDialog", "&Open", u"&Deschide"},
    {"QFileDialog", "&Rename", u"&Redenumește"},
    {"QFileDialog", "&Save", u"&Salvează"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     u"„%1” este protejat la scriere.\nÎl ștergeți totuși?"},
    {"QFileDialog", "Alias", u"Alias"},
    {"QFileDialog", "All Files (*)", u"Toate fișierele (*)"},
    {"QFileDialog", "All files (*)", u"Toate fișierele (*)"},
    {"QFileDialog", "Alt+Left", u"Alt+Stânga"},
    {"QFileDialog", "Alt+Right", u"Alt+Dreapta"},
    {"QFileDialog", "Alt+Up", u"Alt+Sus"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", u"Sigur ștergeți „%1”?"},
    {"QFileDialog", "Back", u"Înapoi"},
    {"QFileDialog", "Change to detail view mode", u"Afișare cu detalii"},
    {"QFileDialog", "Change to list view mode", u"Afișare ca listă"},
    {"QFileDialog", "Could not delete directory.", u"Folderul nu a putut fi șters."},
    {"QFileDialog", "Create New Folder", u"Folder nou"},
    {"QFileDialog", "Create a New Folder", u"Creează un folder nou"},
    {"QFileDialog", "Delete", u"Șterge"},
    {"QFileDialog", "Detail View", u"Detalii"},
    {"QFileDialog", "Directories", u"Foldere"},
    {"QFileDialog", "Directory:", u"Folder:"},
    {"QFileDialog", "Drive", u"Unitate"},
    {"QFileDialog", "File", u"Fișier"},
    {"QFileDialog", "File &name:", u"&Nume fișier:"},
    {"QFileDialog", "File Folder", u"Folder"},
    {"QFileDialog", "Files", u"Fișiere"},
    {"QFileDialog", "Files of type:", u"Fișiere de tipul:"},
    {"QFileDialog", "Find Directory", u"Alegeți folderul"},
    {"QFileDialog", "Folder", u"Folder"},
    {"QFileDialog", "Forward", u"Înainte"},
    {"QFileDialog", "Go back", u"Înapoi"},
    {"QFileDialog", "Go forward", u"Înainte"},
    {"QFileDialog", "Go to the parent directory", u"Folderul părinte"},
    {"QFileDialog", "List View", u"Listă"},
    {"QFileDialog", "List of places and bookmarks", u"Locuri și semne de carte"},
    {"QFileDialog", "Look in:", u"Caută în:"},
    {"QFileDialog", "My Computer", u"Calculatorul meu"},
    {"QFileDialog", "New Folder", u"Folder nou"},
    {"QFileDialog", "Open", u"Deschide"},
    {"QFileDialog", "Parent Directory", u"Folderul părinte"},
    {"QFileDialog", "Recent Places", u"Locuri recente"},
    {"QFileDialog", "Remove", u"Elimină"},
    {"QFileDialog", "Save As", u"Salvează ca"},
    {"QFileDialog", "Shortcut", u"Scurtătură"},
    {"QFileDialog", "Show ", u"Arată "},
    {"QFileDialog", "Show &hidden files", u"Arată fișierele a&scunse"},
    {"QFileDialog", "Sidebar", u"Bară laterală"},
    {"QFileDialog", "Unknown", u"Necunoscut"},
    {"QFileSystemModel", "%1 GB", u"%1 GB"},
    {"QFileSystemModel", "%1 KB", u"%1 KB"},
    {"QFileSystemModel", "%1 MB", u"%1 MB"},
    {"QFileSystemModel", "%1 TB", u"%1 TB"},
    {"QFileSystemModel", "%1 byte(s)", u"%1 octeți"},
    {"QFileSystemModel", "%1 bytes", u"%1 octeți"},
    {"QFileSystemModel", "Computer", u"Calculator"},
    {"QFileSystemModel", "Date Modified", u"Data modificării"},
    {"QFileSystemModel", "Invalid filename", u"Nume de fișier nepermis"},
    {"QFileSystemModel", "Kind", u"Fel"},
    {"QFileSystemModel", "My Computer", u"Calculatorul meu"},
    {"QFileSystemModel", "Name", u"Nume"},
    {"QFileSystemModel", "Size", u"Mărime"},
    {"QFileSystemModel", "Type", u"Tip"},
    {"QLineEdit", "&Copy", u"&Copiază"},
    {"QLineEdit", "&Paste", u"&Lipește"},
    {"QLineEdit", "&Redo", u"&Refă"},
    {"QLineEdit", "&Undo", u"&Anulează"},
    {"QLineEdit", "Cu&t", u"&Decupează"},
    {"QLineEdit", "Delete", u"Șterge"},
    {"QLineEdit", "Select All", u"Selectează tot"},
    {"QWidgetTextControl", "&Copy", u"&Copiază"},
    {"QWidgetTextControl", "&Paste", u"&Lipește"},
    {"QWidgetTextControl", "&Redo", u"&Refă"},
    {"QWidgetTextControl", "&Undo", u"&Anulează"},
    {"QWidgetTextControl", "Copy &Link Location", u"Copiază adresa &legăturii"},
    {"QWidgetTextControl", "Cu&t", u"&Decupează"},
    {"QWidgetTextControl", "Delete", u"Șterge"},
    {"QWidgetTextControl", "Select All", u"Selectează tot"},
    {"QAbstractSpinBox", "&Select All", u"&Selectează tot"},
    {"QAbstractSpinBox", "&Step up", u"&Crește"},
    {"QAbstractSpinBox", "Step &down", u"&Scade"},
    {"QComboBox", "Open the combo box selection popup", u"Deschide lista"},
};

// The program's table, behind Qt's own translation.
class RomanianQtTable : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // Disambiguation and the plural count are ignored, so "%1 byte(s)" gets the same text for any
    // n. A null QString means no translation, and Qt then tries the next translator or falls back
    // to the English source.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null context or source can match no row, so decline at once.
        if (!context || !sourceText)
            return {};
        // A linear scan of the whole table on every lookup; the first row whose context and source
        // both match wins, so a later row with the same key would never be reached.
        for (const QtText &t : Texts)
            if (qstrcmp(t.context, context) == 0 && qstrcmp(t.source, sourceText) == 0)
                return QString::fromUtf16(t.romanian);
        return {};
    }
    // A QTranslator that has loaded no file reports itself empty, and this one loads none;
    // returning false marks it as holding texts of its own.
    bool isEmpty() const override { return false; }
};

} // namespace

// Expects the application object to exist already; it becomes the parent of both translators, so
// they need no other owner.
void InstallRomanianQtTexts(QCoreApplication &app)
{
    // Guards against a second call installing a second pair of translators.
    if (app.property("brazdaQtTexts").toBool())
        return;
    // Set before anything is installed, so the flag holds even when the system catalogue then
    // fails to load.
    app.setProperty("brazdaQtTexts", true);
    // Installed first, asked last: Qt's translation wins where it has the text.
    QCoreApplication::installTranslator(new RomanianQtTable(&app));
    // The catalogue is looked for only in the translations folder QLibraryInfo reports for this Qt
    // build.
    auto *qt = new QTranslator(&app);
    // When the catalogue is absent or unreadable it is deleted at once, leaving the table as the
    // only Romanian source.
    if (qt->load(QStringLiteral("qtbase_ro"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}
