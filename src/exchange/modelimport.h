#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class AppContext;
class Database;

// The register filled in the data-entry model workbook (23 sheets, one per table) loaded as a
// whole new database. The sheets VOLUME, IDENTIFICARE, CAP1, CAP2A and CAP11 are read; every
// cell is checked against its column's kind and the first bad one stops the import. The new
// database is built in a private work folder beside the data, with the current data settings
// (whose table key counters start again with the new keys); it replaces the current data only
// once complete and verified, the current data being kept in DataBAK.

// The figures of one locality, in the new data or in the current ones (the selected year).
struct ModelLocalityFigures
{
    QString locality;
    int volumes = 0;
    int positions = 0;
    int members = 0;
    int parcels = 0;
    qint64 area = 0;  // chapter 2a row 18 total, square metres
    qint64 cap11 = 0; // chapter 11 values filled (non-zero cells)
};

// A household whose position, name or personal code differs between the current data and the
// model. The place is "LOCALITATE tip T vol. V poz. P".
struct ModelDifference
{
    QString place;
    QString what; // "Pozitie noua", "Lipseste din model", "Nume", "CNP"
    QString current;
    QString imported;
};

struct ModelPreview
{
    QList<ModelLocalityFigures> imported;
    QList<ModelLocalityFigures> current;
    QList<ModelDifference> differences;
};

class ModelImport
{
public:
    explicit ModelImport(AppContext &ctx);
    ~ModelImport(); // removes the work folder
    ModelImport(const ModelImport &) = delete;
    ModelImport &operator=(const ModelImport &) = delete;

    // Reads the workbook into a new database in the work folder. False on the first problem,
    // with error() naming it (sheet, line, column); the current data are not touched.
    bool build(const QString &workbookPath);
    // The current data beside the new ones, for the clerk to confirm.
    ModelPreview preview();
    // Puts the new data in place of the current ones (kept in DataBAK). False with error();
    // databaseReplaced() then tells whether the database had already been replaced.
    bool replace();

    QString error() const { return m_error; }
    // What was noticed and did not stop the import (wrong personal codes).
    QStringList notes() const { return m_notes; }
    bool databaseReplaced() const { return m_replaced; }
    QString workFolder() const { return m_work; }

private:
    AppContext &m_ctx;
    QString m_work;
    QString m_error;
    QStringList m_notes;
    bool m_built = false;
    bool m_replaced = false;
};

// The figures per locality of a database for a year.
QList<ModelLocalityFigures> LocalityFigures(Database &db, const QString &year);
// The households of the new data (imported) that differ from the current ones by position,
// name (NUME1) or personal code (CNP1).
QList<ModelDifference> HouseholdDifferences(Database &current, Database &imported);
