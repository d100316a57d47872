/*
 * Builds one household with data in every chapter, plus the town hall settings, for the
 * certificate tests, using the program's own save paths wherever it can. FillChapter loads a
 * chapter's stored values and overlays the given cells. It then saves through SaveChapter as if
 * the first listed cell were the clerk's last entry, so the chapter's rules and totals run.
 * SetTownHall writes the administrative identity and the income rates into the settings.
 * MakeCertificateHousehold creates the household, completes its identification and members, and
 * fills the chapters one call at a time. It ends with direct SQL for the mentions and the chapter
 * 2b and 2c rows, all in one transaction.
 */
#pragma once

// A household whose every chapter holds data, made through the program's own operations, with
// the town hall's data and income rates set: what the certificate tests and screens issue for.

#include "../households/memberfixture.h"
#include "admin/adminsettings.h"
#include "chapters/catalogue.h"
#include "chapters/chapterdata.h"
#include "chapters/chapterrules.h"
#include "chapters/chaptersave.h"
#include "chapters/chapterstore.h"
#include "households/identification.h"
#include "reports/certificatetexts.h"

#include <tuple>

using ChapterValues = QList<std::tuple<const char *, int, qint64>>; // family, row, value

// Preconditions: values must not be empty, because its first entry picks the edited cell. Each
// family must exist in the chapter, since both lookups are dereferenced without a check. Rows in
// values count from 1.
inline void FillChapter(AppContext &ctx, qint64 idid, int year, const QString &id,
                        const ChapterValues &values)
{
    // The id must name a chapter the catalogue holds; the returned pointer is used as is.
    const Chapter &chapter = *ChapterCatalogue::instance().chapter(id);
    // The loaded state is kept apart from the edited copy, so SaveChapter receives both the before
    // and the after values of the chapter.
    const ChapterData shown = LoadChapter(ctx.db, chapter, idid, year);
    ChapterData d = shown;
    for (const auto &[family, row, value] : values)
        d.setValue(QString::fromLatin1(family), row, value);
    // Saved as after the clerk's last entry: the chapter's rules and totals apply.
    const auto &[family, row, value] = values.first();
    // The edited cell is the first grid column of the first entry's family, with its row made
    // 0-based. For example, {"S", 7, 2550} in chapter 4b becomes the first column of family S at
    // row index 6.
    const EditedCell edited{chapter.family(QString::fromLatin1(family))->gridColumns.first(), row - 1};
    SaveTarget target;
    target.idid = idid;
    target.year = year;
    SaveChapter(ctx, d, shown, edited, target);
}

// The year is kept as text for the identification and certificate calls, and it is converted to
// int where the chapter functions need it.
struct CertificateHousehold
{
    qint64 idid = 0;
    QString year = QStringLiteral("2010");
};

// The county is stored as its index in CountyNames; a name missing from that list would give -1.
inline void SetTownHall(AppContext &ctx)
{
    AdminIdentity town;
    town.comuna = QString::fromUtf8("Brazda lui Novac");
    town.tipLoc = 0;
    town.judet = int(CountyNames.indexOf("DOLJ"));
    town.primar = QString::fromUtf8("Ionuț Mărculescu");
    town.secretar = QString::fromUtf8("Ana Șerban");
    WriteAdminIdentity(ctx.settings, town);
    IncomeRates rates;
    rates.hcl = "HCL 12/2010";
    rates.ti[0] = 1000; // arable land inside the built-up area, lei per ha
    rates.te[0] = 500;
    rates.a[0] = 800;  // cattle
    rates.a[5] = 50.5; // bee families
    WriteIncomeRates(ctx.settings, rates);
}

