#pragma once

#include <QDialog>
#include <QWidget>

class AppContext;
class QLabel;
class QPushButton;
class RegisterHost;

// Shows a picture file inside the program, scaled to fit, in a window of its own that stays
// open beside the register. Only files that are pictures by their content are shown.
class PictureViewer : public QDialog
{
    Q_OBJECT
public:
    explicit PictureViewer(QWidget *parent = nullptr);
    // False, showing nothing, when the file is not a picture the program can read.
    bool showPicture(const QString &path);
    QString shownPath() const { return m_path; }

    QLabel *ImageL = nullptr;

private:
    QString m_path;
};

// The row of picture controls: the path label and the buttons "Sterge poza", "Alege o poza" and
// "Arata poza", with their hints. The owner connects the buttons.
class PictureButtons : public QWidget
{
    Q_OBJECT
public:
    explicit PictureButtons(QWidget *parent = nullptr);
    // Shows the path and enables "Sterge poza" and "Arata poza" only when there is one.
    void showPath(const QString &path);
    // Nothing selected: no path and every button disabled.
    void showNothing();

    QLabel *PozaL = nullptr;
    QPushButton *StergePozaB = nullptr;
    QPushButton *AlegePozaB = nullptr;
    QPushButton *ArataPozaB = nullptr;
};

// Chapter 11's picture on page 21: choosing, deleting and showing the picture of the household's
// buildings for the year.
class BuildingPicturePanel : public PictureButtons
{
    Q_OBJECT
public:
    BuildingPicturePanel(RegisterHost &window, AppContext &ctx, QWidget *parent = nullptr);

    // The household (-1 for none) and year shown; reads the stored path.
    void setHousehold(qint64 idid, int year);
    void applyRights(bool readOnly);

    void AlegeClick();
    void StergeClick();
    void ArataClick();

    PictureViewer *viewer() const { return m_viewer; }

private:
    RegisterHost &m_window;
    AppContext &m_ctx;
    PictureViewer *m_viewer = nullptr;
    qint64 m_idid = -1;
    int m_year = 0;
    bool m_readOnly = false;
};

// Tells the clerk that the file is not a picture and is not shown.
void TellNotAPicture(const QString &path);
