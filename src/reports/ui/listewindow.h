#pragma once

#include "reports/conditionlist.h"

#include <QDialog>
#include <memory>

class AppContext;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TFiltruAdd;

// "Liste Diverse": the households that meet conditions on chapter values of the selected year,
// by locality and register type. The conditions live while the window is open.
class TListe : public QDialog
{
    Q_OBJECT
public:
    explicit TListe(AppContext &ctx, QWidget *parent = nullptr);
    ~TListe() override;

    // Opens the window with an empty condition list (the localities read afresh) and drops the
    // list when it closes.
    void ShowListe();
    // What ShowListe does before and after the modal loop; false when the clerk was told of a
    // failure.
    bool prepare();
    void afterClose();

    void AddCondition();
    void DeleteCondition();
    // "&Arata Lista": the workbook of the households the conditions select.
    void ArataLista();

    TFiltruAdd *dialog() const { return m_dialog; }

    QComboBox *Localit = nullptr;
    QComboBox *TipRA = nullptr;
    QTableWidget *Grid = nullptr;
    QPushButton *AdaugaBut = nullptr;
    QPushButton *StergeBut = nullptr;
    QRadioButton *Toate = nullptr;
    QRadioButton *Macar = nullptr;
    QPushButton *ArataBut = nullptr;
    QPushButton *InchideBut = nullptr;

private:
    void reload();

    AppContext &m_ctx;
    TFiltruAdd *m_dialog = nullptr;
    std::unique_ptr<ConditionTable> m_table;
    QList<ListCondition> m_shown;
};
