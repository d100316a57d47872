#pragma once

#include <QImage>
#include <QString>

// Documents and pictures the program carries inside itself and writes out on request.

// The program's icon, drawn at the given size.
QImage AppIcon(int size);

// Turns a Markdown resource into a PDF file; false when the resource is missing or the file
// cannot be written.
bool WriteMarkdownPdf(const QString &resource, const QString &path);

// The legislation documents behind the utilities menu: "Pop1" to "Pop7".
constexpr int LegislationCount = 7;
QString LegislationFile(int index); // "Pop1.pdf" ... for index 1..7
bool ExtractLegislation(const QString &programFolder);
bool ExtractManual(const QString &programFolder);
