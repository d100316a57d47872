#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Documents and pictures the program carries inside itself and writes out on request.

// The program's icon, drawn at the given size.
QImage AppIcon(int size);

// Turns a Markdown resource into a PDF file; false when the resource is missing or the file
// cannot be written.
bool WriteMarkdownPdf(const QString &resource, const QString &path);

// The legislation documents behind the utilities menu: the acts as the menu names them, in
// order; the document of act i (from 1) is "Pop<i>.pdf".
const QStringList &LegislationActs();
QString LegislationFile(int index); // "Pop1.pdf" ... for index 1..7
bool ExtractLegislation(const QString &programFolder);
bool ExtractManual(const QString &programFolder);

class AppContext;
// "Model Opis": writes the report templates that are missing and opens the data folder's
// "ModelOpis.xlsx" for the clerk to change; a file that cannot be opened is told with its path.
bool EditModelOpis(AppContext &ctx);
