#pragma once

// A small commune for the list reports, and the workbooks they write read back through
// LibreOffice.
//
//   key  locality  type vol poz  ROL   name                 address              cancelled
//   H1   Deal      1    1   1    "12"  POPESCU I. ION       Str. Lunga 3
//   H2   Deal      1    1   2    "9"   ANTON M. MARIA       Str. Lunga 5
//   H3   Deal      1    1   3    "A7"  BRAD V. VASILE       Str. Scurta 1
//   H4   Vale      1    1   1    "3"   CONSTANTIN P. PAUL   Str. Morii 2
//   H5   Deal      3    2   1    "40"  SC AGRO SRL          Str. Garii 10 (type 3)
//   H6   Deal      1    1   4    "1"   ZAHARIA Z. ZENO      Str. Lunga 9         DA
#include "chapters/catalogue.h"
#include "chapters/chapterdata.h"
#include "chapters/chapterstore.h"
#include "documents/templates.h"
#include "documents/workbook.h"
#include "households/householdfixture.h"
#include "support/csv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

struct ListCommune
{
    qint64 h1 = 0, h2 = 0, h3 = 0, h4 = 0, h5 = 0, h6 = 0;
};

inline void SetIdentity(AppContext &ctx, qint64 idid, const QString &rol, const QString &name,
                        const QString &street, const QString &nr, const QString &code, int type = 1,
                        const QString &anulat = "NU")
{
    const QString s = type >= 3 ? QString::number(type) : QStringLiteral("1");
    const QString nameColumn = type == 3 ? "NUME3" : type == 4 ? "NUME4" : "NUME1";
    const QString codeColumn = type >= 3 ? "CUIR" : "CNP1";
    ctx.db.exec(
        QStringLiteral("UPDATE Identificare SET ROL = ?, %1 = ?, STRADA%2 = ?, NR%2 = ?, %3 = ?, ANULAT = ? "
                       "WHERE IDID = ?")
            .arg(nameColumn, s, codeColumn),
        {rol, name, street, nr, code, anulat, idid});
}

// A member of chapter 1 for the year, in place of the row a new household starts with.
inline void AddPerson(AppContext &ctx, qint64 idid, int year, int rand, const QString &nume,
                      const QString &init, const QString &prenume, const QString &sex, const QString &datan,
                      bool deceased = false)
{
    ctx.db.exec("DELETE FROM Cap1 WHERE IDID = ? AND ANUL = ? AND RAND = ?", {idid, year, rand});
    ctx.db.exec(
        "INSERT INTO Cap1 (IDID, ANUL, RAND, DECEDAT, NUME, INIT, PRENUME, CNP, CODSEX, COD, DENUM, DATAN) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {idid, year, rand, deceased ? "DA" : "NU", nume, init, prenume,
         QStringLiteral("%1%2").arg(sex).arg(idid * 100 + rand, 12, 10, QLatin1Char('0')), sex,
         rand == 1 ? "1" : "3", rand == 1 ? "cap de gospodarie" : "fiu/fiica", datan});
}

// Sets chapter values of the year: (family, row, stored value) of one chapter.
inline void SetChapter(AppContext &ctx, qint64 idid, int year, const QString &chapter,
                       const QList<std::tuple<QString, int, qint64>> &values)
{
    const Chapter *c = ChapterCatalogue::instance().chapter(chapter);
    ChapterData d(*c);
    for (const auto &[family, row, value] : values)
        d.setValue(family, row, value);
    StoreChapter(ctx.db, d, idid, year);
}

inline ListCommune MakeListCommune(AppContext &ctx)
{
    ListCommune c;
    QList<qint64> ids;
    MakeVolume(ctx, Vol("Deal", 1, 1), {1, 2, 3, 4}, &ids);
    MakeVolume(ctx, Vol("Vale", 1, 1), {1}, &ids);
    MakeVolume(ctx, Vol("Deal", 3, 2), {1}, &ids);
    c.h1 = ids[0];
    c.h2 = ids[1];
    c.h3 = ids[2];
    c.h6 = ids[3];
    c.h4 = ids[4];
    c.h5 = ids[5];
    SetIdentity(ctx, c.h1, "12", "POPESCU I. ION", "Lunga", "3", "1700101000011");
    SetIdentity(ctx, c.h2, "9", "ANTON M. MARIA", "Lunga", "5", "2750202000022");
    SetIdentity(ctx, c.h3, "A7", "BRAD V. VASILE", "Scurta", "1", "1800303000033");
    SetIdentity(ctx, c.h4, "3", "CONSTANTIN P. PAUL", "Morii", "2", "1650404000044");
    SetIdentity(ctx, c.h5, "40", "SC AGRO SRL", "Garii", "10", "RO123456", 3);
    SetIdentity(ctx, c.h6, "1", "ZAHARIA Z. ZENO", "Lunga", "9", "1550505000055", 1, "DA");
    return c;
}

// The sheets of a workbook as LibreOffice reads them (sheet name -> rows); an empty map when
// LibreOffice is missing or fails (the reason in *why).
inline QHash<QString, Csv> SheetsThroughLibreOffice(const QString &workbook, const QStringList &sheetNames,
                                                    const QString &workFolder, QString *why)
{
    QHash<QString, Csv> sheets;
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        *why = "LibreOffice (soffice) is not installed";
        return sheets;
    }
    const QString out = QDir(workFolder).filePath("csv");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice,
            {"-env:UserInstallation=" + QUrl::fromLocalFile(QDir(workFolder).filePath("profile")).toString(),
             "--headless", "--norestore", "--convert-to",
             "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1", "--outdir", out,
             workbook});
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        *why = QString::fromUtf8(p.readAll());
        return sheets;
    }
    const QString base = QFileInfo(workbook).completeBaseName();
    for (const QString &name : sheetNames) {
        QFile f(QDir(out).filePath(base + "-" + name + ".csv"));
        if (f.open(QIODevice::ReadOnly))
            sheets.insert(name, parseCsv(QString::fromUtf8(f.readAll())));
        else
            *why = "no CSV for sheet " + name;
    }
    return sheets;
}

// The rows of a sheet from row firstRow (counted from 1) on, each cut to `columns` cells, up to
// the first row whose cells are all empty.
inline QList<QStringList> RowsFrom(const Csv &sheet, int firstRow, int columns)
{
    QList<QStringList> rows;
    for (int r = firstRow - 1; r < sheet.size(); ++r) {
        QStringList cells = sheet.at(r).mid(0, columns);
        while (cells.size() < columns)
            cells << QString();
        bool empty = true;
        for (const QString &cell : cells)
            empty = empty && cell.trimmed().isEmpty();
        if (empty)
            break;
        rows << cells;
    }
    return rows;
}

// The row of a template that "#DBF" marks (the first row a fill writes), 0 when none.
inline int MarkedRow(Template t, const QString &workFolder)
{
    const QString path = QDir(workFolder).filePath("marked-" + TemplateFileName(t));
    if (!WriteTemplate(t, path))
        return 0;
    Workbook book;
    book.open(path);
    for (int r = 1; r <= book.lastRow(); ++r)
        for (int c = 1; c <= book.lastColumn(); ++c)
            if (book.cellText(r, c).trimmed().toUpper() == "#DBF")
                return r;
    return 0;
}
