#pragma once

#include "households/volumestore.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <optional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TNumericF;

// What an accepted volume dialog answers: the checked values, and whether the volume's
// positions are to be numbered anew from its first position.
struct VolumeChoice
{
    VolumeValues values;
    bool renumber = false;
};

// The volume dialog (caption "Volume"): gathers a volume's locality, type, code, number,
// capacity and first position, and checks them before it closes. It lives for the whole run and
// keeps the numbers and the "Renumeroteaza Volumul" tick of its last use.
class TVolAdd : public QDialog
{
    Q_OBJECT
public:
    TVolAdd(AppContext &ctx, QWidget *parent = nullptr);

    // Fills the locality and code lists in parallel from (locality, code) pairs and selects the
    // first item of each; the number boxes keep their values.
    void FillVolumeLists(const QList<QPair<QString, QString>> &localityCodes);
    // Puts the title up, shows "Renumeroteaza Volumul" only when changing (a key is given; it is
    // left out of the uniqueness check), focuses the locality and shows the dialog modally.
    // Empty when the clerk gave up.
    std::optional<VolumeChoice> VolumeDialog(const QString &title, qint64 idvol = -1);
    // The same without the modal loop: the dialog is made ready (used by VolumeDialog and tests).
    void prepare(const QString &title, qint64 idvol);

    // The values shown (after an accepted dialog: cleaned and checked).
    VolumeChoice choice() const;
    // Selects a volume's locality with its code, its type, and writes its numbers.
    void showVolume(const VolumeValues &v);

    QLabel *TitluL = nullptr;
    QComboBox *LocalitC = nullptr;
    QComboBox *TipRAC = nullptr;
    QComboBox *SirutaC = nullptr;
    TNumericF *VolumE = nullptr;
    TNumericF *NrFileE = nullptr;
    TNumericF *PozStartE = nullptr;
    QCheckBox *RenumC = nullptr;
    QPushButton *MemoreazaB = nullptr;
    QPushButton *InchideB = nullptr;

private:
    VolumeValues values() const;
    void memoreazaClick();
    void validate();
    QWidget *fieldOf(VolumeProblem problem) const;

    AppContext &m_ctx;
    qint64 m_idvol = -1;
    bool m_checking = false;
};
