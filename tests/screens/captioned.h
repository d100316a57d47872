#pragma once

#include <QString>

class QWidget;

// The offscreen platform draws no window frame: the window is saved to path with its caption
// painted above it, as the desktop's title bar would show it.
void SaveWithCaption(QWidget *w, const QString &path);
