#pragma once

#include "reports/registerprintout.h"

#include <QDialog>
#include <optional>

class AppContext;
class QCheckBox;
class QComboBox;
class QPushButton;
class TNumericF;

// What "Listare Registru Agricol" returns: the household found at the chosen position and how
// its register is printed.
struct RegisterChoice
{
    qint64 idid = 0;
    RegisterPosition position;
    RegisterLayout layout;
};

// "Listare Registru Agricol": the position whose register is printed. It keeps the chosen
// position between openings; the lists are filled anew each time.
class TSelRAL : public QDialog
{
    Q_OBJECT
public:
    TSelRAL(AppContext &ctx, QWidget *parent = nullptr);

    // Fills the lists, sets the continuation start from the data settings and shows the window;
    // the household and layout after "&Listeaza" found one, none after "&Renunt" or Escape.
    // The continuation start chosen is stored in the data settings.
    std::optional<RegisterChoice> choose();

    QComboBox *LocalitC = nullptr;
    QComboBox *TipRAC = nullptr;
    QComboBox *VolumC = nullptr;
    TNumericF *Pozitia0 = nullptr;
    TNumericF *Alonja1 = nullptr;
    QCheckBox *List2Pag = nullptr;
    QPushButton *MemoBut = nullptr;
    QPushButton *CloseBut = nullptr;

private:
    void list();

    AppContext &m_ctx;
    bool m_busy = false;
    std::optional<RegisterChoice> m_choice;
};

// "Listeaza Registrul Agricol": the window, then the printout of the chosen household for the
// selected year opened in the word processor (and the continuation sheet in the spreadsheet
// program); failures are told through the message dialog.
void ShowRegisterPrintout(AppContext &ctx, TSelRAL &window);
