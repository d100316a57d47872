/*
 * Runs a change as one transaction and, when the server cancels it for a collision with another
 * workstation, runs it again whole. Only the outermost call retries; after WriteAttempts
 * collisions the clerk gets a Romanian message that nothing was kept. WriteConflict puts its own
 * Romanian sentence ahead of the engine's text.
 */
#include "db/writing.h"

#include "db/database.h"

#include <QRandomGenerator>
#include <QThread>

WriteConflict::WriteConflict(const QString &engineText, const QString &statement)
    : SqlError(QStringLiteral("Modificarea s-a intalnit cu una facuta in acelasi timp pe alt calculator; "
                              "nu s-a memorat nimic din ea.\r") +
                   engineText,
               statement)
{
}

void RunWriting(Database &db, const std::function<void()> &work)
{
    // The branch has no catch, so a WriteConflict goes up to the RunWriting that opened the outer
    // transaction, which is the one that retries.
    if (db.transactionDepth() > 0) {
        Transaction tx(db);
        work();
        tx.commit();
        return;
    }
    // Each try gets a fresh transaction. Between tries the pause grows with the attempt: 20 to 49
    // ms after the first, 80 to 109 ms after the fourth.
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db);
            work();
            tx.commit();
            return;
        } catch (const WriteConflict &e) {
            // With WriteAttempts at 5, the fifth conflict ends the loop. The engine text is quoted
            // when there is one; otherwise the conflict's whole message is quoted.
            if (attempt >= WriteAttempts)
                throw SqlError(QStringLiteral("Modificarea nu s-a putut face: alt calculator a modificat "
                                              "aceleasi date de fiecare data (%1 incercari).\r"
                                              "Nu s-a memorat nimic; incercati din nou.\r%2")
                                   .arg(attempt)
                                   .arg(e.engineText().isEmpty() ? e.message() : e.engineText()),
                               e.statement());
            // A short pause, different on each workstation, so the two do not collide again.
            QThread::msleep(20 * attempt + QRandomGenerator::global()->bounded(30));
        }
    }
}
