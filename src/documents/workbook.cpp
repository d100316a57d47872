/*
 * Holds an .xlsx package in memory. open finds the workbook part through the root relationships,
 * then reads its relationships, shared strings, date system and sheet list, leaving each sheet
 * unparsed until loadedSheet first needs it. Cell edits go to the active Worksheet; row moves come
 * back as RowShift values, and afterShift applies them to defined names and to other sheets
 * already loaded. save drops cached formula results, sets fullCalcOnLoad, removes the calculation
 * chain and writes every part back. A RowFill sets the filling flag that checkIdle uses to refuse
 * other calls until finish.
 */
#include "documents/workbook.h"

#include "documents/worksheet.h"
#include "documents/xmltext.h"
#include "documents/zippackage.h"

#include <QDir>
#include <algorithm>

namespace {

// Relationship types are matched by suffix, so any namespace URL ending in these names is
// accepted.
constexpr std::string_view RelOfficeDocument = "/officeDocument";
constexpr std::string_view RelSharedStrings = "/sharedStrings";
constexpr std::string_view RelCalcChain = "/calcChain";

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// An ASCII case-insensitive comparison, used when an exact part name is not found.
bool sameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "xl/workbook.xml" → "xl/_rels/workbook.xml.rels"
std::string relsPartOf(const std::string &part)
{
    const size_t slash = part.rfind('/');
    // A part with no folder gives "_rels/" + name + ".rels", e.g. "workbook.xml" →
    // "_rels/workbook.xml.rels".
    const std::string dir = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return dir + "_rels/" + file + ".rels";
}

// The part a relationship of `source` points at.
std::string resolveTarget(const std::string &source, std::string_view target)
{
    std::string path;
    // A leading '/' is relative to the package root; any other target is relative to the source
    // part's folder, e.g. "xl/workbook.xml" with "worksheets/sheet1.xml" →
    // "xl/worksheets/sheet1.xml".
    if (!target.empty() && target.front() == '/') {
        path = std::string(target.substr(1));
    } else {
        const size_t slash = source.rfind('/');
        path =
            (slash == std::string::npos ? std::string() : source.substr(0, slash + 1)) + std::string(target);
    }
    std::vector<std::string> parts;
    size_t i = 0;
    // "<=" lets the segment after the last '/' be taken. "." and empty segments are dropped, and
    // ".." removes the previous one, so "xl/../customXml/item1.xml" → "customXml/item1.xml"; a
    // ".." at the root is simply dropped.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        const std::string seg = path.substr(i, j - i);
        if (seg == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

WorkbookError notOpen()
{
    return WorkbookError(QStringLiteral("Nu este deschis niciun registru de calcul."));
}

} // namespace

// A sheet as listed in workbook.xml: part is the resolved target of its relationship (empty when
// no Id matched), and loaded stays null until loadedSheet parses it.
struct SheetEntry
{
    std::string name;
    std::string part;
    std::unique_ptr<Worksheet> loaded;
};

struct Workbook::Data
{
    QString path;
    std::vector<PackageEntry> parts;       // in read access, their names only
    std::unique_ptr<PackageReader> reader; // read access: parts unpacked when needed
    std::vector<std::string> shared;
    std::vector<SheetEntry> sheets;
    std::string workbookPart;
    pugi::xml_document workbook;
    // Set when workbook.xml itself must be serialised again on save.
    bool workbookChanged = false;
    bool date1904 = false;
    // Index of the active sheet counted from 0; the public API counts from 1.
    int active = 0;
    // Set by beginRowFill and cleared by RowFill::finish; checkIdle refuses every other operation
    // while it is set.
    bool filling = false;

    // An exact match wins; only when none exists is a name differing in letter case accepted.
    PackageEntry *part(const std::string &name)
    {
        for (PackageEntry &e : parts)
            if (e.name == name)
                return &e;
        for (PackageEntry &e : parts)
            if (sameNoCase(e.name, name))
                return &e;
        return nullptr;
    }

    QString label() const { return QDir::toNativeSeparators(path); }

    WorkbookError notAWorkbook() const
    {
        return WorkbookError(QStringLiteral("Fisierul %1 nu este un registru de calcul .xlsx (lipseste %2).")
                                 .arg(label(), QStringLiteral("partea registrului")));
    }

    // use(bytes) with the part's bytes: those held, or in read access unpacked for the while.
    template <typename Use> void withBytes(const PackageEntry &e, Use use) const
    {
        // In edit access the bytes are e.data. In read access they are a temporary copy, valid
        // only during the call to use.
        if (!reader) {
            use(e.data);
            return;
        }
        const std::string bytes = reader->read(e.name);
        use(bytes);
    }

    void parse(pugi::xml_document &doc, const PackageEntry &e) const
    {
        withBytes(e, [&](const std::string &bytes) {
            // Invalid XML raises an error naming the damaged part.
            if (!doc.load_buffer(bytes.data(), bytes.size(), ParseOptions, pugi::encoding_utf8))
                throw WorkbookError(
                    QStringLiteral("Fisierul %1 este deteriorat: partea %2 nu este XML valid.")
                        .arg(label(), QString::fromStdString(e.name)));
        });
    }
};

Workbook::Workbook() : d(std::make_unique<Data>())
{
}

Workbook::~Workbook() = default;

void Workbook::open(const QString &path, Access access)
{
    // Everything is built in a local Data and moved into d only at the end, so an open that raises
    // leaves the workbook closed, with no sheets.
    close();
    auto data = std::make_unique<Data>();
    data->path = path;
    if (access == Access::Read) {
        data->reader = std::make_unique<PackageReader>(path);
        for (const std::string &name : data->reader->names())
            data->parts.push_back({name, {}});
    } else {
        data->parts = ReadPackage(path);
    }

    pugi::xml_document rootRels;
    const PackageEntry *rels = data->part("_rels/.rels");
    if (!rels)
        throw data->notAWorkbook();
    data->parse(rootRels, *rels);
    // When several officeDocument relationships exist, the last one wins; the target resolves
    // against the package root.
    for (pugi::xml_node r = rootRels.document_element().first_child(); r; r = r.next_sibling())
        if (IsElement(r, "Relationship") && endsWith(Attribute(r, "Type").value(), RelOfficeDocument))
            data->workbookPart = resolveTarget("", Attribute(r, "Target").value());
    const PackageEntry *book = data->workbookPart.empty() ? nullptr : data->part(data->workbookPart);
    if (!book)
        throw data->notAWorkbook();
    // The stored spelling replaces the target, so later exact lookups and relsPartOf use the name
    // as it is in the package.
    data->workbookPart = book->name;
    data->parse(data->workbook, *book);
    const pugi::xml_node root = data->workbook.document_element();
    if (!IsElement(root, "workbook"))
        throw data->notAWorkbook();

    pugi::xml_document bookRels;
    // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels"; without it the file is rejected.
    const PackageEntry *bookRelsPart = data->part(relsPartOf(data->workbookPart));
    if (!bookRelsPart)
        throw data->notAWorkbook();
    data->parse(bookRels, *bookRelsPart);
    struct Rel
    {
        std::string id, type, target;
    };
    std::vector<Rel> relList;
    for (pugi::xml_node r = bookRels.document_element().first_child(); r; r = r.next_sibling())
        if (IsElement(r, "Relationship"))
            relList.push_back({Attribute(r, "Id").value(), Attribute(r, "Type").value(),
                               resolveTarget(data->workbookPart, Attribute(r, "Target").value())});

    // Items of every shared-strings part are appended in order, so a cell's shared index is the
    // item's position in the vector.
    for (const Rel &r : relList) {
        if (!endsWith(r.type, RelSharedStrings))
            continue;
        if (const PackageEntry *sst = data->part(r.target)) {
            pugi::xml_document doc;
            data->parse(doc, *sst);
            for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling())
                if (IsElement(si, "si"))
                    data->shared.push_back(StringItemText(si));
        }
    }
    if (const pugi::xml_node pr = ChildElement(root, "workbookPr")) {
        const std::string_view v = Attribute(pr, "date1904").value();
        // Only "1" and "true" switch to the 1904 date system; a missing attribute keeps 1900.
        data->date1904 = v == "1" || v == "true";
    }
    for (pugi::xml_node s = ChildElement(ChildElement(root, "sheets"), "sheet"); s; s = s.next_sibling()) {
        if (!IsElement(s, "sheet"))
            continue;
        SheetEntry entry;
        entry.name = Attribute(s, "name").value();
        const std::string_view id = Attribute(s, "id").value();
        // A sheet whose relationship Id matches nothing keeps an empty part and raises only when
        // it is first loaded.
        for (const Rel &r : relList)
            if (r.id == id)
                entry.part = r.target;
        data->sheets.push_back(std::move(entry));
    }
    // isOpen depends on a non-empty sheet list, so a workbook without sheets is refused here.
    if (data->sheets.empty())
        throw WorkbookError(QStringLiteral("Registrul de calcul %1 nu are nicio foaie.").arg(data->label()));
    d = std::move(data);
}

bool Workbook::isOpen() const
{
    return !d->sheets.empty();
}

void Workbook::close()
{
    // Unsaved changes are discarded with the old Data.
    d = std::make_unique<Data>();
}

void Workbook::checkWritable() const
{
    // An idle, open workbook is checked first, then read-only access.
    checkIdle();
    if (d->reader)
        throw WorkbookError(
            QStringLiteral("Registrul de calcul %1 este deschis numai pentru citire.").arg(d->label()));
}

void Workbook::checkIdle() const
{
    if (!isOpen())
        throw notOpen();
    if (d->filling)
        throw WorkbookError(
            QStringLiteral("Registrul de calcul se completeaza inca; operatia nu este permisa."));
}

int Workbook::sheetCount() const
{
    return int(d->sheets.size());
}

QString Workbook::sheetName(int sheet) const
{
    // Out of range gives an empty name rather than an error.
    if (sheet < 1 || sheet > sheetCount())
        return {};
    return QString::fromStdString(d->sheets[size_t(sheet - 1)].name);
}

void Workbook::setActiveSheet(int sheet)
{
    checkIdle();
    if (sheet < 1 || sheet > sheetCount())
        throw WorkbookError(
            QStringLiteral("Registrul de calcul %1 nu are foaia %2.").arg(d->label()).arg(sheet));
    d->active = sheet - 1;
}

int Workbook::activeSheet() const
{
    return isOpen() ? d->active + 1 : 0;
}

// A const method that still mutates the shared Data: it parses a sheet on first use and caches it
// in the entry.
Worksheet &Workbook::loadedSheet(int index) const
{
    SheetEntry &entry = d->sheets[size_t(index)];
    if (!entry.loaded) {
        const PackageEntry *part = entry.part.empty() ? nullptr : d->part(entry.part);
        if (!part)
            throw WorkbookError(QStringLiteral("Fisierul %1 este deteriorat: lipseste foaia \"%2\".")
                                    .arg(d->label(), QString::fromStdString(entry.name)));
        // Only the newest sheet is held in read access, so a Worksheet reference obtained earlier
        // for another sheet no longer refers to anything. The missing-part check comes first, so a
        // failed lookup keeps the current sheet.
        if (d->reader) // only read: the sheet read before is let go first
            for (SheetEntry &other : d->sheets)
                other.loaded.reset();
        auto sheet = std::make_unique<Worksheet>(entry.name, d->shared);
        d->withBytes(*part,
                     [&](const std::string &bytes) { sheet->load(bytes.data(), bytes.size(), d->label()); });
        entry.loaded = std::move(sheet);
    }
    return *entry.loaded;
}

Worksheet &Workbook::sheet() const
{
    if (!isOpen())
        throw notOpen();
    return loadedSheet(d->active);
}

int Workbook::lastRow() const
{
    checkIdle();
    return sheet().lastRow();
}

int Workbook::lastColumn() const
{
    checkIdle();
    return sheet().lastColumn();
}

QVariant Workbook::cell(int row, int column) const
{
    checkIdle();
    const Worksheet &s = sheet();
    const Cell *c = s.find(row, column);
    if (!c)
        return {};
    // A cell holding only a style is Blank, and a truth value is stored as a number. Text, shared
    // strings and errors all fall to default and come back as text.
    switch (c->kind) {
    case CellKind::Blank:
        return {};
    case CellKind::Number:
        return c->number;
    case CellKind::Boolean:
        return c->number != 0;
    default: {
        const std::string_view t = s.text(*c);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
    }
}

QString Workbook::cellText(int row, int column) const
{
    checkIdle();
    const Worksheet &s = sheet();
    const Cell *c = s.find(row, column);
    // Unlike cell(), an error value gives an empty string here, since only Text and Shared kinds
    // are read.
    if (!c || (c->kind != CellKind::Text && c->kind != CellKind::Shared))
        return {};
    const std::string_view t = s.text(*c);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

namespace {

void checkCell(int row, int column)
{
    // MaxSheetRows and MaxSheetColumns bound every address, so row or column 0 also raises.
    if (row < 1 || row > MaxSheetRows || column < 1 || column > MaxSheetColumns)
        throw WorkbookError(
            QStringLiteral("Celula (%1, %2) este in afara foii de calcul.").arg(row).arg(column));
}

} // namespace

void Workbook::setText(int row, int column, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    setText(row, column, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void Workbook::setText(int row, int column, std::string_view utf8)
{
    checkWritable();
    checkCell(row, column);
    sheet().setText(row, column, utf8);
}

void Workbook::setNumber(int row, int column, double value)
{
    checkWritable();
    checkCell(row, column);
    sheet().setNumber(row, column, value);
}

void Workbook::setEmpty(int row, int column)
{
    checkWritable();
    checkCell(row, column);
    sheet().setBlank(row, column);
}

void Workbook::insertRowCopies(int first, int count, int at, int times)
{
    checkWritable();
    // Zero or negative counts do nothing, but only after the writability check, so a read-only
    // workbook still raises.
    if (count < 1 || times < 1)
        return;
    // The first and last row of the block and the target row are all checked before anything
    // moves.
    checkCell(first, 1);
    checkCell(first + count - 1, 1);
    checkCell(at, 1);
    Worksheet &s = sheet();
    // The product is taken in qint64 so large counts cannot overflow int; e.g. lastRow 1000 with 3
    // rows × 10 times needs 1030 to fit.
    if (s.lastRow() + qint64(count) * times > MaxSheetRows)
        throw WorkbookError(
            QStringLiteral("Foaia de calcul nu mai are loc pentru %1 randuri.").arg(qint64(count) * times));
    afterShift({s.insertCopies(first, count, at, times)});
}

void Workbook::deleteRows(int first, int count)
{
    checkWritable();
    if (count < 1)
        return;
    checkCell(first, 1);
    // The count is clipped to the rows left in the sheet: with first = MaxSheetRows − 1 and count
    // 5, only 2 rows are deleted.
    afterShift({sheet().deleteRows(first, std::min(count, MaxSheetRows - first + 1))});
}

void Workbook::afterShift(const std::vector<RowShift> &shifts)
{
    // Every shift concerns the active sheet; defined names and other sheets' formulas are
    // rewritten against its name.
    const std::string &name = d->sheets[size_t(d->active)].name;
    pugi::xml_node names = ChildElement(d->workbook.document_element(), "definedNames");
    for (const RowShift &shift : shifts) {
        if (shift.count == 0)
            continue;
        for (pugi::xml_node n = names.first_child(); n; n = n.next_sibling()) {
            if (!IsElement(n, "definedName"))
                continue;
            const std::string text = n.text().get();
            const std::string moved = ShiftFormulaRows(text, shift, name, false);
            // workbookChanged is set only when a name's text actually changed, so untouched names
            // keep workbook.xml as read.
            if (moved != text) {
                n.text().set(moved.c_str());
                d->workbookChanged = true;
            }
        }
        // Sheets not yet loaded are not rewritten here.
        for (size_t i = 0; i < d->sheets.size(); ++i)
            if (int(i) != d->active && d->sheets[i].loaded)
                d->sheets[i].loaded->followOtherSheet(name, shift);
    }
}

Workbook::RowFill Workbook::beginRowFill(int row)
{
    checkWritable();
    checkCell(row, 1);
    Worksheet &s = sheet();
    // filling is set only after beginFill succeeds, and checkWritable refuses a second fill while
    // one is open.
    s.beginFill(row);
    d->filling = true;
    return RowFill(this, &s);
}

Workbook::RowFill::RowFill(Workbook *book, Worksheet *sheet) : m_book(book), m_sheet(sheet)
{
    // m_copy keeps the sheet for the whole fill; add() repoints its row each time.
    m_copy.m_sheet = sheet;
}

Workbook::RowFill::RowFill(RowFill &&other) noexcept
    : m_book(other.m_book), m_sheet(other.m_sheet), m_copy(other.m_copy)
{
    // Clearing other.m_sheet makes the moved-from fill's finish() return at once, so the rows are
    // finished only once.
    other.m_sheet = nullptr;
}

Workbook::RowFill::~RowFill()
{
    try {
        finish();
    } catch (...) {
        // finish() moves rows in memory only; nothing to report from a destructor
    }
}

Workbook::RowCopy &Workbook::RowFill::add()
{
    if (!m_sheet)
        throw WorkbookError(QStringLiteral("Completarea randurilor s-a incheiat."));
    // add() raises once fillCount reaches MaxSheetRows − 1.
    if (m_sheet->fillCount() >= MaxSheetRows - 1)
        throw WorkbookError(QStringLiteral("Foaia de calcul nu mai are loc pentru alte randuri."));
    // The same RowCopy object is returned by every add(), so a reference kept from an earlier call
    // now writes the newest row.
    m_copy.m_row = &m_sheet->addFillRow();
    return m_copy;
}

int Workbook::RowFill::count() const
{
    return m_sheet ? m_sheet->fillCount() : 0;
}

void Workbook::RowFill::finish()
{
    if (!m_sheet)
        return;
    Worksheet *sheet = m_sheet;
    // m_sheet and filling are cleared before finishFill runs, so a second finish() or the
    // destructor does nothing even if it raises.
    m_sheet = nullptr;
    m_book->d->filling = false;
    m_book->afterShift(sheet->finishFill());
}

int Workbook::RowCopy::row() const
{
    // Before the first add() this is 0, so checkCell in the setters raises instead of using a null
    // row.
    return m_row ? m_row->index : 0;
}

void Workbook::RowCopy::setText(int column, std::string_view utf8)
{
    checkCell(row(), column);
    m_sheet->setText(*m_row, column, utf8);
}

void Workbook::RowCopy::setText(int column, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    setText(column, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void Workbook::RowCopy::setNumber(int column, double value)
{
    checkCell(row(), column);
    m_sheet->setNumber(*m_row, column, value);
}

void Workbook::RowCopy::setEmpty(int column)
{
    checkCell(row(), column);
    m_sheet->setBlank(*m_row, column);
}

void Workbook::forEachText(const std::function<void(int, int, std::string_view)> &visit) const
{
    checkIdle();
    sheet().forEachText(visit);
}

bool Workbook::uses1904Dates() const
{
    return d->date1904;
}

void Workbook::save(const QString &path)
{
    checkWritable();
    // Save counts as changed when workbook.xml changed or any loaded sheet reports modified().
    bool changed = d->workbookChanged;
    for (const SheetEntry &s : d->sheets)
        changed = changed || (s.loaded && s.loaded->modified());
    if (changed) {
        // Any formula of the workbook may read a value that changed or moved: every sheet's
        // formulas are saved without their results, to be computed when the file is opened.
        for (size_t i = 0; i < d->sheets.size(); ++i) {
            try {
                // This loads every sheet not yet read. A sheet that fails to load stays unloaded,
                // and its part keeps its original bytes.
                loadedSheet(int(i)).dropFormulaResults();
            } catch (const WorkbookError &) {
                // a chart sheet or a damaged sheet: written back as it was read
            }
        }
    }
    // Only sheets reporting modified() are serialised; other parts keep the bytes they were read
    // with.
    for (SheetEntry &s : d->sheets)
        if (s.loaded && s.loaded->modified())
            if (PackageEntry *part = d->part(s.part))
                part->data = s.loaded->save();
    pugi::xml_node root = d->workbook.document_element();
    if (changed) {
        // The cached results no longer match: the spreadsheet program recomputes on opening.
        pugi::xml_node calc = ChildElement(root, "calcPr");
        if (!calc) {
            // calcPr is placed after the last present of these elements, in this order, to follow
            // them in the workbook's element order.
            pugi::xml_node after;
            for (const char *name : {"sheets", "functionGroups", "externalReferences", "definedNames"})
                if (pugi::xml_node n = ChildElement(root, name))
                    after = n;
            const std::string_view rootName = root.name();
            // The root's namespace prefix is reused, e.g. root "x:workbook" has local name
            // "workbook", so the new element is "x:calcPr".
            const std::string prefix(rootName.substr(0, rootName.size() - LocalName(root.name()).size()));
            calc = root.insert_child_after((prefix + "calcPr").c_str(), after);
        }
        if (pugi::xml_attribute a = Attribute(calc, "fullCalcOnLoad"))
            a.set_value("1");
        else
            calc.append_attribute("fullCalcOnLoad").set_value("1");
        // Marks workbook.xml so the new or updated calcPr is written.
        d->workbookChanged = true;
    }
    if (changed) {
        // The calculation chain lists formula cells by place; a stale one makes Excel repair
        // the file, and it is rebuilt on opening.
        const std::string relsName = relsPartOf(d->workbookPart);
        if (PackageEntry *rels = d->part(relsName)) {
            pugi::xml_document doc;
            d->parse(doc, *rels);
            std::string chainPart;
            for (pugi::xml_node r = doc.document_element().first_child(); r;) {
                // The next sibling is taken before removal, since a removed node no longer links
                // to its siblings; every calcChain relationship is removed and chainPart keeps the
                // last.
                pugi::xml_node next = r.next_sibling();
                if (IsElement(r, "Relationship") && endsWith(Attribute(r, "Type").value(), RelCalcChain)) {
                    chainPart = resolveTarget(d->workbookPart, Attribute(r, "Target").value());
                    doc.document_element().remove_child(r);
                }
                r = next;
            }
            if (!chainPart.empty()) {
                rels->data = SaveXml(doc);
                // The chain part is dropped case-insensitively, so no trace of a differently cased
                // name remains.
                d->parts.erase(
                    std::remove_if(d->parts.begin(), d->parts.end(),
                                   [&](const PackageEntry &e) { return sameNoCase(e.name, chainPart); }),
                    d->parts.end());
                if (PackageEntry *types = d->part("[Content_Types].xml")) {
                    pugi::xml_document t;
                    d->parse(t, *types);
                    for (pugi::xml_node o = t.document_element().first_child(); o;) {
                        pugi::xml_node next = o.next_sibling();
                        // Override part names are absolute, hence "/" + chainPart, e.g.
                        // "/xl/calcChain.xml".
                        if (IsElement(o, "Override") &&
                            sameNoCase(Attribute(o, "PartName").value(), "/" + chainPart))
                            t.document_element().remove_child(o);
                        o = next;
                    }
                    types->data = SaveXml(t);
                }
            }
        }
    }
    // workbook.xml is serialised only when changed, otherwise its original bytes are written.
    if (d->workbookChanged)
        if (PackageEntry *part = d->part(d->workbookPart))
            part->data = SaveXml(d->workbook);
    // Every part, changed or not, goes to path in one write; the workbook stays open afterwards.
    WritePackage(path, d->parts);
}
