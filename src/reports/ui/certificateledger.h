#pragma once

#include "reports/certificateledger.h"

#include <QDialog>
#include <QList>

class AppContext;
class DateBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TNumericF;

// "Registrul adeverintelor": the certificates issued, filtered by number, date range, name and
// locality, sorted by number. A certificate is reprinted from its stored document, cancelled with
// a reason (full rights only) and the list is exported to a workbook.
class TRegistruAdeverinte : public QDialog
{
    Q_OBJECT
public:
    explicit TRegistruAdeverinte(AppContext &ctx, QWidget *parent = nullptr);

    // Shows the window modally with the whole ledger.
    void ShowLedger();
    // The list read again with the filter boxes' contents.
    void Refresh();
    LedgerFilter filter() const;
    // The certificate of the selected row; 0 when none.
    qint64 selectedNumber() const;
    const QList<LedgerEntry> &shown() const { return m_entries; }

    void ReprintClick();
    void CancelClick();
    void ExportClick();

    TNumericF *NrFiltru = nullptr;
    DateBox *DeLa = nullptr;
    DateBox *PanaLa = nullptr;
    QLineEdit *Nume = nullptr;
    QLineEdit *Localitate = nullptr;
    QTableWidget *Lista = nullptr;
    QLineEdit *Motiv = nullptr;
    QPushButton *RetiparireBut = nullptr;
    QPushButton *AnulareBut = nullptr;
    QPushButton *ExportBut = nullptr;
    QPushButton *CloseBut = nullptr;

private:
    AppContext &m_ctx;
    CertificateLedger m_ledger;
    QList<LedgerEntry> m_entries;
};
