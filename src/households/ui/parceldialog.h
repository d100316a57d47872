#pragma once

#include "households/parcels.h"
#include "households/ui/personfind.h"

#include <QDialog>
#include <functional>
#include <optional>

class AppContext;
class QComboBox;
class DateBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TNumericF;

// The parcel dialog (caption "Identificarea pe parcele"): gathers one parcel of a household and
// checks it. It lives for the run and remembers the household it last served, so that several
// parcels of one household are entered with the same deed, block, titulars and neighbours.
class TParcelaAdd : public QDialog
{
    Q_OBJECT
public:
    // Who the lessee is chosen among: the person search, or a test's script. Empty when the
    // clerk chose nobody.
    using PersonChooser = std::function<std::optional<PersonChoice>()>;

    TParcelaAdd(AppContext &ctx, QWidget *parent = nullptr);

    void setPersonChooser(PersonChooser chooser) { m_chooser = std::move(chooser); }

    // The deed and block-name lists from the stored parcels, and the category list with its
    // first item selected.
    void FillParcelLists();
    // "Cod rand" "1", parcel number, cadastral number and physical block empty, the areas 0, no
    // lessee.
    void ClearParcelNumbers();
    // "&Goleste casutele": every box empty, then ClearParcelNumbers.
    void ClearParcelDialog();
    // The household the dialog last served (-1 before its first use).
    qint64 lastOwner() const { return m_lastOwner; }
    // Puts the titulars into their box, one per line.
    void setTitulars(const QStringList &names);
    // Fills the boxes from a stored parcel, its titulars and its lessee's name.
    void showParcel(const Parcel &p, const QStringList &titulars, const QString &lesseeName);

    // Shows the dialog modally for adding or changing a parcel of the owner under the code;
    // codesInUse are the other parcels' codes. Empty when the clerk gave up.
    std::optional<ParcelInput> ParcelDialog(bool adding, qint64 owner, int code, const QString &lesseeName,
                                            const QList<int> &codesInUse, qint64 lessee);
    // The same without the modal loop.
    void prepare(bool adding, qint64 owner, int code, const QString &lesseeName, const QList<int> &codesInUse,
                 qint64 lessee);

    ParcelInput input() const;
    qint64 lessee() const { return m_lessee; }

    // "Alege" and "Sterge" of the lessee.
    void AlegeArendas();
    void StergeArendas();

    QLabel *TitluL = nullptr;
    TNumericF *RandE = nullptr;
    QComboBox *ActC = nullptr;
    QLineEdit *NrActE = nullptr;
    DateBox *DataE = nullptr;
    QPlainTextEdit *TitulariM = nullptr;
    QPlainTextEdit *MentiuniM = nullptr;
    QComboBox *TarlaC = nullptr;
    QComboBox *IncadrareC = nullptr;
    QLineEdit *NrTarlaE = nullptr;
    QLineEdit *NrParcE = nullptr;
    QLineEdit *NrCadE = nullptr;
    QLineEdit *BlocFE = nullptr;
    QComboBox *CategC = nullptr;
    TNumericF *HaE = nullptr;
    TNumericF *AriE = nullptr;
    TNumericF *MpE = nullptr;
    QLineEdit *NordE = nullptr;
    QLineEdit *EstE = nullptr;
    QLineEdit *SudE = nullptr;
    QLineEdit *VestE = nullptr;
    QLabel *ArendasL = nullptr;
    QPushButton *AlegeB = nullptr;
    QPushButton *StergeB = nullptr;
    QPushButton *MemoreazaB = nullptr;
    QPushButton *InchideB = nullptr;
    QPushButton *GolesteB = nullptr;

private:
    void memoreazaClick();
    bool validate();
    void setDate(const QDate &date);
    void showLessee(qint64 idid, const QString &name);

    AppContext &m_ctx;
    PersonChooser m_chooser;
    qint64 m_lastOwner = -1;
    qint64 m_owner = -1;
    qint64 m_lessee = NotLeased;
    QList<int> m_codesInUse;
    bool m_checking = false;
};
