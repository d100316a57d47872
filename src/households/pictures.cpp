/*
 * Handles the stored paths of parcel pictures (Cap2b.FISIER) and chapter 11 pictures
 * (Cap11.FISIER) purely as text. It splits paths at either kind of separator, checks what a path
 * points at on disk, and rewrites the paths that lie under a moved folder. Each writing function
 * runs in one transaction and writes its history entry before its updates.
 */
#include "households/pictures.h"

#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "history/changelog.h"
#include "households/householdrows.h"
#include "households/members.h"
#include "households/parcels.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSqlQuery>

namespace {

// Gives -1 when the path has no separator of either kind.
int lastSeparator(const QString &path)
{
    return int(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// A folder without the separators at its end ("C:\Poze\" and "C:\Poze" are one folder).
QString bareFolder(const QString &folder)
{
    QString f = folder.trimmed();
    // Stops at one character, so "/" stays a folder instead of becoming empty.
    while (f.size() > 1 && isSeparator(f.back()))
        f.chop(1);
    return f;
}

// Creates the household's Cap11 row for the year only when it is missing, so the UPDATE that
// follows has a row to write to.
void ensureCap11(Database &db, qint64 idid, int year)
{
    db.exec(QStringLiteral("INSERT INTO Cap11 (IDID, ANUL) SELECT ?, ? WHERE NOT EXISTS "
                           "(SELECT 1 FROM Cap11 WHERE IDID = ? AND ANUL = ?)"),
            {idid, year, idid, year});
}

} // namespace

int PicturePathWidth()
{
    return FindTable(QStringLiteral("Cap2b"))->column(QStringLiteral("FISIER"))->width;
}

QString PictureFolder(const QString &path)
{
    const QString p = path.trimmed();
    const int at = lastSeparator(p);
    // For example, "C:\Poze\a.jpg" gives "C:\Poze". In "/a.jpg" the separator is at 0, so "/" is
    // kept. A bare file name gives an empty folder.
    return at < 0 ? QString() : p.left(at == 0 ? 1 : at);
}

QString PictureFileName(const QString &path)
{
    const QString p = path.trimmed();
    // With no separator lastSeparator gives -1, so the whole path is the file name.
    return p.mid(lastSeparator(p) + 1);
}

bool IsPictureFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QImageReader reader(path);
    // The format is read from the file's content, so the extension decides nothing.
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

PictureLookup LookUpPicture(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        return PictureLookup::NoPath;
    const QFileInfo info(p);
    // An existing path that is not a readable picture, a folder included, is reported as
    // NotAPicture.
    if (info.exists())
        return IsPictureFile(p) ? PictureLookup::Show : PictureLookup::NotAPicture;
    const QString folder = PictureFolder(p);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? PictureLookup::FileMissing
                                                          : PictureLookup::FolderMissing;
}

QString RelinkedPath(const QString &stored, const QString &oldFolder, const QString &newFolder)
{
    const QString path = stored.trimmed();
    const QString from = bareFolder(oldFolder);
    // The path must be longer than the folder plus one separator. This also keeps path.at below
    // within range.
    if (from.isEmpty() || path.size() <= from.size() + 1)
        return {};
    // The old folder and then a separator: "C:\Poze2\a.jpg" is not in "C:\Poze".
    if (!path.startsWith(from, Qt::CaseInsensitive) || !isSeparator(path.at(from.size())))
        return {};
    QString rest = path.mid(from.size() + 1);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For example, "C:\Poze\sub\a.jpg" moved from "C:\Poze\" to "D:\Foto" becomes
    // "D:\Foto/sub/a.jpg".
    return bareFolder(newFolder) + QLatin1Char('/') + rest;
}

RelinkResult RelinkPictures(AppContext &ctx, const QString &oldFolder, const QString &newFolder)
{
    struct Note
    {
        qint64 idid;
        int rand;
        int year;
        QString path;
    };
    RelinkResult result;
    Transaction tx(ctx.db);
    QList<Note> notes;
    // Only non-empty paths are read; RelinkedPath then drops the ones outside the old folder.
    QSqlQuery q = ctx.db.query(QStringLiteral("SELECT IDID, RAND, ANUL, FISIER FROM Cap2b WHERE FISIER <> ?"),
                               {QStringLiteral("")});
    while (q.next()) {
        const QString path = RelinkedPath(q.value(3).toString(), oldFolder, newFolder);
        if (path.isEmpty())
            continue;
        // A new path longer than the column is counted and its row is left unchanged.
        if (path.size() > PicturePathWidth()) {
            ++result.tooLong;
            continue;
        }
        notes << Note{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), path};
    }
    // The updates wait until this read is finished, which is why the new paths are first gathered
    // in notes.
    q.finish();
    WriteLog(ctx, QStringLiteral("Modificare Director Poze ") + bareFolder(oldFolder) +
                      QStringLiteral(" -> ") + bareFolder(newFolder));
    for (const Note &n : notes)
        result.changed += ctx.db.exec(
            QStringLiteral("UPDATE Cap2b SET FISIER = ? WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
            {n.path, n.idid, n.rand, n.year});
    tx.commit();
    return result;
}

QString BuildingPicture(AppContext &ctx, qint64 idid, int year)
{
    return ctx.db.scalar(QStringLiteral("SELECT FISIER FROM Cap11 WHERE IDID = ? AND ANUL = ?"), {idid, year})
        .toString()
        .trimmed();
}

void SetBuildingPicture(AppContext &ctx, qint64 idid, int year, const QString &path)
{
    // Checked before the transaction starts, so an overlong path writes nothing, not even the
    // history entry.
    if (path.size() > PicturePathWidth())
        throw SqlError(QStringLiteral("Calea pozei are peste 240 de caractere si nu poate fi memorata."));
    Transaction tx(ctx.db);
    RequireHousehold(ctx.db, idid);
    WriteLog(ctx, QStringLiteral("Alegere Poza Parcela Cap.11 ") + ParcelPlaceText(PlaceOf(ctx.db, idid)));
    ensureCap11(ctx.db, idid, year);
    ctx.db.exec(QStringLiteral("UPDATE Cap11 SET FISIER = ? WHERE IDID = ? AND ANUL = ?"),
                {path, idid, year});
    tx.commit();
}

void ClearBuildingPicture(AppContext &ctx, qint64 idid, int year)
{
    Transaction tx(ctx.db);
    RequireHousehold(ctx.db, idid);
    WriteLog(ctx, QStringLiteral("Stergere Poza Cap.11 ") + ParcelPlaceText(PlaceOf(ctx.db, idid)));
    // No row is created here, so a year without a Cap11 row stays without one.
    ctx.db.exec(QStringLiteral("UPDATE Cap11 SET FISIER = ? WHERE IDID = ? AND ANUL = ?"),
                {QStringLiteral(""), idid, year});
    tx.commit();
}
