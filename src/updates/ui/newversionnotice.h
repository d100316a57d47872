#pragma once

#include <QDialog>

class QPushButton;

// The notice about the register program for the years 2015 to 2019 ("Brazda 2015-2019"), shown
// once in a run when the register window opens and that program is not installed.
class TBrazdaNoua : public QDialog
{
    Q_OBJECT
public:
    // server: the maker's web server, whose page the download button opens.
    explicit TBrazdaNoua(const QString &server, QWidget *parent = nullptr);

    QPushButton *CloseBut = nullptr;    // "Inchide fereastra"
    QPushButton *DownloadBut = nullptr; // opens the page of the installation kit

    // Shows the notice modally the first time it is asked for in a run while the successor is
    // not installed; afterwards, or with the successor installed, nothing. The register program
    // goes on in every case: the new program installs beside it and takes its data over itself.
    void ShowNewVersionNotice(bool successorInstalled);
    bool shown() const { return m_shown; }

private:
    QString m_server;
    bool m_shown = false;
};
