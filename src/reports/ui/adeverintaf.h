#pragma once

#include "reports/certificates.h"

#include <QDialog>
#include <QStringList>

class AppContext;
class QComboBox;
class DateBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TDefAdev;
class TNumericF;
class TVenituriF;

// "Adeverinte": issues certificates for one household and manages the certificate types. The
// number shown is the one the next certificate will get; each certificate takes its own when it
// is written.
class TAdeverintaF : public QDialog
{
    Q_OBJECT
public:
    explicit TAdeverintaF(AppContext &ctx, QWidget *parent = nullptr);

    // Opens the window for the household and year and keeps the clerk's name afterwards.
    void ShowFor(qint64 idid, const QString &year);
    // The window made ready for the household without its modal loop (ShowFor and tests).
    void prepare(qint64 idid, const QString &year);
    // What closing keeps: the clerk's name for the next opening.
    void finish();

    void ListButonClick();
    void AddModelClick();
    void DeleteModelClick();
    void EditModelClick();
    void HelpClick();
    void RatesClick();
    void TipAdevChange();
    // Opens "Registrul adeverintelor" over this window; the next number is shown again after.
    void LedgerClick();

    // How many certificates this opening issued, and the last one's income estimate.
    int issued() const { return m_issued; }
    double lastIncome() const { return m_income; }

    QComboBox *TipAdev = nullptr;
    QPushButton *AddModelBut = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *Button1 = nullptr;
    TNumericF *NrAdev = nullptr;
    DateBox *DataAdev = nullptr;
    TNumericF *NrChit = nullptr;
    DateBox *DataChit = nullptr;
    QComboBox *Titular = nullptr;
    QComboBox *Titular2 = nullptr;
    QComboBox *Calitate = nullptr;
    QPlainTextEdit *AlteMentiuni = nullptr;
    QLineEdit *Serveste = nullptr;
    QLineEdit *Intocmit = nullptr;
    QPushButton *RegistruBut = nullptr;
    QPushButton *ListButon = nullptr;
    QPushButton *CloseBut = nullptr;

private:
    void fillTypes(const QString &select = QString());
    void showNextNumber();
    int listedIndex(QComboBox *combo) const;

    AppContext &m_ctx;
    CertificateStore m_store;
    TDefAdev *m_def = nullptr;
    TVenituriF *m_rates = nullptr;
    qint64 m_idid = -1;
    QString m_year;
    QStringList m_persons;
    int m_issued = 0;
    double m_income = 0;
};
