/*
 * Reads and writes the zip packages of .xlsx workbooks through libzip, turning library failures
 * into WorkbookError messages for the user. ReadPackage unpacks every file entry at once;
 * PackageReader keeps the file's bytes in memory, checks every entry when built and unpacks single
 * parts on demand from that copy; WritePackage builds a new archive from entries held by the
 * caller. Both readers use listEntries, which refuses oversized entries before unpacking, and
 * unpackEntry, which refuses entries whose data do not match their recorded size.
 */
#include "documents/zippackage.h"

#include "documents/workbookerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace {

// No workbook part is larger, nor all of them together: a file claiming more is refused before
// it is unpacked.
constexpr zip_uint64_t MaxEntrySize = zip_uint64_t(512) << 20;
// 512 MiB per entry and 1 GiB in all, counted from the uncompressed sizes the archive records.
constexpr zip_uint64_t MaxTotalSize = zip_uint64_t(1) << 30;

QString zipMessage(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString archiveMessage(zip_t *za)
{
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(za)));
}

// A detail of the library that says nothing ("No error") is left out.
WorkbookError damaged(const QString &path, const QString &detail)
{
    const QString d = detail.trimmed();
    if (d.isEmpty() || d.compare(QLatin1String("No error"), Qt::CaseInsensitive) == 0)
        return WorkbookError(
            QStringLiteral("Fisierul %1 este deteriorat sau nu este un registru de calcul (.xlsx).")
                .arg(QDir::toNativeSeparators(path)));
    return WorkbookError(
        QStringLiteral("Fisierul %1 este deteriorat: %2.").arg(QDir::toNativeSeparators(path), d));
}

struct EntryInfo
{
    zip_uint64_t index;
    std::string name;
    zip_uint64_t size;
};

// The file entries of the package (folders left out), refused when one is too large.
std::vector<EntryInfo> listEntries(zip_t *za, const QString &path)
{
    std::vector<EntryInfo> entries;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            throw damaged(path, archiveMessage(za));
        std::string name = st.name;
        // Names ending in '/' are folders and are skipped without counting toward the total.
        if (name.empty() || name.back() == '/')
            continue;
        total += st.size;
        // The running total is checked after each entry, so a package of three 400 MiB parts is
        // refused at the third, where the total passes 1 GiB.
        if (st.size > MaxEntrySize || total > MaxTotalSize)
            throw damaged(path, QStringLiteral("partea %1 este prea mare").arg(QString::fromStdString(name)));
        entries.push_back({zip_uint64_t(i), std::move(name), st.size});
    }
    return entries;
}

// Unpacks an entry into `into` (size bytes), or only checks it when `into` is null; raises
// when its data are damaged (the checksum is verified at its end).
void unpackEntry(zip_t *za, const QString &path, const EntryInfo &entry, char *into)
{
    zip_file_t *file = zip_fopen_index(za, entry.index, 0);
    if (!file)
        throw damaged(path, archiveMessage(za));
    // When only checking, data are read through a 64 KiB buffer and dropped; when unpacking, each
    // read asks for all that remains.
    std::vector<char> scratch(into ? 0 : 64 * 1024);
    zip_uint64_t done = 0;
    while (done < entry.size) {
        const zip_uint64_t want =
            into ? entry.size - done : std::min<zip_uint64_t>(entry.size - done, scratch.size());
        const zip_int64_t n = zip_fread(file, into ? into + done : scratch.data(), want);
        if (n <= 0)
            break;
        done += zip_uint64_t(n);
    }
    char probe = 0;
    // The entry must give exactly its recorded size: done falls short when the data end early, and
    // the extra one-byte read returns more than zero when they run longer.
    const bool exact = done == entry.size && zip_fread(file, &probe, 1) == 0;
    // Taken before zip_fclose, which frees the file and its error.
    const QString detail = QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(file)));
    zip_fclose(file);
    if (!exact)
        throw damaged(path, detail);
}

WorkbookError cannotOpen(const QString &path, int code)
{
    const QString shown = QDir::toNativeSeparators(path);
    // ZIP_ER_NOZIP means the file is not a zip archive at all, which gets its own message.
    if (code == ZIP_ER_NOZIP)
        return WorkbookError(
            QStringLiteral("Fisierul %1 nu este un registru de calcul .xlsx (Office Open XML).").arg(shown));
    return WorkbookError(QStringLiteral("Fisierul %1 nu poate fi deschis: %2.").arg(shown, zipMessage(code)));
}

