/*
 * Packs files into the backup archive format and unpacks them again. CompressFiles writes a count,
 * then for each file a length-prefixed code page 1250 name, the plain size and one zlib stream.
 * ArchiveEntries and DecompressFiles walk the same layout header by header, and readHeader checks
 * each header against EntryRefusal. DecompressFiles inflates every entry under a temporary name
 * and renames the files only after all of them succeeded. WriteArchive stages a database copy and
 * the data folder's files in a temporary folder, drives the progress bar through both phases and
 * hands the staged paths to CompressFiles.
 */
#include "exchange/archive.h"

#include "context/appcontext.h"
#include "db/database.h"
#include "exchange/archivecheck.h"
#include "exchange/dbcopy.h"
#include "exchange/servermove.h"
#include "exchange/tablecopy.h"
#include "feedback/progress.h"
#include "text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <unistd.h>
#include <zlib.h>

namespace {

// Files larger than this, 4 GiB minus one byte, are refused by CompressFiles before any of their
// bytes are written.
constexpr qint64 MaxEntrySize = qint64(4) * 1024 * 1024 * 1024 - 1;

// Lets every caller pass a null error pointer; the text is then dropped.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Writes the value as 4 little-endian bytes whatever the host's byte order; false on a short
// write.
bool writeInt(QIODevice &out, qint32 value)
{
    const qint32 le = qToLittleEndian(value);
    return out.write(reinterpret_cast<const char *>(&le), 4) == 4;
}

// Reads 4 little-endian bytes; false, with value left untouched, when fewer than 4 remain.
bool readInt(QIODevice &in, qint32 *value)
{
    qint32 le = 0;
    if (in.read(reinterpret_cast<char *>(&le), 4) != 4)
        return false;
    *value = qFromLittleEndian(le);
    return true;
}

// Packs the whole file as one zlib stream at level 1 (Fast) or 9 (Small), reading 64 KiB at a
// time.
bool deflateFile(QFile &in, QIODevice &out, ArchivePacking packing)
{
    z_stream zs{};
    if (deflateInit(&zs, packing == ArchivePacking::Fast ? Z_BEST_SPEED : Z_BEST_COMPRESSION) != Z_OK)
        return false;
    QByteArray outBuf(64 * 1024, Qt::Uninitialized);
    bool ok = true;
    int flush = Z_NO_FLUSH;
    do {
        QByteArray chunk = in.read(64 * 1024);
        // The chunk that reaches the end of the file is flagged Z_FINISH, so an empty file still
        // yields a complete, empty stream on the first pass.
        flush = in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef *>(chunk.data());
        zs.avail_in = uInt(chunk.size());
        // Drains deflate until it leaves room in the 64 KiB output buffer; a full buffer means
        // more output may be pending.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            zs.avail_out = uInt(outBuf.size());
            if (deflate(&zs, flush) == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            const qint64 have = outBuf.size() - zs.avail_out;
            if (out.write(outBuf.constData(), have) != have)
                ok = false;
        } while (ok && zs.avail_out == 0);
    } while (ok && flush != Z_FINISH);
    deflateEnd(&zs);
    return ok;
}

// Inflates exactly one zlib stream from in, writing to out (when given), and leaves in positioned
// right after the stream's trailer.
bool inflateEntry(QIODevice &in, QIODevice *out, qint64 expected)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    QByteArray outBuf(256 * 1024, Qt::Uninitialized);
    qint64 produced = 0;
    int rc = Z_OK;
    bool ok = true;
    // Reads up to 256 KiB per pass, and a chunk may run past this stream into the next header.
    // Example: a chunk read at position 1000 whose stream ends with 100 bytes unused moves the
    // position back to 1000 + 262144 - 100.
    while (ok && rc != Z_STREAM_END) {
        const qint64 start = in.pos();
        QByteArray chunk = in.read(256 * 1024);
        if (chunk.isEmpty()) {
            ok = false; // truncated
            break;
        }
        zs.next_in = reinterpret_cast<Bytef *>(chunk.data());
        zs.avail_in = uInt(chunk.size());
        // Keep inflating while input remains or the output buffer came back full (pending output).
        do {
            zs.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            zs.avail_out = uInt(outBuf.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress this round and is not a failure; any other code
            // ends the entry.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            const qint64 have = outBuf.size() - zs.avail_out;
            produced += have;
            // Stops as soon as the output passes the size from the header, so a stream that
            // inflates to more than it promised never writes beyond that size.
            if (produced > expected || (out && out->write(outBuf.constData(), have) != have))
                ok = false;
        } while (ok && rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
        // Give back what belongs to the next entry.
        if (ok && rc == Z_STREAM_END)
            in.seek(start + chunk.size() - zs.avail_in);
    }
    inflateEnd(&zs);
    // Success needs both the stream's end and exactly the promised number of bytes, so a stream
    // that ends short fails as well.
    return ok && produced == expected;
}

// One entry's header as read from the archive, with the name already decoded.
struct EntryHeader
{
    QString name;
    qint32 size = 0;
};

// Reads a name length in 1..255, the name bytes and a non-negative plain size, then applies
// EntryRefusal; on failure error holds the first reason found.
bool readHeader(QIODevice &in, EntryHeader *h, QString *error)
{
    qint32 len = 0;
    if (!readInt(in, &len) || len <= 0 || len > 255) {
        setError(error, QStringLiteral("Salvarea este deteriorata sau nu este o salvare BZ 2010."));
        return false;
    }
    const QByteArray name = in.read(len);
    if (name.size() != len || !readInt(in, &h->size) || h->size < 0) {
        setError(error, QStringLiteral("Salvarea este incompleta."));
        return false;
    }
    h->name = Cp1250::decode(name); // the older program wrote its names in code page 1250
    const QString refusal = EntryRefusal(h->name, h->size);
    if (!refusal.isEmpty()) {
        setError(error, refusal);
        return false;
    }
    return true;
}

} // namespace

// Refuses empty, '.' and '..', any name with a slash, backslash, colon or control character, and
// any name containing '..' anywhere, so 'a..b' is refused too.
bool IsPlainEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 32)
            return false;
    return true;
}

