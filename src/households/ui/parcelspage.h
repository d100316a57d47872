#pragma once

#include "households/ui/parceldialog.h"
#include "households/ui/registerpage.h"

#include <QString>
#include <QWidget>
#include <functional>

class AppContext;
class HouseholdParcelsModel;
class PictureButtons;
class PictureViewer;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class RegisterHost;
class TOmFind;

// Page 5 of the register window, "Cap.2b - Identificarea pe parcele": the parcels of the
// selected household for the year with their details, and adding, changing, moving, deleting
// and printing them, and their pictures.
class ParcelsPage : public QWidget, public RegisterPage
{
    Q_OBJECT
public:
    ParcelsPage(RegisterHost &window, AppContext &ctx);

    QWidget *widget() override { return this; }
    void loadHousehold(qint64 idid, const QString &year) override;
    void closePage() override;
    void applyRights(bool readOnly) override;

    // What "&Recalculeaza Cap.2 a) si Cap.3" runs; the button stays disabled until it is given.
    void setRecalculation(std::function<void()> run);
    // Who the lessee and a move's target household are chosen among (the person search with
    // heads of household only, deceased included, unless a test scripts it).
    void setPersonChooser(TParcelaAdd::PersonChooser chooser);

    void AddClick();
    void ModifyClick();
    void DeleteClick();
    void MoveClick();
    // "Tipareste": the parcels into the RapC2b workbook.
    void PrintClick();
    void AlegePozaClick();
    void StergePozaClick();
    void ArataPozaClick();

    HouseholdParcelsModel *model() const { return m_model; }
    TParcelaAdd *parcelDialog() const { return m_dialog; }
    PictureViewer *viewer() const { return m_viewer; }
    // The selected parcel's code, 0 when none.
    int selectedRand() const;
    void selectRand(int rand);

    QLabel *TitluL = nullptr;
    QTableView *Grid = nullptr;
    QLabel *ActL = nullptr;
    QLabel *NrActL = nullptr;
    QLabel *DataL = nullptr;
    QPlainTextEdit *TitulariM = nullptr;
    QPlainTextEdit *MentiuniM = nullptr;
    QLabel *NordL = nullptr;
    QLabel *SudL = nullptr;
    QLabel *EstL = nullptr;
    QLabel *VestL = nullptr;
    QLabel *ArendaL = nullptr;
    PictureButtons *Poza = nullptr;
    QPushButton *TiparesteB = nullptr;
    QPushButton *RecalcB = nullptr;
    QPushButton *MutaB = nullptr;
    QPushButton *AddB = nullptr;
    QPushButton *ModB = nullptr;
    QPushButton *DelB = nullptr;
    QWidget *ButtonPanel = nullptr;

private:
    QWidget *buildDetails();
    void reload(int selectRand);
    // Runs one change of the parcels with the register window busy for `steps` steps and shows
    // the list again on the parcel `change` returns; when the engine refuses, the clerk is told
    // and the list shows `unchanged`. True when the change was made.
    bool runChange(const QString &title, int steps, int unchanged, const std::function<int()> &change);
    // The details of the selected parcel (PxAfterScroll).
    void PxAfterScroll();
    void updateButtons();
    // The code selected after the parcel goes: the next one, or the previous for the last.
    int neighbourOf(int rand) const;
    std::optional<PersonChoice> choosePerson();

    RegisterHost &m_window;
    AppContext &m_ctx;
    HouseholdParcelsModel *m_model = nullptr;
    TParcelaAdd *m_dialog = nullptr;
    PictureViewer *m_viewer = nullptr;
    TOmFind *m_find = nullptr;
    TParcelaAdd::PersonChooser m_chooser;
    std::function<void()> m_recalculation;
    qint64 m_idid = -1;
    QString m_year;
    bool m_readOnly = false;
};
