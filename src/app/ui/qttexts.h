#pragma once

class QCoreApplication;

// Qt's own texts (the buttons of its standard dialogs, the file and folder choosers, the edit
// menus of text boxes) in Romanian: Qt's translation "qtbase_ro.qm" from the system's
// translations folder (Debian's qt6-translations-l10n) when it has one, and behind it the
// program's own table of the texts a clerk meets. Installing twice does nothing more.
void InstallRomanianQtTexts(QCoreApplication &app);
