#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QVariantList>

// One column of a dBase table.
struct DbfField
{
    QString name; // upper case, as stored
    char type = 'C';
    int length = 0;
    int decimals = 0;
    int offset = 0; // within the record, after the deletion flag
};

// A value of a record that could not be read as its field's type: text in a number field, or the
// asterisks dBase writes for a number too large for it. Its value comes as null.
struct DbfUnreadable
{
    QString field;
    QString raw; // as written, without surrounding blanks
};

// Reads a dBase table (".dbf") of the older program, never writes it: headers of level 4 (and
// III, which has the same layout) and level 7, texts in code page 1250, records marked deleted
// skipped. Memo fields are not read (their values are null). Values come as: C a text without
// its trailing blanks; N and F a whole number (no decimals) or a double, null when blank; D a
// date, null when blank; L a bool, null when unknown; I and + (level 7) a whole number; O a double.
class DbfReader
{
public:
    // False, with error() set, when the file cannot be read or is not a dBase table.
    bool open(const QString &path);
    QString error() const { return m_error; }
    int level() const { return m_level; } // 4 or 7
    const QList<DbfField> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const;     // without regard to case; -1 when absent
    qint64 recordCount() const { return m_count; } // as the header says, deleted records included
    // Whole records the file holds after its header: more than recordCount() when the header
    // counts fewer than were written (they are not read), fewer when the file is truncated.
    qint64 recordsInFile() const;

    // The next record not marked deleted, one value per field; false at the end of the table, or
    // on a truncated file (error() set then).
    bool next(QVariantList *values);
    // Of the record next() gave last: its place in the file (from 1, deleted records counted)
    // and the values that could not be read.
    qint64 recordNumber() const { return m_read; }
    const QList<DbfUnreadable> &unreadable() const { return m_unreadable; }

private:
    QVariant value(const DbfField &f, const QByteArray &raw) const;

    QFile m_file;
    QString m_error;
    int m_level = 0;
    QList<DbfField> m_fields;
    qint64 m_count = 0;
    qint64 m_read = 0;
    QList<DbfUnreadable> m_unreadable;
    int m_headerSize = 0;
    int m_recordSize = 0;
};
