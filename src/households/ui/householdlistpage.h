#pragma once

#include "households/reentry.h"
#include "households/ui/registerpage.h"

#include <QWidget>

class AppContext;
class QComboBox;
class QPushButton;
class QTableView;
class SqlError;
class RegisterHost;
class TModiROL;
class TOpisOrd;
class TVolAdd;

// Page 1 of the register window, "Gospodarii": the households of one volume chosen by locality,
// type and volume, with the operations on volumes and positions.
class HouseholdListPage : public QWidget, public RegisterPage
{
    Q_OBJECT
public:
    HouseholdListPage(RegisterHost &window, AppContext &ctx);
    ~HouseholdListPage() override;

    QWidget *widget() override { return this; }
    // Re-runs the list and selects the household again.
    void loadHousehold(qint64 idid, const QString &year) override;
    void applyRights(bool readOnly) override;

    // Fills the filter lists anew and runs the list (at every opening of the window).
    void prepare();
    // Re-runs the list with the three filter lists and moves to its first row.
    void RequeryHouseholds();
    // Refills the filter lists, selects the volume and re-runs the list.
    void SelectVolume(const QString &locality, const QString &type, const QString &volume);
    // The row shown as current, -1 when none.
    int currentRow() const;
    void selectRow(int row);

    // The operations of the page, as their buttons start them.
    void AddVolumeClick();
    void ModifyVolumeClick();
    void DeleteVolumeClick();
    void AddPositionClick();
    void ModifyPositionClick();
    void DeletePositionClick();
    void RenumberClick();
    // "&Opis": the volume index of the shown volume, in the order the clerk chooses.
    void OpisClick();

    TVolAdd *volumeDialog() const { return m_volAdd; }
    TModiROL *positionDialog() const { return m_modiRol; }
    TOpisOrd *orderDialog() const { return m_opisOrd; }

    // Controls, by the names the register gives them.
    QComboBox *LocalitC = nullptr;
    QComboBox *TipRAC = nullptr;
    QComboBox *VolumC = nullptr;
    QTableView *SMDBGrid3 = nullptr;
    QPushButton *AddVolB = nullptr;
    QPushButton *ModVolB = nullptr;
    QPushButton *DelVolB = nullptr;
    QPushButton *AddPozB = nullptr;
    QPushButton *ModPozB = nullptr;
    QPushButton *DelPozB = nullptr;
    QPushButton *OpisB = nullptr;
    QPushButton *RenumB = nullptr;
    QPushButton *CautareB = nullptr;
    QPushButton *AdeverintaB = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *listButton(const QString &caption, const QString &hint);
    void buildGrid();
    void fillLocalities();
    void FiltruCombo(QComboBox *changed);
    void refreshList();
    QStringList shownLocalities() const;

    RegisterHost &m_window;
    AppContext &m_ctx;
    TVolAdd *m_volAdd = nullptr;
    TModiROL *m_modiRol = nullptr;
    TOpisOrd *m_opisOrd = nullptr;
    bool m_filterBlocked = false;
    CountedEntry m_requery;
};
