#pragma once

#include "exchange/yeartransfer.h"

#include <QDialog>
#include <QList>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;

// "Muta datele de pe un An pe altul": the source and target years, which households (register
// type, locality, volume, position) and which chapters to copy. Kept for the run: the chapter
// ticks stay as the clerk left them, the lists are filled anew at each opening.
class TMutaAnF : public QDialog
{
    Q_OBJECT
public:
    explicit TMutaAnF(QWidget *parent = nullptr);

    // Fills the lists (both years on the first one, every household list on "* toate *"), puts
    // the focus on the source year and shows the window modally. The request after "&Copie",
    // none after "&Renunt" or Escape.
    std::optional<TransferRequest> ChooseYears(const QStringList &years, const TransferLists &lists);
    // The filling alone, without the modal loop.
    void prepare(const QStringList &years, const TransferLists &lists);
    // The request the window's state gives.
    TransferRequest request() const;

    QComboBox *DinAnul = nullptr;
    QComboBox *InAnul = nullptr;
    QComboBox *TipRA = nullptr;
    QComboBox *Localit = nullptr;
    QComboBox *Volum = nullptr;
    QComboBox *Poz = nullptr;
    QList<QCheckBox *> CheckBoxes; // CheckBox1 to CheckBox19
    QPushButton *MemoBut = nullptr;
    QPushButton *CloseBut = nullptr;

private:
    void MemoButClick();
};

// "Copie datele de pe un An pe altul": the window, the warning that the target year's data are
// lost, then the transfer with its progress and messages.
void ShowYearTransfer(AppContext &ctx, TMutaAnF &window, const QStringList &years);

// "Cap.2 a) - Copie Total vie (04) la Vie pe rod (05).": the question, then the vine copy for the
// selected year.
void ShowVineCopy(AppContext &ctx);
