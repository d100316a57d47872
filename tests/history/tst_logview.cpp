/*
 * Tests the change-history viewer TLogView: loading the Log table into a four-column model,
 * ordering by IDLOG, opening the viewer from the main window's utilities entry, and the
 * current-row marker. Entries are written either straight into Log with AddEntry or through
 * WriteLog, then read back by TLogView::load or by the viewer itself when it opens. The menu test
 * uses WhenModal to inspect the viewer while it runs modally and to close it with Escape, and
 * ScriptedMessages to catch any message box.
 */
#include "app/ui/adminentries.h"
#include "app/ui/mainwindow.h"
#include "history/changehistory.h"
#include "history/changelog.h"
#include "history/ui/logview.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Reads each column of one row as display text, so cells compare as they are formatted on screen.
QStringList Row(const QAbstractItemModel *model, int row)
{
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
        cells << model->index(row, c).data().toString();
    return cells;
}

// Entries written out of key order, as several workstations sharing a folder may leave them.
void AddEntry(Database &db, qint64 id, const QString &date, const QString &time, const QString &text,
              const QString &user)
{
    // IDLOG is set explicitly, so the test controls key order apart from insert order; dates are
    // stored as ISO text, and the view shows them as dd.MM.yyyy, for example 2011-03-01 as
    // 01.03.2011.
    db.exec(QStringLiteral("INSERT INTO Log (IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR) VALUES (?, ?, ?, ?, ?)"),
            {id, date, time, text, user});
}

} // namespace

