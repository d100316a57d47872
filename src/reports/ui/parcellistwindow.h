#pragma once

#include "households/reentry.h"
#include "reports/parcellist.h"

#include <QDialog>
#include <memory>

class AppContext;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TExportXLSModel;

// "Liste Parcele / Acte de proprietate": every parcel of the selected year, narrowed by
// fourteen filters, counted and summed, sorted by any column title and listed into a workbook.
// It reads the register as it was at the opening.
class TParcele : public QDialog
{
    Q_OBJECT
public:
    explicit TParcele(AppContext &ctx, QWidget *parent = nullptr);
    ~TParcele() override;

    // Builds the list for the selected year, shows the window modally and drops the list again.
    void ShowParcelLists();
    // The building and first query alone (what ShowParcelLists does before showing); false when
    // it failed and the clerk was told.
    bool prepare();
    // What ShowParcelLists does after the window closed.
    void afterClose();

    // Re-queries the list from the filters' state.
    void Filtru();
    // Orders by the column of the clicked title.
    void SMDBGrid3TitleClick(int column);
    // "&Listeaza": the rows shown, in their order, into the "ModelParc" workbook.
    void ListButClick();

    QComboBox *filter(ParcelFilter f) const { return m_filters[int(f)]; }
    ParcelListModel *model() const { return m_model; }

    QTableView *SMDBGrid3 = nullptr;
    QLabel *TotalSup = nullptr;
    QLabel *LiniiAfis = nullptr;
    QPushButton *ListBut = nullptr;
    QPushButton *InchideBut = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<FilterState> filterStates() const;
    void fillFilters();
    void fillFilter(int index);
    void selectNrcrt(int nrcrt);
    int currentNrcrt() const;

    AppContext &m_ctx;
    std::unique_ptr<ParcelTable> m_table;
    ParcelListModel *m_model = nullptr;
    QComboBox *m_filters[ParcelFilterCount] = {};
    bool m_filled[ParcelFilterCount] = {}; // some lists are filled when the clerk turns to them
    CountedEntry m_filtering;
    bool m_blocked = false;
    std::unique_ptr<TExportXLSModel> m_reports;
};
