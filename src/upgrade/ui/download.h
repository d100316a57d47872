#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The offer of a new version ("Brazda 2010"): the installed and the new version, the changes
// the new one brings, and the choice to download it.
class TDownload : public QDialog
{
    Q_OBJECT
public:
    explicit TDownload(QWidget *parent = nullptr);

    QLabel *VerOld = nullptr;
    QLabel *VerNou = nullptr;
    QPlainTextEdit *ModiList = nullptr;
    QPushButton *MemoBut = nullptr;  // "&Actualizeaza programul"
    QPushButton *CloseBut = nullptr; // "&Nu ma intereseaza"

    // Fills the window without showing it.
    void prepare(const QString &installed, const QString &newest, const QStringList &notes);
    // Shows the offer modally: true when the clerk chose to update. Escape refuses.
    bool Offer(const QString &installed, const QString &newest, const QStringList &notes);
};
