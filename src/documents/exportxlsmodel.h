#pragma once

#include "documents/workbook.h"

#include <QList>
#include <QString>
#include <functional>

class QSqlQuery;
class QSqlRecord;

// A report saved by SaveAndOpen.
struct ReportFile
{
    QString path;        // the saved workbook; empty when no model was open
    bool opened = false; // the desktop started a program for it
};

// The spreadsheet report engine: fills a template workbook whose cells hold markers and saves
// the result as "Rap<n>.xlsx" in the program folder, then opens it. One instance serves every
// report of the run, strictly one report at a time.
//
// A marker is the whole text of a cell, compared after trimming blanks and upper-casing ASCII
// letters. "#DBF" marks the repeated row; in it "#" + a field name of the query receives that
// field and "%NRCRT" the running number of the record. Other markers are filled by
// SetCellsText and SetCellsNumber.
class TExportXLSModel
{
public:
    // Results are saved in `programFolder`.
    explicit TExportXLSModel(const QString &programFolder = QString());

    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    QString programFolder() const { return m_programFolder; }

    // Called every few hundred records of a fill and after every InsertRowCopy, so that the
    // caller can step its progress bar and let the window repaint.
    void setProgressHook(std::function<void()> hook) { m_progress = std::move(hook); }

    // The town hall's name: the templates' dotted "PRIMARIA ......" line becomes "PRIMARIA " and
    // the name in every model opened from now on (the dots stay while no name is set).
    void setTownHall(const QString &name) { m_townHall = name.trimmed(); }

    // Opens the template and makes its first sheet active. False, with no model open, when the
    // file does not exist; raises WorkbookError when it exists but cannot be read.
    bool OpenModel(const QString &path);
    bool modelOpen() const { return m_open; }

    // Makes sheet n active when the workbook has it; otherwise nothing.
    void SelectSheet(int n);

    // Every cell of the active sheet whose marker equals `marker` gets the text, or the number.
    // Without an open model these do nothing, as does every filling operation below.
    void SetCellsText(const QString &marker, const QString &text);
    void SetCellsNumber(const QString &marker, qint64 n);
    // The same with a number that has decimals (hectares, square metres).
    void SetCellsDecimal(const QString &marker, double value);

    // Fills the repeated row from the query, from its current record (the first one when the
    // query stands before it) to its end, inserting the copies of the row in one pass; then
    // removes the marked row. Texts are written as texts and other fields as numbers, a 0 as an
    // empty cell; an ISO date text ("2012-03-05", as dates are stored) as a date number for the
    // cell's date format. A query that is not active changes nothing. The query ends on its
    // last record; a query that can go back is put back where it stood.
    void FillRows(QSqlQuery &query);
    // The same from rows already read (and ordered) by the caller, all of one shape.
    void FillRows(const QList<QSqlRecord> &rows);

    // Inserts a copy of row n above it: the copy becomes row n, the row moves to n + 1.
    void InsertRowCopy(int n);

    // Saves the workbook as the first of "Rap0.xlsx" .. "Rap100.xlsx" in the program folder that
    // is missing or can be replaced, closes it and, when asked, opens the file in the desktop's
    // spreadsheet program. A result still open in LibreOffice (its lock file beside it) is never
    // replaced. Nothing happens without an open model. When no name is free, or the file cannot
    // be written, the workbook is closed unsaved and WorkbookError says why.
    ReportFile SaveAndOpen(bool open);

    // The workbook, for reports that write cells themselves between OpenModel and SaveAndOpen.
    Workbook &XCell() { return m_book; }
    QString outputPath() const { return m_output; }

    // The normalised form markers are compared in.
    static QString NormalMarker(const QString &text);

private:
    void fillRows(const QSqlRecord &shape, const std::function<bool()> &valid,
                  const std::function<QVariant(int)> &value, const std::function<void()> &next);
    void setCells(const QString &marker, const std::function<void(int row, int col)> &write);
    void keepAlive();

    QString m_programFolder;
    QString m_townHall;
    Workbook m_book;
    bool m_open = false;
    QString m_output;
    std::function<void()> m_progress;
};

// The day number a date cell holds for an ISO date text ("YYYY-MM-DD"): days since 30.12.1899
// (or since 1.1.1904), as spreadsheets count them. False for any other text and for dates
// before 1900 (or 1904), which a spreadsheet cannot show as dates.
bool SpreadsheetDay(QStringView isoDate, bool from1904, double *day);