void checkExists(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw WorkbookError(QStringLiteral("Fisierul %1 nu exista.").arg(QDir::toNativeSeparators(path)));
}

} // namespace

std::vector<PackageEntry> ReadPackage(const QString &path)
{
    checkExists(path);
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za)
        throw cannotOpen(path, code);
    std::vector<PackageEntry> entries;
    try {
        for (const EntryInfo &info : listEntries(za, path)) {
            PackageEntry entry;
            entry.name = info.name;
            entry.data.resize(size_t(info.size));
            unpackEntry(za, path, info, entry.data.data());
            entries.push_back(std::move(entry));
        }
    } catch (...) {
        // zip_discard frees the archive without writing anything, and is also used on success
        // since it was opened read only.
        zip_discard(za);
        throw;
    }
    zip_discard(za);
    return entries;
}

PackageReader::PackageReader(const QString &path) : m_path(path)
{
    checkExists(path);
    // The bytes are held, so that a file changed meanwhile cannot mix two versions.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("Fisierul %1 nu poate fi deschis: %2.")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    m_bytes.resize(size_t(file.size()));
    if (file.read(m_bytes.data(), qint64(m_bytes.size())) != qint64(m_bytes.size()))
        throw WorkbookError(QStringLiteral("Fisierul %1 nu poate fi citit: %2.")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    zip_error_t error;
    zip_error_init(&error);
    // The buffer stays owned by m_bytes (freep is 0), and libzip reads from it for as long as
    // m_zip is open.
    zip_source_t *source = zip_source_buffer_create(m_bytes.data(), m_bytes.size(), 0, &error);
    if (source)
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (!m_zip) {
        // Only when opening fails does the source still belong to the caller; on success the
        // archive owns it.
        if (source)
            zip_source_free(source);
        throw cannotOpen(path, code);
    }
    try {
        for (const EntryInfo &info : listEntries(m_zip, path)) {
            // Every entry is unpacked once here only to verify it, so damage is reported when the
            // reader is built; names and indexes are kept for read.
            unpackEntry(m_zip, path, info, nullptr);
            m_names.push_back(info.name);
            m_indexes.push_back(info.index);
        }
    } catch (...) {
        zip_discard(m_zip);
        throw;
    }
}

PackageReader::~PackageReader()
{
    zip_discard(m_zip);
}

std::string PackageReader::read(const std::string &name) const
{
    // Linear search by name; the first entry with that name is read.
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] != name)
            continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, m_indexes[i], 0, &st) != 0)
            throw damaged(m_path, archiveMessage(m_zip));
        std::string data(size_t(st.size), '\0');
        unpackEntry(m_zip, m_path, {m_indexes[i], name, st.size}, data.data());
        return data;
    }
    throw damaged(m_path, QStringLiteral("lipseste partea %1").arg(QString::fromStdString(name)));
}

void WritePackage(const QString &path, const std::vector<PackageEntry> &entries, int level,
                  std::time_t modified)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto failed = [&](const QString &detail) {
        return WorkbookError(
            QStringLiteral("Registrul de calcul nu poate fi scris in %1: %2.").arg(shown, detail));
    };
    const QFileInfo info(path);
    if (info.isDir())
        throw failed(QStringLiteral("exista un dosar cu acest nume"));
    if (!info.absoluteDir().exists())
        throw failed(QStringLiteral("dosarul nu exista"));
    // libzip writes a temporary file beside the target and renames it at the end.
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        throw failed(zipMessage(code));
    for (const PackageEntry &e : entries) {
        // The source points into e.data without copying, so entries must stay alive until
        // zip_close, where libzip reads and compresses them.
        zip_source_t *src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        if (!src) {
            const QString detail = archiveMessage(za);
            zip_discard(za);
            throw failed(detail);
        }
        // ZIP_FL_OVERWRITE lets a later entry replace an earlier one with the same name instead of
        // failing.
        const zip_int64_t index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // When zip_file_add fails the source is still the caller's and is freed here.
            zip_source_free(src);
            const QString detail = archiveMessage(za);
            zip_discard(za);
            throw failed(detail);
        }
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level));
        // With modified zero no time is set on the entries.
        if (modified)
            zip_file_set_mtime(za, zip_uint64_t(index), modified, 0);
    }
    // Nothing is written until zip_close; if it fails the archive is still open and is discarded.
    if (zip_close(za) != 0) {
        const QString detail = archiveMessage(za);
        zip_discard(za);
        throw failed(detail);
    }
}
