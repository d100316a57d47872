#pragma once

#include <QDialog>

class AppContext;
class Database;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The change history window "Istoric modificari date": every entry of the Log table, oldest
// first, read-only.
class TLogView : public QDialog
{
    Q_OBJECT
public:
    explicit TLogView(AppContext &ctx, QWidget *parent = nullptr);

    // Loads the history of the data folder in use, shows the window modally and lets the rows
    // go when it closes.
    void ShowChangeHistory();

    // Fills the grid from the database; clear() empties it.
    void load(Database &db);
    void clear();

    QLabel *Header = nullptr;
    QTableView *Grid = nullptr;
    QPushButton *CloseBut = nullptr;
    QStandardItemModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void markCurrentRow(int row);
    void fitColumns();

    QStandardItemModel *m_model = nullptr;
    int m_marked = -1;
    AppContext &m_ctx;
};
