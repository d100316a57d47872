#include "chapters/chapterrules.h"

namespace {

using Family = int; // index into the chapter's families

qint64 sumRows(const ChapterData &d, Family f, const QList<int> &rows)
{
    qint64 sum = 0;
    for (int r : rows)
        sum += d.valueAt(f, r);
    return sum;
}

void raise(ChapterData &d, Family f, const RaiseRule &rule)
{
    const qint64 target = sumRows(d, f, rule.to);
    if (d.valueAt(f, rule.row) < target)
        d.setValueAt(f, rule.row, target);
}

void computeRow(ChapterData &d, Family f, int row)
{
    const Formula &formula = *d.chapter().row(row)->formula;
    d.setValueAt(f, row, formula.evaluate([&](int r) { return d.valueAt(f, r); }));
}

QList<Family> numberFamilies(const ChapterData &d)
{
    QList<Family> list;
    const Chapter &c = d.chapter();
    for (int f = 0; f < c.families.size(); ++f)
        if (c.families.at(f).kind != ValueKind::FreeText && c.families.at(f).sumOf.isEmpty())
            list << f;
    return list;
}

// Chapter 2a: the edited row's total and its built-up split, the rows that contain others, the
// totals. Areas in square metres.
void cap2a(ChapterData &d, const EditedCell &edited)
{
    const Chapter &c = d.chapter();
    const Family TOT = d.familyIndex("TOT"), LOC = d.familyIndex("LOC"), ALTE = d.familyIndex("ALTE"),
                 INTRA = d.familyIndex("INTRA"), EXTRA = d.familyIndex("EXTRA");
    const int r = edited.row + 1;
    const ValueFamily *editedFamily = c.familyOfColumn(edited.column);
    if (c.row(r) && !c.row(r)->isComputed() && editedFamily) {
        const qint64 tot = d.valueAt(LOC, r) + d.valueAt(ALTE, r);
        d.setValueAt(TOT, r, tot);
        qint64 intra = d.valueAt(INTRA, r);
        qint64 extra = d.valueAt(EXTRA, r);
        const QString &name = editedFamily->name;
        if (name == QLatin1String("LOC")) {
            if (r == 9 || r == 14) {
                // Gardens and buildings grow inside the built-up zone; when the outside part
                // alone exceeds the new total, all of it lies outside.
                if (intra < tot) {
                    intra = tot - extra;
                    if (intra < 0) {
                        intra = 0;
                        extra = tot;
                    }
                } else {
                    intra = tot;
                    extra = 0;
                }
            } else if (intra < tot) {
                extra = tot - intra;
            } else {
                intra = tot;
                extra = 0;
            }
        } else if (name == QLatin1String("INTRA")) {
            if (tot > intra) {
                extra = tot - intra;
            } else {
                intra = tot;
                extra = 0;
            }
        } else if (name == QLatin1String("EXTRA")) {
            if (extra < tot) {
                intra = tot - extra;
            } else {
                extra = tot;
                intra = 0;
            }
        }
        d.setValueAt(INTRA, r, intra);
        d.setValueAt(EXTRA, r, extra);
    }
    // Rows that contain others (vineyards, orchards, forests), compared on the total.
    if (d.valueAt(TOT, 5) + d.valueAt(TOT, 6) > d.valueAt(TOT, 4))
        for (Family f : {TOT, LOC, INTRA, EXTRA})
            d.setValueAt(f, 4, d.valueAt(f, 5) + d.valueAt(f, 6));
    for (const auto &[whole, part] : {std::pair{7, 8}, std::pair{11, 12}})
        if (d.valueAt(TOT, whole) < d.valueAt(TOT, part))
            for (Family f : {TOT, LOC, INTRA, EXTRA})
                d.setValueAt(f, whole, d.valueAt(f, part));
    for (int row : c.computeOrder)
        for (Family f : {TOT, LOC, ALTE, INTRA, EXTRA})
            computeRow(d, f, row);
}

// Chapter 2c: in the edited row the total is at least the group II area.
void cap2c(ChapterData &d, const EditedCell &edited)
{
    const int r = edited.row + 1;
    if (!d.chapter().row(r))
        return;
    if (d.value("S", r) > d.value("TOTAL", r))
        d.setValue("TOTAL", r, d.value("S", r));
}

// Chapter 4c: the family gardens hold at most 1500 m² and should match chapter 2a row 09.
QStringList cap4c(ChapterData &d, const EditedCell &edited, qint64 familyGardens)
{
    constexpr qint64 Limit = 1500 * 100; // square metres, stored × 100
    constexpr int Cucumbers = 6, Cornichons = 7;
    const Chapter &c = d.chapter();
    const Family S = d.familyIndex("S");
    const Formula &total = *c.row(1)->formula;
    QStringList messages;
    for (const RaiseRule &rule : c.raises)
        raise(d, S, rule);
    const auto sum = [&] { return total.evaluate([&](int r) { return d.valueAt(S, r); }); };
    qint64 value = sum();
    if (value > Limit) {
        const int r = edited.row + 1;
        // The edited row when the total counts it; for the cornichons, the cucumbers that
        // contain them, and the cornichons with them.
        const int lowered = total.weight(r) == 1 ? r : r == Cornichons ? Cucumbers : 0;
        if (lowered > 0) {
            const qint64 cut = qMin(value - Limit, d.valueAt(S, lowered));
            d.setValueAt(S, lowered, d.valueAt(S, lowered) - cut);
            if (lowered == Cucumbers)
                d.setValueAt(S, Cornichons, qMin(d.valueAt(S, Cornichons), d.valueAt(S, Cucumbers)));
        }
        value = sum();
        messages << QStringLiteral("Totalul gradinii familiale poate fi maxim 1500 mp!");
    }
    if (value != familyGardens * 100)
        messages << QStringLiteral("Suprafata totala difera de cea de la Cap.2a), cod 9 = %1 mp!")
                        .arg(familyGardens);
    d.setValueAt(S, 1, value);
    return messages;
}

// Chapter 10b: the edited row's totals of surface or quantity, then the total rows.
void cap10b(ChapterData &d, const EditedCell &edited)
{
    const Chapter &c = d.chapter();
    const int r = edited.row + 1;
    if (c.row(r) && !c.row(r)->isComputed() && c.familyOfColumn(edited.column)) {
        const bool quantity = edited.column % 2 == 1;
        const ValueFamily *sum = c.family(quantity ? "TC" : "TS");
        qint64 value = 0;
        for (const QString &part : sum->sumOf)
            value += d.value(part, r);
        d.setValue(sum->name, r, value);
    }
    for (int f = 0; f < c.families.size(); ++f)
        for (int row : c.computeOrder)
            computeRow(d, f, row);
}

} // namespace

