#pragma once

#include <QString>
#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;

// The closing buttons of a data dialog, right-aligned in one row. Neither takes Enter, which
// moves from field to field; the second one rejects the dialog.
struct DialogButtons
{
    QPushButton *save = nullptr;
    QPushButton *close = nullptr;
    QHBoxLayout *row = nullptr;
};

DialogButtons MakeDialogButtons(QDialog *dialog, const QString &saveCaption = QStringLiteral("&Memoreaza"),
                                const QString &closeCaption = QStringLiteral("&Inchide"));

// What "&Memoreaza" does in a dialog whose checks read the database: runs the check once at a
// time (a second press while it runs is ignored) and accepts the dialog when it passes. A failed
// read is told under the title, and nothing is stored.
void CheckThenAccept(QDialog *dialog, bool &checking, const QString &title,
                     const std::function<bool()> &check);
