#pragma once

#include "reports/totals.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;

// "Totaluri pe capitole": which households the totals add up, by locality and register type
// ("* indiferent *" for any).
class TTotalCap : public QDialog
{
    Q_OBJECT
public:
    explicit TTotalCap(QWidget *parent = nullptr);

    // Shows the dialog with the localities offered (the distinct non-blank ones, sorted); the
    // choice after "&Totalizeaza", none after "&Renunt" or Escape.
    std::optional<TotalsSelection> choose(const QStringList &localities);

    QComboBox *Localit = nullptr;
    QComboBox *TipRA = nullptr;
    QPushButton *Totalizeaza = nullptr;
    QPushButton *Renunt = nullptr;
};

// The text of the lists' first item, meaning any.
extern const QString AnyChoice;

class AppContext;

// "Totaluri pe capitole": the dialog, then the report for the selected year, opened for the
// clerk; failures are told through the message dialog. When `checkFirst` is given, the clerk is
// offered the register check of the chosen locality (empty: all) before the totals run; it
// answers whether the totals are to go on.
void ShowTotalsDialog(AppContext &ctx, QWidget *parent,
                      const std::function<bool(const QString &locality)> &checkFirst = {});