void ComputeRows(ChapterData &d)
{
    for (Family f : numberFamilies(d))
        for (int row : d.chapter().computeOrder)
            computeRow(d, f, row);
}

QStringList ApplyChapterRules(ChapterData &d, const EditedCell &edited, const RuleInputs &inputs)
{
    const Chapter &c = d.chapter();
    const QString &id = c.id;
    QStringList messages;
    if (id == QLatin1String("2a")) {
        cap2a(d, edited);
    } else if (id == QLatin1String("2c")) {
        cap2c(d, edited);
    } else if (id == QLatin1String("4c")) {
        messages << cap4c(d, edited, inputs.familyGardens);
    } else if (id == QLatin1String("10b")) {
        cap10b(d, edited);
    } else {
        // Raise first, then every total, so that a raised row counts in the totals.
        for (Family f : numberFamilies(d)) {
            for (const RaiseRule &rule : c.raises)
                raise(d, f, rule);
            for (int row : c.computeOrder)
                computeRow(d, f, row);
        }
    }

    if (id == QLatin1String("3") && d.value("S", 17) < 0)
        messages << QStringLiteral("Randul 17 este incorect!!");
    if (id == QLatin1String("8"))
        for (Family f : numberFamilies(d))
            for (int row : c.computeOrder)
                if (d.valueAt(f, row) < 0)
                    messages << QStringLiteral("Valoare anormala la Randul %1 !!").arg(row);
    if (id == QLatin1String("10a"))
        for (int row = 1; row <= c.rowCount(); ++row)
            if ((d.value("S", row) == 0) != (d.value("C", row) == 0))
                messages << QStringLiteral("La linia %1 lipseste Suprafata sau cantitatea!").arg(row);
    return messages;
}
