/*
 * Writes out what the program carries inside itself: an icon painted in code, PDF documents
 * typeset from Markdown resources, and the report templates. ExtractTemplates is the entry point.
 * It writes the icon when it is missing, the legislation PDFs that are missing, and the manual
 * every time, then the certificate and workbook templates into the data folder. Legislation files
 * are named by LegislationFile from the act's position, so the order of the act list fixes which
 * resource becomes which file.
 */
#include "app/resourcefiles.h"

#include "app/startup.h"
#include "context/appcontext.h"
#include "documents/templates.h"
#include "files/documents.h"
#include "reports/certificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextDocument>

// Every coordinate is a fraction of size, so the picture is the same at any size. It draws a
// rounded sky square, a field clipped to that rounded shape, five furrow lines and a sun.
QImage AppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient sky(0, 0, 0, s);
    sky.setColorAt(0, QColor(0x7f, 0xb8, 0xe8));
    sky.setColorAt(1, QColor(0xd8, 0xec, 0xfa));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.15, s * 0.15);
    // Furrowed field: the plough's furrow ("brazda") in the program's name.
    QPainterPath field;
    field.moveTo(0, s * 0.55);
    field.cubicTo(s * 0.3, s * 0.45, s * 0.7, s * 0.5, s, s * 0.42);
    field.lineTo(s, s);
    field.lineTo(0, s);
    field.closeSubpath();
    // The clip is set before the field and furrows are drawn, which keeps them inside the rounded
    // corners.
    p.setClipPath(QPainterPath([&] {
        QPainterPath r;
        r.addRoundedRect(QRectF(0, 0, s, s), s * 0.15, s * 0.15);
        return r;
    }()));
    p.setBrush(QColor(0x5a, 0x8f, 0x29));
    p.drawPath(field);
    // The pen is at least 1 pixel wide; at size 48 it is 48/24 = 2.
    p.setPen(QPen(QColor(0x3b, 0x2a, 0x14), qMax<qreal>(1.0, s / 24)));
    // Each line runs from the centre to the bottom edge. With s = 48, the end for i = 0 is at 4.8
    // - 14.4 = -9.6, off the left edge and clipped, and the end for i = 4 is at 43.2 - 14.4 +
    // 15.36 = 44.16.
    for (int i = 0; i < 5; ++i) {
        const qreal x = s * (0.1 + i * 0.2);
        p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(x - s * 0.3 + i * s * 0.08, s));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0xc5, 0x18));
    p.drawEllipse(QPointF(s * 0.75, s * 0.24), s * 0.11, s * 0.11);
    return image;
}

// The resource is read as UTF-8. The output file is opened only after the resource has been read,
// so a missing resource creates no file.
bool WriteMarkdownPdf(const QString &resource, const QString &path)
{
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QTextDocument doc;
    doc.setMarkdown(QString::fromUtf8(source.readAll()));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QPdfWriter writer(&out);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setTitle(QFileInfo(path).completeBaseName());
    writer.setCreator(QStringLiteral("B.Z.2010 Complet"));
    QFont font = doc.defaultFont();
    // The font is set before print, because print lays the text out with the document's default
    // font.
    font.setPointSizeF(11);
    doc.setDefaultFont(font);
    doc.print(&writer); // lays the text out for the page and paginates it
    return out.error() == QFileDevice::NoError;
}

const QStringList &LegislationActs()
{
    static const QStringList acts = {
        "HG 175/2007",   "Ordinul 344/2007",   "Ordinul 431/2008",      "OG 28/2008 *Actualizata*",
        "Legea 98/2009", "HG 1632/29.12.2009", "Ordinul 153/06.07.2010"};
    return acts;
}

QString LegislationFile(int index)
{
    return QStringLiteral("Pop%1.pdf").arg(index);
}

bool ExtractLegislation(const QString &programFolder)
{
    bool ok = true;
    // Counting from 1 matches the resources pop1.md to pop7.md and the files Pop1.pdf to Pop7.pdf.
    // Existing files are kept. ok is combined after the write, so every act is attempted even
    // after a failure.
    for (int i = 1; i <= LegislationActs().size(); ++i) {
        const QString path = QDir(programFolder).filePath(LegislationFile(i));
        if (QFileInfo::exists(path))
            continue;
        ok = WriteMarkdownPdf(QStringLiteral(":/lege/pop%1.md").arg(i), path) && ok;
    }
    return ok;
}

bool ExtractManual(const QString &programFolder)
{
    const QString path = QDir(programFolder).filePath(QStringLiteral("Manual.pdf"));
    // If the file still exists after the removal, the removal failed; that is reported as success
    // and nothing is written.
    QFile::remove(path); // always rewritten; a file held open elsewhere stays as it is
    if (QFileInfo::exists(path))
        return true;
    return WriteMarkdownPdf(QStringLiteral(":/manual/manual.md"), path);
}

bool ExtractTemplates(AppContext &ctx)
{
    const QDir program(ctx.folders.ProgramFolder);
    const QString icon = program.filePath(QStringLiteral("ico1.ico"));
    if (!QFileInfo::exists(icon)) {
        QImageWriter writer(icon, "ico");
        // Drawn at 48 pixels, and only when no icon file exists.
        writer.write(AppIcon(48)); // a file that cannot be written is skipped
    }
    // The results of the legislation and manual extraction do not affect the return value.
    ExtractLegislation(ctx.folders.ProgramFolder);
    ExtractManual(ctx.folders.ProgramFolder);
    // The base certificate template, kept as the clerk changed it.
    const bool certificate = ExtractCertificateTemplate(ctx.folders.DataFolder);
    // The workbook templates of the reports, kept as the clerk changed them.
    return ::ExtractTemplates(ctx.folders.DataFolder) && certificate;
}

// The result is ShowDocument's answer for the path that ModelOpisForEditing gives.
bool EditModelOpis(AppContext &ctx)
{
    return ShowDocument(ModelOpisForEditing(ctx.folders.DataFolder));
}
