#pragma once

#include "reports/certificatetexts.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class TNumericF;

// "Nivelul Veniturilor Anuale": the rates of the yearly income estimate. Shows the rates it is
// given and answers the edited ones when "&Memoreaza" is pressed; the caller stores them.
class TVenituriF : public QDialog
{
    Q_OBJECT
public:
    explicit TVenituriF(QWidget *parent = nullptr);

    std::optional<IncomeRates> RatesDialog(const IncomeRates &current);
    // The dialog made ready without its modal loop (used by RatesDialog and tests).
    void prepare(const IncomeRates &current);
    IncomeRates rates() const;

    QLineEdit *HCL = nullptr;
    TNumericF *TI[5] = {};
    TNumericF *TE[5] = {};
    TNumericF *A[6] = {};
    QPushButton *MemoBut = nullptr;
    QPushButton *CloseBut = nullptr;
};
