/*
 * Builds the offer window in code: two bold version labels, a read-only list of changes, and two
 * buttons wired to accept and reject. prepare only fills the widgets. Offer fills them, centres
 * the window on the primary screen and runs it modally, so the caller's answer is the dialog's
 * result.
 */
#include "upgrade/ui/download.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TDownload::TDownload(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDownload"));
    setWindowTitle(QStringLiteral("Brazda 2010"));
    // The window stays above other windows. The context help button is removed from the title bar.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(460, 360);
    auto *layout = new QVBoxLayout(this);
    auto *versions = new QGridLayout;
    QFont bold = font();
    bold.setBold(true);
    versions->addWidget(new QLabel(QStringLiteral("Versiunea dumneavoastra :"), this), 0, 0);
    VerOld = new QLabel(this);
    VerOld->setObjectName(QStringLiteral("VerOld"));
    VerOld->setFont(bold);
    versions->addWidget(VerOld, 0, 1);
    versions->addWidget(new QLabel(QStringLiteral("A aparut versiunea"), this), 1, 0);
    VerNou = new QLabel(this);
    VerNou->setObjectName(QStringLiteral("VerNou"));
    VerNou->setFont(bold);
    versions->addWidget(VerNou, 1, 1);
    versions->setColumnStretch(2, 1);
    layout->addLayout(versions);
    layout->addWidget(new QLabel(QStringLiteral("Modificari aduse programului:"), this));
    ModiList = new QPlainTextEdit(this);
    ModiList->setObjectName(QStringLiteral("ModiList"));
    ModiList->setReadOnly(true);
    layout->addWidget(ModiList, 1);
    auto *row = new QHBoxLayout;
    MemoBut = new QPushButton(QStringLiteral("&Actualizeaza programul"), this);
    MemoBut->setObjectName(QStringLiteral("MemoBut"));
    CloseBut = new QPushButton(QStringLiteral("&Nu ma intereseaza"), this);
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    row->addStretch(1);
    row->addWidget(MemoBut);
    row->addWidget(CloseBut);
    layout->addLayout(row);
    // MemoBut is the default button, so Enter accepts the offer. QDialog maps Escape to reject.
    MemoBut->setDefault(true);
    connect(MemoBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
}

void TDownload::prepare(const QString &installed, const QString &newest, const QStringList &notes)
{
    VerOld->setText(installed);
    VerNou->setText(newest);
    // Each note takes its own line. An empty list leaves the box empty.
    ModiList->setPlainText(notes.join(QLatin1Char('\n')));
}

bool TDownload::Offer(const QString &installed, const QString &newest, const QStringList &notes)
{
    prepare(installed, newest, notes);
    // availableGeometry leaves out taskbars. Subtracting the centre of rect() puts the middle of
    // the window, not its corner, on the screen's centre. With no primary screen, the position is
    // left as it was.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    MemoBut->setFocus();
    // Every way of closing the window except MemoBut returns false, including CloseBut, Escape and
    // the title bar.
    return exec() == QDialog::Accepted;
}
