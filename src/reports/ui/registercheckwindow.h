#pragma once

#include "reports/registercheck.h"

#include <QDialog>
#include <memory>

class AppContext;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TExportXLSModel;

// "Verificare registru": the households of the selected year and the chosen localities that
// break a rule of the register check, errors first; a double-click shows the household in the
// register window, "&Listeaza" writes the list into a workbook. It changes nothing.
class TVerificare : public QDialog
{
    Q_OBJECT
public:
    explicit TVerificare(AppContext &ctx, QWidget *parent = nullptr);
    ~TVerificare() override;

    // Offers the localities of the register (every one unchecked: all of them are checked) and
    // shows the window modally.
    void ShowRegisterCheck();
    // Before the totals: the check of one locality (all for an empty text) run at once and
    // shown; true when the totals are to go on (no errors, or the clerk wants them all the same).
    bool CheckBeforeTotals(const QString &locality);

    // Fills the locality list, checking the given ones.
    void prepare(const QStringList &checked = {});
    // "&Verifica": runs the check over the checked localities (all when none is checked). False
    // when it failed and the clerk was told.
    bool Verifica();
    // "&Listeaza": the findings into "Verificare.xlsx".
    void ListButClick();

    QStringList checkedLocalities() const;
    const QList<CheckFinding> &findings() const { return m_findings; }
    int errorCount() const;

    QLabel *AnL = nullptr;
    QListWidget *Localitati = nullptr;
    QPushButton *VerificaBut = nullptr;
    QProgressBar *Bar = nullptr;
    QLabel *Rezumat = nullptr;
    QTableWidget *Rezultate = nullptr;
    QPushButton *ListBut = nullptr;
    QPushButton *InchideBut = nullptr;

Q_SIGNALS:
    // The clerk asked to see the household of a finding in the register window.
    void showHousehold(const CheckFinding &finding);

private:
    void fillTable();
    void openRow(int row);

    AppContext &m_ctx;
    QList<CheckFinding> m_findings;
    QStringList m_localities; // those of the last run
    std::unique_ptr<TExportXLSModel> m_reports;
};