// QSaveFile writes to a temporary file and commit puts it in place in one step, so on any failure
// cancelWriting leaves an existing archive as it was.
bool CompressFiles(const QStringList &files, const QString &target, QString *error, ArchivePacking packing)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("Nu pot scrie ") + target);
        return false;
    }
    // The count comes from the list up front; every failure below cancels the whole file, so a
    // committed archive always holds that many entries.
    bool ok = writeInt(out, qint32(files.size()));
    for (const QString &path : files) {
        QFile in(path);
        const QByteArray name = Cp1250::encode(QFileInfo(path).fileName());
        // A file that cannot be opened or exceeds MaxEntrySize stops the archive with a read error
        // naming that file.
        if (!in.open(QIODevice::ReadOnly) || in.size() > MaxEntrySize) {
            setError(error, QStringLiteral("Nu pot citi ") + path);
            ok = false;
            break;
        }
        // One entry: name length, name, the plain size as it is now, then the deflated contents.
        ok = ok && writeInt(out, qint32(name.size())) && out.write(name) == name.size() &&
             writeInt(out, qint32(in.size())) && deflateFile(in, out, packing);
        // One progress step per packed file, matching the maximum WriteArchive sets before
        // calling.
        StepProgress();
        if (!ok) {
            setError(error, QStringLiteral("Nu pot scrie ") + target);
            break;
        }
    }
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        setError(error, QStringLiteral("Nu pot scrie ") + target);
        return false;
    }
    return true;
}

// Walks every header and inflates each stream without output, both to check that it is whole and
// to reach the next header. Names are returned only if all entries pass.
QStringList ArchiveEntries(const QString &archive, QString *error)
{
    QFile in(archive);
    qint32 count = 0;
    // A negative count, or one above 10000, marks a foreign or damaged file before any entry is
    // read.
    if (!in.open(QIODevice::ReadOnly) || !readInt(in, &count) || count < 0 || count > 10000) {
        setError(error, QStringLiteral("Salvarea ") + archive + QStringLiteral(" nu poate fi citita."));
        return {};
    }
    QStringList names;
    for (qint32 i = 0; i < count; ++i) {
        EntryHeader h;
        if (!readHeader(in, &h, error) || !inflateEntry(in, nullptr, h.size)) {
            // Keeps readHeader's more precise message; only a failure inside a stream gets the
            // generic one.
            if (error && error->isEmpty())
                *error = QStringLiteral("Salvarea este incompleta.");
            return {};
        }
        names << h.name;
    }
    return names;
}

