#pragma once

#include "reports/listconditions.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class TNumericF;

// "Adaugare Conditie": one chapter value (chapter, row, value column) and its range. Created
// once and kept, so the chapter chosen last stays chosen; rows, columns and bounds are set
// afresh at every showing.
class TFiltruAdd : public QDialog
{
    Q_OBJECT
public:
    explicit TFiltruAdd(QWidget *parent = nullptr);

    // Shows the dialog modally; the condition (without its key) after "&Am ales" and its checks,
    // none after "&Renunt" or Escape.
    std::optional<ListCondition> AskCondition();

    // Rows, columns and units of the chapter chosen; bounds back to "0".
    void CapitolChange();
    // "&Am ales": the checks, then the dialog closes confirmed.
    void MemoButClick();

    QComboBox *Capitol = nullptr;
    QComboBox *Rand = nullptr;
    QComboBox *Coloana = nullptr;
    TNumericF *Minim = nullptr;
    TNumericF *Maxim = nullptr;
    QLabel *UM1 = nullptr;
    QLabel *UM2 = nullptr;
    QPushButton *MemoBut = nullptr;
    QPushButton *CloseBut = nullptr;

private:
    const ConditionChapter *chosen() const;
};
