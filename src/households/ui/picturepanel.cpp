/*
 * PictureViewer is a non-modal window that shows one picture within a room of 1000 x 750, shrunk
 * further to 85% of the primary screen. PictureButtons is a row with the path label and three
 * buttons: showPath enables delete and show only for a non-empty path, and showNothing disables
 * all three. BuildingPicturePanel builds on that row for the building picture of one household and
 * year. setHousehold reads the stored path, choosing and deleting write it and then refresh the
 * label, and showing looks the path up before opening the viewer.
 */
#include "households/ui/picturepanel.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/ui/choosers.h"
#include "households/pictures.h"
#include "households/ui/registerhost.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

PictureViewer::PictureViewer(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Poza"));
    ImageL = new QLabel(this);
    ImageL->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ImageL);
}

// False means the file is not a picture, or could not be read for a reason other than its size.
// True means it was shown, or the clerk was told it is too large.
bool PictureViewer::showPicture(const QString &path)
{
    if (!IsPictureFile(path))
        return false;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // For example, an available screen of 1280 x 720 gives 1088 x 612, and bounding by 1000 x 750
    // leaves 1000 x 612.
    QSize room(1000, 750);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        room = room.boundedTo(screen->availableSize() * 0.85);
    // A large photograph is read at the size it is shown, where its format allows.
    const QSize full = reader.size();
    // A 4000 x 3000 photograph in that 1000 x 612 room is read at 816 x 612.
    if (full.isValid() && (full.width() > room.width() || full.height() > room.height()))
        reader.setScaledSize(full.scaled(room, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) {
        // Estimates 4 bytes per pixel at full size and compares that with the allocation limit in
        // megabytes. For example, 20000 x 15000 gives 1.2 billion bytes. An unknown size gives 0
        // bytes, so that failure counts as not a picture.
        const qint64 bytes = full.isValid() ? qint64(full.width()) * full.height() * 4 : 0;
        if (bytes <= qint64(QImageReader::allocationLimit()) * 1024 * 1024)
            return false;
        // A picture, but too large for the memory Qt lets a picture take.
        Mesaj(QStringLiteral("Afisare Poza"),
              QStringLiteral("Poza ") + PictureFileName(path) +
                  QStringLiteral(" este prea mare (%1 x %2 puncte) ca sa poata fi aratata aici; fisierul a "
                                 "ramas neschimbat. Deschideti-o cu un alt program sau micsorati-o.")
                      .arg(full.width())
                      .arg(full.height()),
              BtnOk, MsgWarning);
        // True, so the caller does not also report the file as not a picture.
        return true;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    // The pixmap is scaled down only if it is still larger than the room, for a format that
    // ignored the scaled size; smaller pictures are shown as they are.
    ImageL->setPixmap(pixmap.size().boundedTo(room) == pixmap.size()
                          ? pixmap
                          : pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_path = path;
    setWindowTitle(QStringLiteral("Poza - ") + QFileInfo(path).fileName());
    // The window fits itself to the picture, then shows without blocking and comes to the front if
    // it was already open.
    adjustSize();
    show();
    raise();
    return true;
}

PictureButtons::PictureButtons(QWidget *parent) : QWidget(parent)
{
    PozaL = new QLabel(this);
    PozaL->setObjectName(QStringLiteral("PictureL"));
    PozaL->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PozaL->setMinimumWidth(120);
    auto button = [this](const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    StergePozaB = button(QStringLiteral("Sterge poza"), QStringLiteral("Sterge poza atasata."));
    AlegePozaB =
        button(QStringLiteral("Alege o poza"), QStringLiteral("Alege o poza pentru parcela selectata."));
    ArataPozaB = button(QStringLiteral("Arata poza"), QStringLiteral("Arata poza atasata."));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Poza"), this));
    layout->addWidget(PozaL, 1);
    layout->addWidget(StergePozaB);
    layout->addWidget(AlegePozaB);
    layout->addWidget(ArataPozaB);
}

void PictureButtons::showPath(const QString &path)
{
    // The path is trimmed before it is shown, and its emptiness decides which buttons are enabled.
    const QString p = path.trimmed();
    PozaL->setText(p);
    PozaL->setToolTip(p);
    AlegePozaB->setEnabled(true);
    StergePozaB->setEnabled(!p.isEmpty());
    ArataPozaB->setEnabled(!p.isEmpty());
}

void PictureButtons::showNothing()
{
    PozaL->clear();
    PozaL->setToolTip(QString());
    for (QPushButton *b : {StergePozaB, AlegePozaB, ArataPozaB})
        b->setEnabled(false);
}

void TellNotAPicture(const QString &path)
{
    Mesaj(QStringLiteral("Afisare Poza"),
          QStringLiteral("Fisierul ") + PictureFileName(path) +
              QStringLiteral(" nu este o poza si nu va fi deschis."),
          BtnOk, MsgError);
}

BuildingPicturePanel::BuildingPicturePanel(RegisterHost &window, AppContext &ctx, QWidget *parent)
    : PictureButtons(parent), m_window(window), m_ctx(ctx)
{
    m_viewer = new PictureViewer(this);
    connect(StergePozaB, &QPushButton::clicked, this, &BuildingPicturePanel::StergeClick);
    connect(AlegePozaB, &QPushButton::clicked, this, &BuildingPicturePanel::AlegeClick);
    connect(ArataPozaB, &QPushButton::clicked, this, &BuildingPicturePanel::ArataClick);
    showNothing();
}

void BuildingPicturePanel::setHousehold(qint64 idid, int year)
{
    m_idid = idid;
    m_year = year;
    // The key and year are stored even when negative, so the click handlers see there is no
    // household and return.
    if (idid < 0) {
        showNothing();
        return;
    }
    try {
        showPath(BuildingPicture(m_ctx, idid, year));
    } catch (const SqlError &e) {
        // On a database error the label is cleared, the buttons are disabled and the register
        // window reports the failure.
        showNothing();
        m_window.failed(QStringLiteral("Poza"), e);
    }
}

void BuildingPicturePanel::applyRights(bool readOnly)
{
    m_readOnly = readOnly;
    // Choose and delete are hidden rather than disabled; their handlers check m_readOnly as well.
    StergePozaB->setVisible(!readOnly);
    AlegePozaB->setVisible(!readOnly);
}

void BuildingPicturePanel::AlegeClick()
{
    if (m_idid < 0 || m_readOnly)
        return;
    QString file;
    // The file dialog starts at the path currently shown.
    if (!ChooseOpenFile(QStringLiteral("Alegeti o poza"), PozaL->text(), QString(), file))
        return;
    m_window.BeginBusy(2);
    try {
        SetBuildingPicture(m_ctx, m_idid, m_year, file);
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Alegere poza"), e);
        return;
    }
    m_window.EndBusy();
    // The label changes only after the path was stored, so a failed write leaves the old path
    // shown.
    showPath(file);
}

void BuildingPicturePanel::StergeClick()
{
    if (m_idid < 0 || m_readOnly)
        return;
    // The question defaults to No, so a stray Enter keeps the picture.
    if (Mesaj(QStringLiteral("Stergere poza"), QStringLiteral("Doriti sa stergeti poza atasata?"),
              BtnYesNoDefaultNo, MsgConfirmation) != ResYes)
        return;
    try {
        ClearBuildingPicture(m_ctx, m_idid, m_year);
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Stergere poza"), e);
        return;
    }
    showPath(QString());
}

void BuildingPicturePanel::ArataClick()
{
    const QString path = PozaL->text().trimmed();
    // A path that is found but refused by the viewer is also reported as not a picture. A missing
    // file or folder, or no path at all, falls through to the same "no file" message.
    switch (LookUpPicture(path)) {
    case PictureLookup::Show:
        if (!m_viewer->showPicture(path))
            TellNotAPicture(path);
        return;
    case PictureLookup::NotAPicture:
        TellNotAPicture(path);
        return;
    case PictureLookup::FileMissing:
    case PictureLookup::FolderMissing:
    case PictureLookup::NoPath:
        break;
    }
    Mesaj(QStringLiteral("Arata Poza"), QStringLiteral("Nu exista fisierul cu poza!"), BtnOk, MsgError);
}
