#pragma once

#include "chapters/recalculation.h"

#include <QDialog>
#include <optional>

class AppContext;
class QCheckBox;
class QComboBox;
class RegisterHost;

// The current household's place, as the register window's header shows it: the items the
// selection lists start on.
struct RecalcPlace
{
    QString locality;
    QString type;
    QString volume;
    QString position;
};

// What the clerk confirmed: the households (with the texts the lists showed, for the history)
// and the chapters.
struct RecalcRequest
{
    RecalcSelection selection;
    RecalcChapters chapters;
    QString localityText;
    QString typeText;
    QString volumeText;
    QString positionText;
};

// The selection dialog of the recalculation: which households (four lists) and which chapters
// (two check boxes).
class TRecalcSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TRecalcSelect(QWidget *parent = nullptr);

    // Fills the lists, preselects the current household's place (a list without it shows no
    // item) and the ticks, and shows the dialog modally. The request after "&Recalculeaza", none
    // after "&Inchide" or Escape.
    std::optional<RecalcRequest> RunRecalcSelect(const RecalcLists &lists, const RecalcPlace &current,
                                                 const RecalcChapters &ticked);
    // The filling and preselection alone, without the modal loop.
    void prepare(const RecalcLists &lists, const RecalcPlace &current, const RecalcChapters &ticked);
    // The request the dialog's state gives (what "&Recalculeaza" accepts).
    RecalcRequest request() const;

    QComboBox *Localit = nullptr;
    QComboBox *Tip = nullptr;
    QComboBox *Volum = nullptr;
    QComboBox *Poz = nullptr;
    QCheckBox *Cap2aR = nullptr;
    QCheckBox *Cap3R = nullptr;

private:
    void RecalcClick();
};

// "&Recalculeaza Cap.2 a) si Cap.3" of the parcels page: the dialog for the register window's
// current household, then chapters 2a and 3 rebuilt from the parcels of the window's year for
// every household chosen, with the window busy and its bar stepping once per household.
void RunRecalculation(AppContext &ctx, RegisterHost &window);
