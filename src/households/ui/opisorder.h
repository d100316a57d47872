#pragma once

#include "reports/printouts.h"

#include <QDialog>
#include <optional>

class QRadioButton;

// The order of the volume index ("Opis"): by position (preselected) or by the household's name.
class TOpisOrd : public QDialog
{
    Q_OBJECT
public:
    explicit TOpisOrd(QWidget *parent = nullptr);

    // Shows the dialog modally; the order after "&Am ales", none after "&Renunt" or Escape.
    std::optional<OpisOrder> choose();

    QRadioButton *Ord1 = nullptr;
    QRadioButton *Ord2 = nullptr;
};
