#pragma once

#include "reports/personlists.h"

#include <QDialog>
#include <optional>

class AppContext;
class QComboBox;
class DateBox;
class QPushButton;

// "Evidenta Populatiei": which persons the population register lists.
class TEviPop : public QDialog
{
    Q_OBJECT
public:
    explicit TEviPop(QWidget *parent = nullptr);

    // Shows the window with the localities of type 1 offered; the choice after "&Arata Lista",
    // none after "&Renunt" or Escape. The dates stay as the clerk left them.
    std::optional<EviPopRequest> choose(const QStringList &localities);

    QComboBox *Localit = nullptr;
    QComboBox *Sex = nullptr;
    DateBox *Data0 = nullptr;
    DateBox *Data1 = nullptr;
    QPushButton *ArataBut = nullptr;
    QPushButton *RenuntBut = nullptr;
};

// The menu entry: the window, then the list of the selected year, opened for the clerk.
void ShowEviPop(AppContext &ctx, TEviPop &window);
