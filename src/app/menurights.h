#pragma once

#include <QString>
#include <QStringList>

// Which entries of the main window a clerk may use, by the rights of the run.
struct Refusal
{
    bool refused = false;
    QString title;
    QString text;
};

// The refusal an entry (its caption) gives under the run's rights; refused is false when the
// entry may run.
Refusal RefusalFor(const QString &entry, bool signedIn, bool readOnly);

// Entries that a read-only clerk sees disabled.
bool DisabledWhenReadOnly(const QString &entry);

// The entries that refuse a read-only clerk, in menu order.
QStringList ReadOnlyRefusedEntries();
