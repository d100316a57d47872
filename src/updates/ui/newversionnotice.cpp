/*
 * Builds the notice dialog once in its constructor and shows it on request. Both buttons close the
 * dialog with accept; the download button first hands the server address to the desktop's URL
 * handler. ShowNewVersionNotice keeps m_shown, so later calls on the same object do nothing.
 */
#include "updates/ui/newversionnotice.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TBrazdaNoua::TBrazdaNoua(const QString &server, QWidget *parent) : QDialog(parent), m_server(server)
{
    setObjectName(QStringLiteral("TBrazdaNoua"));
    setWindowTitle(QStringLiteral("Brazda 2015-2019"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Atentie!"), this);
    QFont big = title->font();
    big.setBold(true);
    // The heading is bold at 1.6 times the label's default size, in dark red.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(title);
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("Mesaj"));
    text->setWordWrap(true);
    text->setText(QStringLiteral(
        "<p>A aparut programul nou <b>Brazda 2015-2019</b> pentru registrul agricol al anilor 2015 - "
        "2019.</p>"
        "<p>Programul nou preia datele acestui program din anul 2014, cu posibilitatea de a reordona "
        "pozitiile dupa strada si numar sau de a pastra ordinea din 2014.</p>"
        "<p>Pentru instalare:<br>1. Descarcati kitul de instalare;<br>2. Inchideti toate programele;"
        "<br>3. Porniti kitul de instalare.</p>"
        "<p align=\"center\"><b>Va multumim!</b></p>"));
    // The minimum width keeps the wrapped paragraphs from being squeezed narrow.
    text->setMinimumWidth(440);
    layout->addWidget(text);
    auto *row = new QHBoxLayout;
    DownloadBut = new QPushButton(QStringLiteral("Descarca kitul de instalare"), this);
    DownloadBut->setObjectName(QStringLiteral("DownloadBut"));
    CloseBut = new QPushButton(QStringLiteral("Inchide fereastra"), this);
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    // Close is the default button, so Enter dismisses the notice without opening the browser.
    CloseBut->setDefault(true);
    row->addStretch(1);
    row->addWidget(DownloadBut);
    row->addWidget(CloseBut);
    layout->addLayout(row);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::accept);
    // The result of openUrl is not looked at; the dialog is accepted in either case.
    connect(DownloadBut, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl(m_server));
        accept();
    });
}

void TBrazdaNoua::ShowNewVersionNotice(bool successorInstalled)
{
    // The flag is set before exec, so it holds from the moment the dialog opens, however the
    // dialog is later closed.
    if (successorInstalled || m_shown)
        return;
    m_shown = true;
    exec();
}
