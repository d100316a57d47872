#pragma once

#include "reports/certificates.h"

#include <QDialog>
#include <QList>
#include <optional>

class AppContext;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TNumericF;

// "Definire Adeverinta Noua": the name, stamp duty, purpose and chapter lines of a new
// certificate type; also lets the clerk edit the base template or return to the program's own.
class TDefAdev : public QDialog
{
    Q_OBJECT
public:
    explicit TDefAdev(AppContext &ctx, QWidget *parent = nullptr);

    // Fields cleared, boxes unchecked; answers the new type when "&Memoreaza" accepted it.
    // existing: the names already defined (a new name must differ).
    std::optional<NewCertificateType> DefineDialog(const QStringList &existing);
    void prepare(const QStringList &existing);
    NewCertificateType definition() const;

    QLineEdit *TipAdev = nullptr;
    TNumericF *TaxaT = nullptr;
    QLineEdit *Serveste = nullptr;
    QList<QCheckBox *> CheckBoxes;  // CheckBox1 .. CheckBox22
    QPushButton *Button3 = nullptr; // "&Editeaza Matrita"
    QPushButton *Button1 = nullptr; // "&Refa Matrita initiala"
    QPushButton *MemoBut = nullptr;
    QPushButton *CloseBut = nullptr;

private:
    void memoClick();
    void editTemplateClick();
    void resetTemplateClick();

    AppContext &m_ctx;
    QStringList m_existing;
};