// POPESCU Ion (head) and ȘTEFĂNESCU Maria (wife) at Str. Morii nr. 12, every chapter filled.
inline CertificateHousehold MakeCertificateHousehold(AppContext &ctx)
{
    CertificateHousehold h;
    // The certificate ledger test reads this household back as locality MORII, volume 3, position
    // 7.
    h.idid = MakeHouseholds(ctx, "MORII", 1, 3, {7}).first();
    const int year = h.year.toInt();
    // The loaded record is changed and then saved whole, so the fields not set here keep their
    // stored values.
    IdentificationRecord r = ReadIdentification(ctx.db, h.idid, h.year);
    r.fields["STRADA1"] = "Morii";
    r.fields["NR1"] = "12";
    r.fields["CNP1"] = "1800101221144";
    r.person = {"POPESCU", "I", "Ion", "1800101221144", "M", QDate(1980, 1, 1), "NU"};
    SaveIdentification(ctx, h.idid, h.year, 1, r);
    // Each member gets its own MemberStore, with ranks 2 and 3 following the head at rank 1.
    MemberStore(ctx, h.idid, h.year)
        .AddMember(Person(QString::fromUtf8("ȘTEFĂNESCU"), "Maria", "sot/sotie", 2, "2820202221157"));
    MemberStore(ctx, h.idid, h.year).AddMember(Person("POPESCU", "Andrei", "fiu/fiica", 3, "5050610221134"));

    // The values are kept consistent so the chapter's totals rule has nothing to change. In row 1,
    // INTRA 2345 plus EXTRA 10000 gives TOT 12345, which also equals LOC. Row 14 holds 800 in all
    // three of its columns.
    FillChapter(ctx, h.idid, year, "2a",
                {{"LOC", 1, 12345},
                 {"INTRA", 1, 2345},
                 {"EXTRA", 1, 10000},
                 {"TOT", 1, 12345},
                 {"LOC", 14, 800},
                 {"INTRA", 14, 800},
                 {"TOT", 14, 800}});
    // Row 1 repeats the 12345 total of chapter 2a.
    FillChapter(ctx, h.idid, year, "3", {{"S", 1, 12345}, {"S", 4, 2548}});
    FillChapter(ctx, h.idid, year, "4a", {{"S", 1, 5000}});
    FillChapter(ctx, h.idid, year, "4b", {{"S", 7, 2550}});
    FillChapter(ctx, h.idid, year, "4c", {{"S", 1, 12000}});
    FillChapter(ctx, h.idid, year, "5a", {{"R", 3, 4}, {"T", 3, 2}});
    FillChapter(ctx, h.idid, year, "5b", {{"S", 1, 3000}, {"N", 1, 40}});
    FillChapter(ctx, h.idid, year, "5c", {{"S", 1, 700}});
    FillChapter(ctx, h.idid, year, "5d", {{"S", 1, 900}});
    FillChapter(ctx, h.idid, year, "6", {{"S", 1, 1500}});
    FillChapter(ctx, h.idid, year, "7",
                {{"SEMI", 3, 2}, {"SEMII", 3, 3}, {"SEMI", 72, 1}, {"SEMII", 72, 5}, {"SEMI", 62, 20}});
    FillChapter(ctx, h.idid, year, "8", {{"SEMI", 1, 2}, {"SEMI", 72, 1}, {"SEMI", 73, 2}});
    FillChapter(ctx, h.idid, year, "9", {{"N", 1, 1}});
    FillChapter(ctx, h.idid, year, "10a", {{"S", 1, 50}, {"C", 1, 12500}});
    FillChapter(ctx, h.idid, year, "10b", {{"AZS", 3, 50}, {"POS", 3, 30}});
    // This is a second call because only the first entry of a call becomes the edited cell. Giving
    // AZC its own call runs the rules that follow its entry.
    FillChapter(ctx, h.idid, year, "10b", {{"AZC", 3, 2000}}); // the quantities' total follows its own entry
    FillChapter(ctx, h.idid, year, "11",
                {{"S", 1, 8550},
                 {"S", 2, 5},
                 {"S", 3, 1978},
                 {"S", 4, 4000},
                 {"S", 5, 0},
                 {"S", 6, 1990},
                 {"S", 13, 2500}});
    // The mentions and the direct SQL below are grouped into one transaction, which is committed
    // only after the last write.
    Transaction tx(ctx.db);
    // Each call writes a one-element list of mentions, one for chapter 12 and one for chapter 13.
    StoreMentions(ctx.db, "Cap12", h.idid, {QString::fromUtf8("Vânzare~teren 2009")});
    StoreMentions(ctx.db, "Cap13", h.idid, {QString::fromUtf8("Beneficiar de ajutor pentru încălzire")});
    // Chapter 2c's forest and two parcels (the first leased to nobody, the second with an act).
    ctx.db.exec(
        "UPDATE Cap2c SET PROPRIET = 'POPESCU Ion', TOTAL = 5000, S1 = 2000 WHERE IDID = ? AND RAND = 1",
        {h.idid});
    // The two parcels match chapter 2a row 1. Parcel 1's 2345 inside the built-up area equals
    // INTRA, and parcel 2's 10000 outside it equals EXTRA. The IDID and year are bound twice, once
    // for each inserted row.
    ctx.db.exec(
        "INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, NRTARLA, NRPARC, CATEG, NRCAD, BLOCF, SUPIN, SUPEX, "
        "ACT, NRACT, DATAELIB) VALUES (?, ?, 1, 'T5', '5', '12', 1, '', '0', 2345, 0, '', '', NULL), "
        "(?, ?, 2, 'T9', '9', '3/1', 1, '1234', 'B17', 0, 10000, 'Titlu de proprietate', '55', "
        "'2001-05-04')",
        {h.idid, year, h.idid, year});
    tx.commit();
    return h;
}
