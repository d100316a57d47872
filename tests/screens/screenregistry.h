#pragma once

#include <QString>
#include <functional>

class QWidget;

// Each window area registers the windows it renders; main() saves them all as PNG files.
// A renderer returns the widgets to capture (shown offscreen, grabbed, then deleted by main).
struct ScreenShot
{
    QString name; // file name without extension
    std::function<void(const QString &outDir)> render;
};

void RegisterScreen(const QString &name, std::function<void(const QString &outDir)> render);

// Grabs a shown widget into outDir/name.png.
void SaveWidget(QWidget *widget, const QString &outDir, const QString &name);
// With BRAZDA_SCREENS_HOLD_MS set, keeps the shown windows on the screen that long.
void HoldOnScreen();

#define BRAZDA_SCREEN(ident, name)                                                                           \
    static void ident(const QString &outDir);                                                                \
    static const bool ident##_registered = (RegisterScreen(name, ident), true);                              \
    static void ident(const QString &outDir)
