#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The text dialog of chapters 12 and 13 ("Modifcare Mentiuni"): a title and the lines of text.
class TObsEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TObsEdit(QWidget *parent = nullptr);

    // Shows the lines under the title; the edited lines when closed by "&Memoreaza", nothing
    // when cancelled.
    std::optional<QStringList> editLines(const QString &title, const QStringList &lines);

    QLabel *TitluL = nullptr;
    QPlainTextEdit *ObsMemo = nullptr;
    QPushButton *MemoreazaB = nullptr;
    QPushButton *RenuntB = nullptr;
};
