#pragma once

class QWidget;

// Every dialog of the program opens centred on the window it belongs to (its parent's window,
// else the window active when it opens), kept inside that window's screen, never jammed at the
// top of the screen over the main window's toolbar. Installed once for the whole program.
void CentreDialogsOnTheirParents();

// Centres one window on the given one (the active window when none), inside its screen.
void CentreOnWindow(QWidget *window, const QWidget *over = nullptr);
