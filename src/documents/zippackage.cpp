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

} // namespace

std::vector<PackageEntry> ReadPackage(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile())
        throw WorkbookError(QStringLiteral("Fisierul %1 nu exista.").arg(shown));
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za) {
        if (code == ZIP_ER_NOZIP)
            throw WorkbookError(
                QStringLiteral("Fisierul %1 nu este un registru de calcul .xlsx (Office Open XML).")
                    .arg(shown));
        throw WorkbookError(
            QStringLiteral("Fisierul %1 nu poate fi deschis: %2.").arg(shown, zipMessage(code)));
    }
    std::vector<PackageEntry> entries;
    try {
        const zip_int64_t count = zip_get_num_entries(za, 0);
        zip_uint64_t total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
                !(st.valid & ZIP_STAT_SIZE))
                throw damaged(path, archiveMessage(za));
            const std::string name = st.name;
            if (name.empty() || name.back() == '/')
                continue;
            total += st.size;
            if (st.size > MaxEntrySize || total > MaxTotalSize)
                throw damaged(path,
                              QStringLiteral("partea %1 este prea mare").arg(QString::fromStdString(name)));
            zip_file_t *file = zip_fopen_index(za, zip_uint64_t(i), 0);
            if (!file)
                throw damaged(path, archiveMessage(za));
            PackageEntry entry;
            entry.name = name;
            entry.data.resize(size_t(st.size));
            zip_uint64_t done = 0;
            while (done < st.size) {
                const zip_int64_t n = zip_fread(file, entry.data.data() + done, st.size - done);
                if (n <= 0)
                    break;
                done += zip_uint64_t(n);
            }
            char probe = 0;
            const bool exact = done == st.size && zip_fread(file, &probe, 1) == 0;
            const QString detail = QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(file)));
            zip_fclose(file);
            if (!exact)
                throw damaged(path, detail);
            entries.push_back(std::move(entry));
        }
    } catch (...) {
        zip_discard(za);
        throw;
    }
    zip_discard(za);
    return entries;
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
        zip_source_t *src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        if (!src) {
            const QString detail = archiveMessage(za);
            zip_discard(za);
            throw failed(detail);
        }
        const zip_int64_t index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            const QString detail = archiveMessage(za);
            zip_discard(za);
            throw failed(detail);
        }
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level));
        if (modified)
            zip_file_set_mtime(za, zip_uint64_t(index), modified, 0);
    }
    if (zip_close(za) != 0) {
        const QString detail = archiveMessage(za);
        zip_discard(za);
        throw failed(detail);
    }
}
