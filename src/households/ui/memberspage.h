#pragma once

#include "households/ui/registerpage.h"

#include <QString>
#include <QWidget>

class AppContext;
class MemberListModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class RegisterHost;
class TOmAdd;

// Page 3 of the register window, "Cap.1 - Componenta gospodariei ": the members of the selected
// household for the year, with adding, changing and deleting them.
class MembersPage : public QWidget, public RegisterPage
{
    Q_OBJECT
public:
    MembersPage(RegisterHost &window, AppContext &ctx);

    QWidget *widget() override { return this; }
    void loadHousehold(qint64 idid, const QString &year) override;
    void closePage() override;
    void applyRights(bool readOnly) override;

    void AddClick();
    void ModifyClick();
    void DeleteClick();
    // "Tipareste": the chapter 1 printout of the household's members.
    void PrintClick();

    MemberListModel *model() const { return m_model; }
    TOmAdd *memberDialog() const { return m_dialog; }
    // The selected member's row number, 0 when none.
    int selectedRand() const;
    void selectRand(int rand);

    QLabel *TitluL = nullptr;
    QTableView *Grid = nullptr;
    QPlainTextEdit *MentiuniM = nullptr;
    QPushButton *AddB = nullptr;
    QPushButton *ModB = nullptr;
    QPushButton *DelB = nullptr;
    QPushButton *RapC1 = nullptr;
    QWidget *ButtonPanel = nullptr;

private:
    void reload(int selectRand);
    // After a change: the household list (when the head changed), the member box and this page.
    void afterChange(bool headChanged, int selectRand);
    void showRemarks();

    RegisterHost &m_window;
    AppContext &m_ctx;
    MemberListModel *m_model = nullptr;
    TOmAdd *m_dialog = nullptr;
    qint64 m_idid = -1;
    QString m_year;
};
