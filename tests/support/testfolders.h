#pragma once

#include "context/appcontext.h"
#include "feedback/messages.h"
#include "feedback/progress.h"

#include <QList>
#include <QTemporaryDir>
#include <memory>

// A machine folder and a program folder under a temporary folder; the BRAZDA_* variables point
// at them for the test's lifetime, so no test touches a real user's folders.
class TestFolders
{
public:
    TestFolders();
    ~TestFolders();
    QString root() const { return m_dir.path(); }
    QString machineFolder() const;
    QString programFolder() const;
    QString dataFolder() const; // programFolder/Data

private:
    QTemporaryDir m_dir;
};

// Whether the test contexts keep their database on a PostgreSQL server (BRAZDA_TEST_ENGINE set
// to "postgresql"): each then gets a fresh database of the test program's own server, named in
// its data folder's settings as a workstation's would be.
bool TestOnServer();
// Names a fresh server database in a data folder's settings; raises std::runtime_error with the
// reason when the test server cannot give one.
void PutDataFolderOnServer(const QString &dataFolder);
// Copies the files of a data folder into another (made when missing); on a server also its
// database, into a fresh one that the copy's settings name. Nobody may have the first folder's
// server database open meanwhile. Raises std::runtime_error when a file or the database cannot
// be copied.
void CopyDataFolder(const QString &from, const QString &to);
// Writes a copy of the open database as the SQLite file "BZ2010.db" of the folder, as a backup
// holds it, whichever engine db runs on. Raises std::runtime_error when it cannot.
void CopyDatabaseInto(Database &db, const QString &folder);
// Opens the database of a data folder as a workstation does: its SQLite file, or the server its
// settings name.
void OpenDataFolderDatabase(Database &db, const QString &dataFolder);
// A key counter as its engine keeps it: the data settings' value, or the server's row.
QString StoredCounter(AppContext &ctx, const QString &counter);

// Makes writes fail as a full disk would: every row of `when` ("INSERT ON Log", "UPDATE ON
// Cap2a") is refused by the engine with "disc plin" (a SQLite trigger, TEMP when temporary, or
// a server trigger) until RemoveWriteFailure(name, table); with a condition, only the rows it
// holds for (NEW.IDID = 4).
void InjectWriteFailure(Database &db, const QString &name, const QString &when, bool temporary,
                        const QString &condition = {}, const QString &message = QStringLiteral("disc plin"));
void RemoveWriteFailure(Database &db, const QString &name, const QString &table);
// Makes the server cancel the writing transaction as it does when two workstations collide: the
// first `times` rows of `when` ("INSERT ON RegistruAdeverinte") raise sqlState (40001, a
// serialisation failure; 40P01, a deadlock), counted across the cancelled transactions. Server only.
void InjectServerCancellations(Database &db, const QString &name, const QString &when, int times,
                               const QString &sqlState = QStringLiteral("40001"));

// Points a context at a workstation's folders (its own machine folder, the program folder and
// the data folder shared with the others) and opens the data folder's database, as the program's
// start does. For a context of its own and for a workstation run as a process of its own, which
// is handed its folders rather than making them.
void OpenWorkstation(AppContext &ctx, const QString &dataFolder, const QString &machineFolder,
                     const QString &programFolder);

// A run's context on a fresh data folder with every table created, installed as current.
class TestContext
{
public:
    TestContext();
    ~TestContext();
    TestFolders folders;
    AppContext ctx;
};

// The context a test works on, for windows built in the test's own code; set by TestContext.
// Relative document paths are taken from its program folder, as the program does.
void SetCurrentTestContext(AppContext *ctx);
AppContext &CurrentTestContext();

// A second workstation on the same data folder: its own context and database connection, as
// another computer of the town hall has. Not installed as current.
class OtherWorkstation
{
public:
    explicit OtherWorkstation(const TestFolders &folders);
    AppContext ctx;
};

struct RecordedMessage
{
    QString title;
    QString text;
    int buttons;
    int kind;
};

// Records every message and answers from a queue (ResOk, or ResYes for questions, when empty).
class ScriptedMessages : public MessageSink
{
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    int show(const QString &title, const QString &text, int buttons, int kind) override;
    void answer(int result) { m_answers << result; }
    QList<RecordedMessage> shown;
    void clear()
    {
        shown.clear();
        m_answers.clear();
    }

private:
    QList<int> m_answers;
    MessageSink *m_previous;
};

class RecordedProgress : public ProgressSink
{
public:
    RecordedProgress();
    ~RecordedProgress() override;
    void setDescription(const QString &text) override
    {
        description = text;
        texts << text;
    }
    void setMaximum(int m) override { maximum = m; }
    void show() override
    {
        visible = true;
        position = 0;
        ++shows;
    }
    void step() override
    {
        if (position < maximum)
            ++position;
        ++steps;
    }
    void hide() override { visible = false; }
    QString description;
    QStringList texts; // every description in the order set
    int maximum = 100;
    int position = 0;
    int steps = 0;
    int shows = 0;
    bool visible = false;

private:
    ProgressSink *m_previous;
};
