#pragma once

#include "households/personsearch.h"

#include <QDialog>
#include <optional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TCNPEdit;
class RegisterHost;

// The chosen person's household.
struct PersonChoice
{
    QString locality;
    QString type;
    QString volume;
    QString position;
    qint64 idid = -1;
    QString numep;
};

// The person search (caption "Cautare"): every member of every household of the year, narrowed
// by quick filters as the clerk types. Kept for the run: the filter texts and check boxes keep
// their state between searches.
class TOmFind : public QDialog
{
    Q_OBJECT
public:
    TOmFind(AppContext &ctx, QWidget *parent = nullptr);

    // Reads the persons of the year and shows the window; the chosen person, or empty.
    std::optional<PersonChoice> FindPerson();
    // The reading and filtering alone, without the modal loop. False when the reading failed
    // (the clerk has been told).
    bool prepare();
    PersonSearchModel *model() const { return m_model; }
    // The selected person's key, 0 when none.
    qint64 selectedKey() const;
    void selectKey(qint64 key);
    std::optional<PersonChoice> choice() const { return m_choice; }

    QLineEdit *NumeE = nullptr;
    QLineEdit *GospE = nullptr;
    QLineEdit *StradaE = nullptr;
    QLineEdit *NrE = nullptr;
    QComboBox *LocDomC = nullptr;
    TCNPEdit *CNPE = nullptr;
    QLabel *TotalL = nullptr;
    QCheckBox *CapiCB = nullptr;
    QCheckBox *DecedatiCB = nullptr;
    QPushButton *AmAlesB = nullptr;
    QPushButton *InchideB = nullptr;
    QTableView *Grid = nullptr;

private:
    void FiltruRapid();
    void sortClicked(int column);
    void chooseClick();
    void keepSelection(qint64 key);

    AppContext &m_ctx;
    PersonSearchModel *m_model = nullptr;
    std::optional<PersonChoice> m_choice;
    bool m_filling = false;
};

// "&Cautare om" of the register window: the search, then the household found shown in the list.
void SearchPersonInRegister(RegisterHost &window, TOmFind &find, QWidget *button);
