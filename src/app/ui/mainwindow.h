#pragma once

#include <QDialog>
#include <QHash>
#include <functional>

class AppContext;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;
class QAction;

// The main window: a thin toolbar across the top of the screen with six large buttons, the year
// box and a status bar. All work starts from its buttons and their menus. Entries whose feature
// is not part of this version stay disabled.
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(AppContext &ctx, QWidget *parent = nullptr);
    AppContext &context() const { return m_ctx; }

    // Connects an entry (its caption, or a button's caption) to the work it starts; entries
    // without a handler are disabled.
    void setHandler(const QString &entry, std::function<void()> handler);
    // Runs an entry as a click would: the rights rules first, then its handler.
    void activateEntry(const QString &entry);

    QAction *entryAction(const QString &entry) const;
    QToolButton *button(const QString &name) const; // "MBut1", "MButP", "MBut2", "MBut3", "MButAdm", "ModelF"
    QMenu *reportsMenu() const { return m_reports; }
    QMenu *utilitiesMenu() const { return m_utilities; }
    QComboBox *yearBox() const { return m_anul; }
    QString dataStatus() const;
    void setDataStatus(const QString &text);

    // Sign-in succeeded: the register buttons appear by the rights of the run.
    void AfterSignIn();
    // Closes the window, and so ends the program, without the automatic-backup question (after a
    // change of the data folder, or when the data were replaced).
    void endProgram();
    // Brings the window forward (a second start of the program asks for this).
    void bringToFront();
    // The year chosen in the year box, "2010" to "2014".
    QString selectedYear() const;

    // Set by the close handler: an automatic backup is to be made after the window closes.
    bool autoBackupOnClose() const { return m_autoBackup; }
    // What the close handler needs to know from outside the window.
    std::function<void()> beforeClose;
    bool archiveMode = false;
    bool onNetwork = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QToolButton *makeButton(const QString &name, const QString &caption, const QString &hint, int icon);
    void buildReportsMenu();
    void buildUtilitiesMenu();
    QAction *addEntry(QMenu *menu, const QString &caption);
    void refreshEnabled();
    void dropMenu(QToolButton *button, QMenu *menu);

    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    QMenu *m_reports = nullptr;
    QMenu *m_utilities = nullptr;
    QComboBox *m_anul = nullptr;
    QLabel *m_status1 = nullptr;
    QLabel *m_status2 = nullptr;
    QStatusBar *m_statusBar = nullptr;
    bool m_autoBackup = false;
    bool m_closing = false;
    AppContext &m_ctx;
};
