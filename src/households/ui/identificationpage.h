#pragma once

#include "households/ui/registerpage.h"

#include <QHash>
#include <QString>
#include <QWidget>

class AppContext;
class QGroupBox;
class QLineEdit;
class QPushButton;
class RegisterHost;
class TModiIdentif;
class TModiIdentif2;

// Page 2 of the register window, "Date de identificare": the selected household's identification
// in the panels of its register type, and the button that opens the dialog of that type.
class IdentificationPage : public QWidget, public RegisterPage
{
    Q_OBJECT
public:
    IdentificationPage(RegisterHost &window, AppContext &ctx);

    QWidget *widget() override { return this; }
    void loadHousehold(qint64 idid, const QString &year) override;
    void applyRights(bool readOnly) override;

    // "M&odifica Datele": the dialog of the household's type, then the stored values shown.
    void ModifyClick();

    // The shown value of a column ("SIRUTA" is the volume's code).
    QString shown(const QString &column) const;
    TModiIdentif *personDialog() const { return m_personDialog; }
    TModiIdentif2 *unitDialog() const { return m_unitDialog; }

    QGroupBox *GospodariaG = nullptr;
    QGroupBox *DomiciliuG = nullptr;
    QGroupBox *UnitateG = nullptr;
    QGroupBox *SubunitateG = nullptr;
    QWidget *ButtonPanel = nullptr;
    QPushButton *ModificaB = nullptr;

private:
    QLineEdit *field(const QString &column, QWidget *parent);

    RegisterHost &m_window;
    AppContext &m_ctx;
    TModiIdentif *m_personDialog = nullptr;
    TModiIdentif2 *m_unitDialog = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    qint64 m_idid = -1;
    QString m_year;
    int m_type = 0;
};