class TestLogView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fixed style keeps checks that depend on layout, such as column widths, independent of the
    // platform's own style.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void emptyHistoryShowsAnEmptyGrid()
    {
        TestContext test;
        TLogView view{CurrentTestContext()};
        view.load(test.ctx.db);
        QCOMPARE(view.model()->rowCount(), 0);
        // The grid has its four titled columns even when there are no rows.
        QCOMPARE(view.model()->columnCount(), 4);
        QStringList titles;
        for (int c = 0; c < 4; ++c)
            titles << view.model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Data", "Ora", "Actiunea", "Operator"}));
    }

    // Oldest first by key, whatever order the rows were stored in, with every workstation's label.
    void entriesInIncreasingKeyOrder()
    {
        TestContext test;
        // Keys 7, 3 and 12, inserted in that order, must be shown as 3, 7 and 12.
        AddEntry(test.ctx.db, 7, "2011-03-02", "09:15:00", "Modificare Cap.2a", "SRV - maria");
        AddEntry(test.ctx.db, 3, "2011-03-01", "08:00:05", "Pornire Brazda 2010", "PC2 - ion");
        AddEntry(test.ctx.db, 12, "2011-03-02", "17:30:00", "Inchidere program Brazda 2010", "PC2 - ion");
        TLogView view{CurrentTestContext()};
        view.load(test.ctx.db);
        QCOMPARE(view.model()->rowCount(), 3);
        QCOMPARE(Row(view.model(), 0),
                 (QStringList{"01.03.2011", "08:00:05", "Pornire Brazda 2010", "PC2 - ion"}));
        QCOMPARE(Row(view.model(), 1),
                 (QStringList{"02.03.2011", "09:15:00", "Modificare Cap.2a", "SRV - maria"}));
        QCOMPARE(Row(view.model(), 2)[2], QStringLiteral("Inchidere program Brazda 2010"));
    }

    // The viewer opens from the utilities menu, shows what the program wrote through its own
    // history service, is read-only, and lets its rows go when it closes.
    void opensFromTheUtilitiesMenu()
    {
        TestContext test;
        ScriptedMessages messages;
        // Every entry WriteLog makes carries this label as its user.
        test.ctx.UserLabel = QStringLiteral("PRIMARIE - ana");
        WriteLog(test.ctx, QStringLiteral("Pornire Brazda 2010"));
        WriteLog(test.ctx, QStringLiteral("Adaugare gospodarie Vol.1 Poz.4"));
        WriteLog(test.ctx, QStringLiteral("Inchidere program Brazda 2010"));
        TForm3 main{CurrentTestContext()};
        TLogView view{CurrentTestContext()};
        QAction *entry = main.entryAction(QStringLiteral("Istoricul modificarii datelor"));
        // The menu entry stays disabled until ConnectChangeHistory wires it to the viewer.
        QVERIFY(entry && !entry->isEnabled());
        ConnectChangeHistory(main, view);
        QVERIFY(entry->isEnabled());

        QStringList actions, users;
        bool editable = true;
        bool wholeRows = false;
        bool actionWide = false;
        Qt::Alignment dateAlign;
        QString title, header;
        // Runs when a modal window appears: any other window is closed so the test cannot hang,
        // and the viewer is read out and then dismissed with Escape.
        auto guard = WhenModal([&](QWidget *w) {
            auto *v = qobject_cast<TLogView *>(w);
            if (!v) {
                w->close();
                return;
            }
            title = v->windowTitle();
            header = v->Header->text();
            QAbstractItemModel *m = v->Grid->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                actions << m->index(r, 2).data().toString();
                users << m->index(r, 3).data().toString();
                editable = editable && (m->flags(m->index(r, 2)) & Qt::ItemIsEditable);
            }
            // Read-only means that no cell of the action column is editable and the grid has no
            // edit triggers.
            editable = editable || v->Grid->editTriggers() != QAbstractItemView::NoEditTriggers;
            wholeRows = v->Grid->selectionBehavior() == QAbstractItemView::SelectRows;
            const int width = v->Grid->viewport()->width();
            // The action column must take about two thirds of the viewport, within a twentieth; at
            // 600 pixels wide that is 400 give or take 30.
            actionWide = qAbs(v->Grid->columnWidth(2) - width * 2 / 3) <= width / 20;
            dateAlign = Qt::Alignment(m->index(0, 0).data(Qt::TextAlignmentRole).toInt());
            QTest::keyClick(v->Grid, Qt::Key_Escape);
        });
        main.activateEntry(QStringLiteral("Istoricul modificarii datelor"));
        QCOMPARE(title, QStringLiteral("Istoric modificari date"));
        QCOMPARE(header, QStringLiteral("Ultimele actiuni facute in program"));
        QCOMPARE(actions, (QStringList{"Pornire Brazda 2010", "Adaugare gospodarie Vol.1 Poz.4",
                                       "Inchidere program Brazda 2010"}));
        QCOMPARE(users, QStringList(3, QStringLiteral("PRIMARIE - ana")));
        QVERIFY(!editable);
        QVERIFY(wholeRows);
        QVERIFY(actionWide);
        QVERIFY(dateAlign & Qt::AlignHCenter);
        // After the viewer closes, its model holds no rows.
        QCOMPARE(view.model()->rowCount(), 0);
        QVERIFY(messages.shown.isEmpty());
    }

    // The indicator column marks the current row only.
    void indicatorFollowsTheCurrentRow()
    {
        TestContext test;
        for (int i = 0; i < 3; ++i)
            WriteLog(test.ctx, QStringLiteral("Actiunea %1").arg(i));
        TLogView view{CurrentTestContext()};
        view.load(test.ctx.db);
        auto marks = [&view] {
            QStringList m;
            for (int r = 0; r < view.model()->rowCount(); ++r)
                m << view.model()->headerData(r, Qt::Vertical).toString();
            return m;
        };
        // The vertical header shows the marker on the current row only; it starts on row 0 and
        // moves with setCurrentIndex.
        QCOMPARE(marks(), (QStringList{QStringLiteral("\u25B6"), "", ""}));
        view.Grid->setCurrentIndex(view.model()->index(2, 1));
        QCOMPARE(marks(), (QStringList{"", "", QStringLiteral("\u25B6")}));
    }
};

QTEST_MAIN(TestLogView)
#include "tst_logview.moc"
