#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QProgressBar;

// The start-up form's window: a borderless splash, always on top, centred, with the wait
// cursor; a picture filling it, the program version as a shadowed caption, a status label and
// the progress bar Bar1. The start-up sequence drives it through the accessors below.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // "ver. " and ProgramVersion with four decimals: "ver. 1.0138".
    static QString VersionText();
    QString versionText() const { return m_version; }

    void setStatus(const QString &text); // starts as "Incarcare date"
    QString status() const;
    void setProgressMaximum(int maximum);
    int progressMaximum() const;
    void setProgress(int position);
    int progress() const;
    void step(); // one step unless at the maximum

    QLabel *Status = nullptr;
    QProgressBar *Bar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override; // centred on the screen whenever it appears
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void centreOnScreen();
    QPixmap picture(const QSize &size) const;

    QString m_version;
    QPixmap m_picture;
};
