#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;

// What an import would bring, shown before anything is changed: a heading, the figures, and
// optionally a table of details. "&Importa" goes on, "&Renunt" or Escape gives up; Enter gives
// up too, so that a hurried key never replaces data.
class TImportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TImportPreview(QWidget *parent = nullptr);

    // Fills the window; headers and rows make the details table (hidden without rows).
    void prepare(const QString &title, const QString &heading, const QStringList &figures,
                 const QStringList &headers = {}, const QList<QStringList> &rows = {});
    // Shows it modally: true when the clerk chose to import.
    bool Confirm();

    QLabel *Heading = nullptr;
    QLabel *Figures = nullptr;
    QTableWidget *Details = nullptr;
    QPushButton *ImportBut = nullptr;
    QPushButton *CancelBut = nullptr;
};