bool DecompressFiles(const QString &archive, const QString &folder, QString *error)
{
    QFile in(archive);
    qint32 count = 0;
    if (!in.open(QIODevice::ReadOnly) || !readInt(in, &count) || count < 0 || count > 10000) {
        setError(error, QStringLiteral("Salvarea ") + archive + QStringLiteral(" nu poate fi citita."));
        return false;
    }
    // Remembered so that a failure removes only a folder this call created; rmdir also leaves the
    // folder when other files remain in it.
    const bool madeFolder = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("Nu pot scrie in ") + folder);
        return false;
    }
    // One pass over the archive: each entry is inflated beside its place under a name of its
    // own, and only once every entry came whole do they take their names, so that a damaged
    // archive leaves nothing in the folder. The register's database is not put on the disk
    // here: every caller reads it into a database of its own, which is.
    QStringList unpacked, targets;
    // Removes every file still under its temporary name. An empty text keeps a message readHeader
    // already set and fills an empty one with the generic text; a non-empty text replaces any
    // earlier message.
    const auto fail = [&](const QString &text) {
        for (const QString &file : unpacked)
            QFile::remove(file);
        if (madeFolder)
            QDir().rmdir(folder);
        if (error && (error->isEmpty() || !text.isEmpty()))
            setError(error, text.isEmpty() ? QStringLiteral("Salvarea este incompleta.") : text);
        return false;
    };
    for (qint32 i = 0; i < count; ++i) {
        EntryHeader h;
        if (!readHeader(in, &h, error))
            return fail({});
        const QString target = QDir(folder).filePath(h.name);
        // Temporary names are numbered by position, for example .dezarhivez-0 and .dezarhivez-1,
        // so no two entries share one.
        QFile out(QDir(folder).filePath(QStringLiteral(".dezarhivez-%1").arg(i)));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("Nu pot scrie ") + target);
        unpacked << out.fileName();
        targets << target;
        // Both checks run before either is reported, so a disk error is reported as such even when
        // the stream was also short.
        const bool whole = inflateEntry(in, &out, h.size);
        const bool written =
            out.error() == QFileDevice::NoError && out.flush() &&
            (h.name.startsWith(QString::fromLatin1(Database::FileName), Qt::CaseInsensitive) ||
             ::fsync(out.handle()) == 0);
        out.close();
        if (!written)
            return fail(QStringLiteral("Nu pot scrie ") + target);
        if (!whole)
            return fail(QStringLiteral("Salvarea este incompleta."));
    }
    // Renaming starts only after every entry was inflated, checked and closed.
    for (int i = 0; i < unpacked.size(); ++i) {
        // A symbolic link of that name is replaced itself, never what it points to: rename
        // replaces the name.
        if (::rename(QFile::encodeName(unpacked.at(i)).constData(),
                     QFile::encodeName(targets.at(i)).constData()) != 0)
            return fail(QStringLiteral("Nu pot scrie ") + targets.at(i));
        // Cleared so that the cleanup after a later failed rename no longer tries this entry's
        // temporary name.
        unpacked[i].clear();
    }
    return true;
}

// Fills the staging folder first, then compresses it; QTemporaryDir removes the staged copies when
// it goes out of scope, on every return.
bool WriteArchive(AppContext &ctx, const QString &target, QString *error, ArchivePacking packing)
{
    const QString stagingRoot = ctx.folders.tempFolder();
    QDir().mkpath(stagingRoot);
    // QTemporaryDir replaces the trailing XXXXXX with a unique suffix inside the program's
    // temporary folder.
    QTemporaryDir staging(QDir(stagingRoot).filePath(QStringLiteral("GMTXXXXXX")));
    if (!staging.isValid()) {
        setError(error, QStringLiteral("Nu pot scrie pe harddisk!!"));
        return false;
    }
    const QDir data(ctx.folders.DataFolder);
    const QDir stage(staging.path());
    const QFileInfoList entries = data.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    // Hides the progress window on every return, including the early failures.
    struct Hide
    {
        ~Hide() { HideProgress(); }
    } hide;
    SetProgressText(QStringLiteral("Pregatesc datele..."));
    // One step for the database copy plus one per data folder file, skipped files included, since
    // StepProgress runs before the skip test.
    SetProgressMaximum(int(entries.size()) + 1);
    ShowProgress();
    QStringList files;
    // A consistent copy of the live database, never the file itself; a server's tables become
    // the same SQLite database, so that the backup restores anywhere.
    const bool onServer = ctx.db.engine() == Database::Engine::PostgreSQL;
    const QString dbCopy = stage.filePath(QString::fromLatin1(Database::FileName));
    // The server's tables are exported into the staging folder and a local database is copied to
    // dbCopy; dbCopy is added to the list in both cases.
    if (onServer) {
        try {
            ExportDatabaseInto(ctx.db, stage.path());
        } catch (const SqlError &e) {
            setError(error, e.message());
            return false;
        }
    } else if (!CopyDatabaseTo(ctx.db, dbCopy, error)) {
        return false;
    }
    files << dbCopy;
    StepProgress();
    for (const QFileInfo &fi : entries) {
        StepProgress();
        const QString name = fi.fileName();
        // Leaves out empty files and any name beginning with the database's file name, since the
        // database is packed from the copy above.
        if (fi.size() == 0 || name.startsWith(QLatin1String(Database::FileName), Qt::CaseInsensitive))
            continue;
        const QString copy = stage.filePath(name);
        if (!QFile::copy(fi.absoluteFilePath(), copy)) {
            setError(error, QStringLiteral("Nu pot citi ") + fi.absoluteFilePath());
            return false;
        }
        files << copy;
    }
    const QString settingsCopy = stage.filePath(QString::fromLatin1(Settings::DataFileName));
    if (onServer) {
        if (!PlainFolderSettings(ctx, settingsCopy)) {
            setError(error, QStringLiteral("Nu pot scrie in ") + settingsCopy);
            return false;
        }
        // Avoids a second entry of the same name when the data folder already supplied a settings
        // file that was copied to that path.
        if (!files.contains(settingsCopy))
            files << settingsCopy;
    }
    SetProgressText(QStringLiteral("Salvez datele..."));
    // The second phase restarts the bar with one step per file for CompressFiles.
    SetProgressMaximum(int(files.size()));
    ShowProgress();
    return CompressFiles(files, target, error, packing);
}
