#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class Database;
class Settings;
class TRTFReplace;

// One placeholder and its value, already RTF (plain values pass RtfEscape first).
struct RtfPair
{
    QString placeholder;
    QByteArray rtf;
};

// The rates of the yearly income estimate, section "VENIT" of the data settings: lei per hectare
// inside (TI) and outside (TE) the built-up area for arable land, hayfields, vines, orchards and
// forest land; lei per head of cattle, horses, sheep, pigs and poultry and per bee family (A).
struct IncomeRates
{
    QString hcl; // the council decision that sets them
    double ti[5] = {};
    double te[5] = {};
    double a[6] = {};
};

IncomeRates ReadIncomeRates(const Settings &settings);
// All keys in one write of the file; false when it could not be written.
bool WriteIncomeRates(Settings &settings, const IncomeRates &rates);

// The texts a certificate gives about a household's chapters in a year: one pair per chapter,
// numbered pairs for the parcels, a few single figures for templates that need them, and the
// yearly income estimate. Builders append to pairs in the order a certificate adds them.
class CertificateTexts
{
public:
    // today decides the semester of the animal chapters (January to June: the first).
    CertificateTexts(Database &db, qint64 idid, const QString &year,
                     const QDate &today = QDate::currentDate());

    // Every chapter builder in certificate order; step is called after each.
    void BuildChapters(const std::function<void()> &step = {});
    void BuildCap2a();
    void BuildCap2b();
    void BuildCap2c();
    void BuildAreaChapter(const QString &id);        // 3, 4a, 5c, 5d, 6
    void BuildSquareMetreChapter(const QString &id); // 4b, 4c
    // 5a (trees bearing and young), 5b (area and trees): each row holding either amount.
    void BuildTwoAmountChapter(const QString &id, const QString &firstColumn,
                               const std::function<QString(qint64)> &first, const QString &secondColumn,
                               const std::function<QString(qint64)> &second);
    void BuildAnimalChapter(const QString &id); // 7, 8
    void BuildCap9();
    void BuildCap10a();
    void BuildCap10b();
    void BuildCap11();
    void BuildMentions(const QString &table); // Cap12, Cap13
    // "[VENIT]" and "[VENITLUNAR]"; income() holds the estimate afterwards.
    void BuildIncome(const IncomeRates &rates);

    double income() const { return m_income; }
    const QList<RtfPair> &pairs() const { return m_pairs; }
    // The value of the first pair of a placeholder; empty when there is none.
    QByteArray value(const QString &placeholder) const;
    bool has(const QString &placeholder) const;
    void AddTo(TRTFReplace &rtf) const;

    // "SEMI" or "SEMII" for the date.
    static QString SemesterColumns(const QDate &today);
    // From July the certificate reads the second-semester column of chapter 7: true when that
    // column of the household's year is empty while the first-semester one is not, so that the
    // certificate would say the household has no animals.
    bool AnimalsOnlyInTheOtherSemester(const QDate &today);

private:
    void add(const QString &placeholder, const QString &text);
    void addRtf(const QString &placeholder, const QByteArray &rtf);

    Database &m_db;
    qint64 m_idid;
    QString m_year;
    QString m_semester;
    double m_income = 0;
    QList<RtfPair> m_pairs;
};
