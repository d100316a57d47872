// Writes the workbook templates the program carries, from their descriptions in this folder:
//   brazda_templategen <output folder>
// Each template becomes <output folder>/<resource type>/<resource name>.xlsx. The files are the
// same at every build (a fixed time stamp), so that they change only when a description does.
#include "documents/workbookerror.h"
#include "reports/templategen/templatebooks.h"

#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::vector<TemplateBook> books = ListBooks();
    books.push_back(TotalsBook());
    books.push_back(EmptyModelBook());
    const QDir out(QString::fromLocal8Bit(argv[1]));
    constexpr std::time_t Stamp = 1262304000; // 1 January 2010
    try {
        for (const TemplateBook &b : books) {
            out.mkpath(QString::fromStdString(b.type));
            const QString path = out.filePath(QString::fromStdString(b.type + "/" + b.name + ".xlsx"));
            WritePackage(path, BuildWorkbook(b.sheets, b.title), 9, Stamp);
        }
    } catch (const WorkbookError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
