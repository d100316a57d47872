#pragma once

#include <QString>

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
