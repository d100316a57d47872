/*
 * Maps each Template value through the Entries table to its resource name, type and file name, and
 * writes templates out with ExtractResource. ExtractTemplates writes five templates only when they
 * are absent and rewrites ModelTotal on each call. ModelOpisForEditing runs it and returns the
 * ModelOpis path.
 */
#include "documents/templates.h"

#include "files/tempfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct TemplateEntry
{
    Template id;
    const char *type;
    const char *name;
    const char *file;
};

// Opis and Total share the name OPIS and differ only by type, MODEL against MODELT.
constexpr TemplateEntry Entries[] = {
    {Template::Opis, "MODEL", "OPIS", "ModelOpis.xlsx"},
    {Template::Total, "MODELT", "OPIS", "ModelTotal.xlsx"},
    {Template::EviPop, "MODEL", "EVIPOP", "EviPop.xlsx"},
    {Template::Alonja, "MODEL", "ALONJA", "Alonja.xlsx"},
    {Template::RapC1, "MODEL", "RAPC1", "RapC1.xlsx"},
    {Template::RapC2b, "MODEL", "RAPC2B", "RapC2b.xlsx"},
    {Template::ModelParc, "MODEL", "MPARC", "ModelParc.xlsx"},
    {Template::ModList, "MODEL", "MLIST", "ModList.xlsx"},
    {Template::ModRap, "MODEL", "MREP", "ModRap.xlsx"},
    {Template::NrMem, "MODEL", "NRMEM", "NrMem.xlsx"},
    {Template::ListaPers, "MODEL", "LISTAPERS", "ListaPers.xlsx"},
    {Template::NomStradal, "MODEL", "NOMSTRADAL", "NomStradal.xlsx"},
    {Template::NomStradal2, "MODEL", "NOMSTRADAL2", "NomStradal2.xlsx"},
    {Template::Contab, "MODEL", "CONTAB", "Contab.xlsx"},
    {Template::Cct, "MODEL", "CCT", "CCT.xlsx"},
    {Template::Ccc, "MODEL", "CCC", "CCC.xlsx"},
    {Template::BordTit, "MODEL", "BORDTIT", "BordTit.xlsx"},
    {Template::Paid, "MODEL", "PAID", "Paid.xlsx"},
    {Template::Model2010, "MODEL", "RAPORT", "Model2010.xlsx"},
    {Template::RegAdev, "MODEL", "REGADEV", "RegAdev.xlsx"},
    {Template::Verificare, "MODEL", "VERIFICARE", "Verificare.xlsx"},
};

// A linear search; a value missing from the table falls back to the Opis entry.
const TemplateEntry &entry(Template t)
{
    for (const TemplateEntry &e : Entries)
        if (e.id == t)
            return e;
    return Entries[0];
}

// An existing file counts as success and is left untouched; only an absent one is written.
bool writeIfMissing(Template t, const QDir &folder)
{
    const QString path = folder.filePath(TemplateFileName(t));
    return QFileInfo::exists(path) || WriteTemplate(t, path);
}

} // namespace

QString TemplateResourceName(Template t)
{
    return QString::fromLatin1(entry(t).name);
}

QString TemplateResourceType(Template t)
{
    return QString::fromLatin1(entry(t).type);
}

QString TemplateFileName(Template t)
{
    return QString::fromLatin1(entry(t).file);
}

bool WriteTemplate(Template t, const QString &path)
{
    return ExtractResource(TemplateResourceName(t), TemplateResourceType(t), path);
}

bool ExtractTemplates(const QString &dataFolder)
{
    const QDir folder(dataFolder);
    // Each call comes before "&& ok", so every template is still attempted after a failure;
    // writing "ok && call" would skip the rest.
    bool ok = writeIfMissing(Template::Opis, folder);
    ok = writeIfMissing(Template::EviPop, folder) && ok;
    ok = writeIfMissing(Template::Alonja, folder) && ok;
    // The totals model is the program's, not the clerk's: always the carried one, unless the
    // old file is held open and cannot be replaced.
    const QString total = folder.filePath(TemplateFileName(Template::Total));
    // The removal's result is not checked. If the file survives, its existence counts as success
    // and the old file is kept.
    QFile::remove(total);
    ok = (QFileInfo::exists(total) || WriteTemplate(Template::Total, total)) && ok;
    ok = writeIfMissing(Template::RapC1, folder) && ok;
    ok = writeIfMissing(Template::RapC2b, folder) && ok;
    return ok;
}

QString ModelOpisForEditing(const QString &dataFolder)
{
    // The extraction result is ignored, so the path is returned even when the file could not be
    // written.
    ExtractTemplates(dataFolder);
    return QDir(dataFolder).filePath(TemplateFileName(Template::Opis));
}
