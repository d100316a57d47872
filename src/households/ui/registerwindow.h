#pragma once

#include "households/busysteps.h"
#include "households/reentry.h"

#include <QDialog>
#include <QList>
#include <QString>

class HouseholdList;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class SqlError;
class TModiROL;
class TVolAdd;

// The register window ("Evidenta gospodarii"): the households of one volume at a time, the
// selected household's summary and the 23 pages of its register. Created once for the run and
// filled anew at every opening. Pages whose content is not part of this version stay disabled.
class TEvidente : public QDialog, private BusySteps
{
    Q_OBJECT
public:
    static constexpr int PageCount = 23;

    explicit TEvidente(QWidget *parent = nullptr);
    ~TEvidente() override;

    // Fills the window anew and shows it modally (ShowRegister).
    void openRegister();
    // The filling alone, without the modal loop: what openRegister does before showing.
    void prepareRegister();
    // What openRegister does after the window closed.
    void afterClose();

    // Re-runs the list with the three filter lists and moves to its first row.
    void RequeryHouseholds();
    // Refills the filter lists, selects the volume and re-runs the list.
    void SelectVolume(const QString &locality, const QString &type, const QString &volume);
    void BeginBusy(int maximum);
    void StepBusy();
    void EndBusy();
    void ClosePage();
    void DeleteVolumeRow(qint64 idvol);
    void LoadChapterPage(int page);

    // The list and its selection.
    HouseholdList *households() const { return m_list; }
    int currentRow() const;
    void selectRow(int row);
    bool selectHousehold(qint64 idid);
    int page() const { return m_page; }
    bool busy() const { return m_busy; }

    // The operations of the list page, as their buttons start them.
    void AddVolumeClick();
    void ModifyVolumeClick();
    void DeleteVolumeClick();
    void AddPositionClick();
    void ModifyPositionClick();
    void DeletePositionClick();
    void RenumberClick();

    TVolAdd *volumeDialog() const { return m_volAdd; }
    TModiROL *positionDialog() const { return m_modiRol; }

    // Controls, by the names the register gives them.
    QComboBox *LocalitC = nullptr;
    QComboBox *TipRAC = nullptr;
    QComboBox *VolumC = nullptr;
    QTableView *SMDBGrid3 = nullptr;
    QPlainTextEdit *ListaMembriM = nullptr;
    QLabel *PozAfis = nullptr;
    QLabel *NumeAfL = nullptr;
    QLabel *LocalitL = nullptr;
    QLabel *TipL = nullptr;
    QLabel *VolumL = nullptr;
    QLabel *PozL = nullptr;
    QLabel *EroPanel = nullptr;
    QFrame *Panel9 = nullptr;
    QProgressBar *Bar = nullptr;
    QStackedWidget *Pages = nullptr;
    QList<QPushButton *> But;       // But[0] is "But1"
    QList<QToolButton *> Navigator; // first, previous, next, last
    QPushButton *InchideB = nullptr;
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
    // The window's bar, as the household operations report their steps.
    void setMaximum(int maximum) override;
    void step() override;

    QWidget *buildSummary();
    QWidget *buildPageButtons();
    QWidget *buildListPage();
    QPushButton *listButton(const QString &caption, const QString &hint);
    void applyRights();
    void fillLocalities();
    void FiltruCombo(QComboBox *changed);
    void refreshList();
    void afterListOpen();
    void OxAfterScroll();
    void showSummary(int row);
    void But1Click();
    void navigate(int which);
    void failed(const QString &title, const SqlError &error);

    HouseholdList *m_list = nullptr;
    QButtonGroup *m_pageButtons = nullptr;
    TVolAdd *m_volAdd = nullptr;
    TModiROL *m_modiRol = nullptr;
    QString m_year;
    int m_page = 0;
    bool m_readOnly = false;
    bool m_filterBlocked = false;
    bool m_busy = false;
    CountedEntry m_requery;
    CountedEntry m_pageSwitch;
    CountedEntry m_scroll;
};
