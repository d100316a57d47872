#pragma once

class QApplication;

// The one look of every window: Qt's Fusion style with the program's palette. Hints are
// shown on white, as the register does.
void ApplyAppStyle(QApplication &app);
