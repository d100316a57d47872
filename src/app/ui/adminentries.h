#pragma once

class TForm3;
class TForm4;
class TForm5;
class TLogView;

// The main window's entries that open the administration, the sign-in and the change history.

// The main window's "Administrare": sign-in until it succeeds, then the administration window.
void MButAdmClick(TForm3 &main, TForm5 &signIn, TForm4 &admin);

// After a start stopped because the data's server could not be reached: sign-in, then the
// administration window, where another server or the folder's file is chosen for the next start.
void AdministrationAfterFailedStart(TForm3 &main, TForm5 &signIn, TForm4 &admin);

// Makes "Administrare" run MButAdmClick, and a change of the data folder in the administration
// window end the program.
void ConnectAdministration(TForm3 &main, TForm5 &signIn, TForm4 &admin);

// RequireTownHallName with the caption of the main window's "Administrare" button.
bool RequireTownHallName(TForm3 &main, TForm4 &admin);

// Makes the utilities entry "Istoricul modificarii datelor" open the viewer.
void ConnectChangeHistory(TForm3 &main, TLogView &view);
