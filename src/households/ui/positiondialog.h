#pragma once

#include "households/positionstore.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TNumericF;

// What an accepted position dialog answers: the checked values, the chosen volume's key and
// whether the positions from the chosen number on must move up to make room.
struct PositionChoice
{
    PositionInput input;
    qint64 idvol = -1;
    bool makeRoom = false;
    // A new position at the number the dialog proposed, left as it was: when another workstation
    // takes it meanwhile, the store gives the next free one instead of refusing.
    bool proposed = false;
};

// The position dialog (caption "Detalii Pozitie"): gathers a position's ROL, volume, number,
// page and cancel mark and checks them. Reset before each use.
class TModiROL : public QDialog
{
    Q_OBJECT
public:
    TModiROL(AppContext &ctx, QWidget *parent = nullptr);

    // Copies the register window's localities, lists every volume number, selects type "1" and
    // the first volume, and sets position, ROL and page to "0" and the cancel mark to "NU".
    void ResetPositionDialog(const QStringList &localities, const QStringList &volumeNumbers);
    // Shows the dialog modally for a household (idid, or -1 for a new position) of a volume.
    // With a fixed volume the volume lists cannot be changed. Empty when the clerk gave up.
    std::optional<PositionChoice> PositionDialog(const QString &title, qint64 idid, bool fixedVolume,
                                                 qint64 idvol);
    // The same without the modal loop.
    void prepare(const QString &title, qint64 idid, bool fixedVolume, qint64 idvol);

    // Selects the volume's place and shows the household's name (empty for a new position).
    void showPlace(const QString &locality, const QString &type, const QString &volume, const QString &name);
    // Writes a household's values into the boxes.
    void showPosition(int position, const QString &rol, int page, const QString &cancelled);

    // The values shown; after an accepted dialog, checked.
    PositionChoice choice() const;

    QLabel *TitluL = nullptr;
    QLineEdit *ROLE = nullptr;
    QLabel *NumeL = nullptr;
    QComboBox *LocalitC = nullptr;
    QComboBox *TipRAC = nullptr;
    QComboBox *VolumC = nullptr;
    TNumericF *PozitiaE = nullptr;
    TNumericF *PagE = nullptr;
    QComboBox *Anulat = nullptr;
    QPushButton *MemoreazaB = nullptr;
    QPushButton *InchideB = nullptr;

private:
    void memoreazaClick();
    void validate();
    PositionInput input() const;

    AppContext &m_ctx;
    qint64 m_idid = -1;
    qint64 m_idvol = -1;
    int m_proposed = 0; // the number proposed for a new position, 0 for a change
    bool m_makeRoom = false;
    bool m_checking = false;
};
