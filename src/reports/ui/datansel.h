#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

class AppContext;
class DateBox;
class QPushButton;

// "Lista nr.persoane dupa varsta": the period of birth of the persons counted.
class TDataNSel : public QDialog
{
    Q_OBJECT
public:
    explicit TDataNSel(QWidget *parent = nullptr);

    struct Period
    {
        QDate from;
        QDate to;
    };
    // Shows the dialog with the focus on Data0; the period after "&Listeaza" (a period that ends
    // before it starts is refused there), none after "&Inchide" or Escape.
    std::optional<Period> choose();
    void ListeazaClick();

    DateBox *Data0 = nullptr;
    DateBox *Data1 = nullptr;
    QPushButton *ListeazaBut = nullptr;
    QPushButton *InchideBut = nullptr;
};

// The menu entry: the dialog, then the list of the selected year, opened for the clerk.
void ShowListaPers(AppContext &ctx, TDataNSel &dialog);
