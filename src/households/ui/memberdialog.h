#pragma once

#include "households/members.h"

#include <QDialog>
#include <optional>

class QComboBox;
class DateBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCNPEdit;
class TNumericF;

// The member dialog (caption "Componenta gospodariei"): gathers one member's data and checks
// it, also against the other members and households of the year. Reset before each use.
class TOmAdd : public QDialog
{
    Q_OBJECT
public:
    explicit TOmAdd(QWidget *parent = nullptr);

    // Empties the names, CNP and remarks, selects "sot/sotie" and "NU" and forgets the date.
    void ResetMemberDialog();
    // Proposes a surname (the selected member's, for a new person).
    void proposeSurname(const QString &surname);
    // Fills the boxes from a stored member: the CNP first (which proposes date and sex), then the
    // stored sex, date, relationship, deceased mark and remarks.
    void showMember(const Member &m);

    // Shows the dialog modally for the row number given ("1" fixes the row). exceptRand is the
    // member being changed (0 for a new one). Empty when the clerk gave up.
    std::optional<MemberInput> MemberDialog(const QString &title, MemberStore &store,
                                            const MemberCheckContext &context, int exceptRand,
                                            const QString &rowNumber);
    // The same without the modal loop.
    void prepare(const QString &title, MemberStore *store, const MemberCheckContext &context, int exceptRand,
                 const QString &rowNumber);

    MemberInput input() const;

    QLabel *TitluL = nullptr;
    TNumericF *RandE = nullptr;
    QLineEdit *NumeE = nullptr;
    QLineEdit *InitE = nullptr;
    QLineEdit *PrenumeE = nullptr;
    TCNPEdit *CNPE = nullptr;
    QComboBox *SexC = nullptr;
    DateBox *DataNE = nullptr;
    QComboBox *RudenieC = nullptr;
    QComboBox *DecedatC = nullptr;
    QPlainTextEdit *MentiuniM = nullptr;
    QPushButton *MemoreazaB = nullptr;
    QPushButton *InchideB = nullptr;

private:
    void memoreazaClick();
    bool validate();
    void cnpChanged();
    void setDate(const QDate &date);

    MemberStore *m_store = nullptr;
    MemberCheckContext m_context;
    int m_exceptRand = 0;
    bool m_checking = false;
};
