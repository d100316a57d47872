#pragma once

#include "exchange/takeover.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TNumericF;

// "Preluare date din BZ2009": the order in which the earlier households become positions.
class TPreluareMod : public QDialog
{
    Q_OBJECT
public:
    explicit TPreluareMod(QWidget *parent = nullptr);
    // Shows the dialog modally: true only when closed by "&Preia"; the index stays in Criteriu.
    bool AskTakeOverOrder();

    QComboBox *Criteriu = nullptr;
    QPushButton *PreiaBut = nullptr;
    QPushButton *CloseBut = nullptr;
};

// "Preluare Date din 2009": the number of positions of the volume about to begin.
class TVolSet : public QDialog
{
    Q_OBJECT
public:
    explicit TVolSet(QWidget *parent = nullptr);
    // Focus in the number box, modal: true only when closed by "&Continua" (at least 25 positions).
    bool AskVolumeSize();
    void showVolume(const QString &locality, const QString &type, int volume);

    QLabel *LocalitL = nullptr;
    QLabel *TipL = nullptr;
    QLabel *VolL = nullptr;
    TNumericF *NrPozF = nullptr;
    QCheckBox *NuIntreba = nullptr;
    QPushButton *ContinuaBut = nullptr;
    QPushButton *OpresteBut = nullptr;

private:
    void ContinuaClick();
};

// The clerk of a take-over in the program: the two windows and the folder chooser.
class TakeOverWindows : public TakeOverClerk
{
public:
    explicit TakeOverWindows(QWidget *parent = nullptr);
    QString chooseFolder(const QString &start) override;
    bool askOrder(int *criterion) override;
    void setOrder(int criterion) override;
    void showVolume(const QString &locality, const QString &type, int volume) override;
    void setPositions(int positions) override;
    void setDontAsk(bool dontAsk) override;
    bool askVolumeSize() override;
    int positions() const override;
    bool dontAsk() const override;

    TPreluareMod order;
    TVolSet volume;
};
