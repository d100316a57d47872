// The RTF template engine on small hand-written templates: header and body, placeholders, runs,
// copies, escaping of values and the choice of output names.
#include "documents/rtfreplace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// init() runs before every test slot, so each test writes its template and output into a new,
// empty folder.
class TestRtfReplace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void fills_data();
    void fills();
    void escapesValues();
    void rtfValuesStayRtf();
    void copiesAreSeparatedByPage();
    void refusesMissingOrEmptyTemplate();
    void choosesFreeOutputName();
    void runCursorAcrossCalls();

private:
    // Returns an empty path when the file cannot be created.
    QString write(const QString &name, const QByteArray &bytes);
    QByteArray fill(const QByteArray &tpl, const QStringList &pairs, int copies = 1);
    // Held by pointer so init() can replace it, which deletes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRtfReplace::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestRtfReplace::write(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(m_dir->path()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

// Fills tpl with pairs given as placeholder, value, placeholder, value...
QByteArray TestRtfReplace::fill(const QByteArray &tpl, const QStringList &pairs, int copies)
{
    // Shows the call order the engine expects: set the source and destination, WriteHeader, the
    // pairs, AppendBody, then WriteClosing.
    TRTFReplace rtf;
    rtf.RTFSursa = write(QStringLiteral("t.rtf"), tpl);
    rtf.RTFDest = QDir(m_dir->path()).filePath(QStringLiteral("out.rtf"));
    if (!rtf.WriteHeader())
        return "<no header>";
    // Steps by two. A trailing placeholder without a value is ignored.
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        rtf.AddPair(pairs[i], pairs[i + 1]);
    rtf.AppendBody(copies);
    rtf.WriteClosing();
    QFile f(rtf.RTFDest);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void TestRtfReplace::fills_data()
{
    QTest::addColumn<QByteArray>("tpl");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QByteArray>("expected");

    // Template lines end in LF, but the output lines end in CRLF, so expected texts built from
    // head are converted this way.
    const auto crlf = [](QByteArray text) { return text.replace("\n", "\r\n"); };
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg1250\n{\\fonttbl{\\f0 Arial;}}\n";
    // Text before \pard on the same line stays in the header, and \pard starts a new line in the
    // output.
    QTest::newRow("pard in the middle of a line")
        << head + "\\f0\\fs20 \\pard\\plain Nr. [NR]\\par\n}\n"
        << QStringList{"[NR]", "17"}
        << QByteArray("{\\rtf1\\ansi\\ansicpg1250\r\n{\\fonttbl{\\f0 Arial;}}\r\n\\f0\\fs20\r\n"
                      "\\pard\\plain Nr. 17\\par\r\n}\r\n");
    QTest::newRow("case of the placeholder does not matter")
        << head + "\\pard [Titular] si [TITULAR]\\par\n}" << QStringList{"[TITULAR]", "Pop Ion"}
        << crlf(head) + "\\pard Pop Ion si Pop Ion\\par\r\n}\r\n";
    // For example, "Rol [ROL]." becomes "Rol ..........." : ten stops from the empty value plus
    // the template's own.
    QTest::newRow("empty value is ten full stops")
        << head + "\\pard Rol [ROL].\\par\n}" << QStringList{"[ROL]", ""}
        << crlf(head) + "\\pard Rol ...........\\par\r\n}\r\n";
    // Three values for one placeholder repeat its whole line three times. The template's
    // "[Continut]" matches the pairs' "[CONTINUT]".
    QTest::newRow("run of three repeats the line")
        << head + "\\pard Avand:\n\\par [Continut]\n\\par Final [AN]}"
        << QStringList{"[AN]", "2012", "[CONTINUT]", "a", "[CONTINUT]", "b", "[CONTINUT]", "c"}
        << crlf(head) + "\\pard Avand:\r\n\\par a\r\n\\par b\r\n\\par c\r\n\\par Final 2012\r\n}\r\n";
    // Each repeated line also gets the single value of [AN], whether [AN] was added before or
    // after the run.
    QTest::newRow("run line keeps its plain placeholders")
        << head + "\\pard\n[AN]: [CONTINUT]\\par\n}"
        << QStringList{"[CONTINUT]", "a", "[CONTINUT]", "b", "[AN]", "2012"}
        << crlf(head) + "\\pard\r\n2012: a\\par\r\n2012: b\\par\r\n}\r\n";
    QTest::newRow("duplicate not consecutive: first value")
        << head + "\\pard [X] [Y]\\par\n}" << QStringList{"[X]", "1", "[Y]", "y", "[X]", "2"}
        << crlf(head) + "\\pard 1 y\\par\r\n}\r\n";
    // Replacement works line by line, so a placeholder broken by a line end is not matched.
    QTest::newRow("placeholder split across lines is left as typed")
        << head + "\\pard [JU\nDET] [JUDET]\\par\n}" << QStringList{"[JUDET]", "Olt"}
        << crlf(head) + "\\pard [JU\r\nDET] Olt\\par\r\n}\r\n";
    QTest::newRow("value holding its own placeholder does not loop")
        << head + "\\pard [A] [A]\\par\n}" << QStringList{"[A]", "x[A]"}
        << crlf(head) + "\\pard x[A] x[A]\\par\r\n}\r\n";
    // Inserted values are not scanned again, so "[CAP1]" and "[ROL]" inside the value of [OBS]
    // stay as typed.
    QTest::newRow("a value is never read again for placeholders")
        << head + "\\pard Alte mentiuni: [OBS]; membri: [CAP1]\\par\n}"
        << QStringList{"[OBS]", "vezi [CAP1] si [ROL]", "[CAP1]", "POPESCU ION", "[ROL]", "12"}
        << crlf(head) + "\\pard Alte mentiuni: vezi [CAP1] si [ROL]; membri: POPESCU ION\\par\r\n}\r\n";
    QTest::newRow("unknown placeholders stay")
        << head + "\\pard [CAP2A1+2+3]\\par\n}" << QStringList{"[CAP3]", "x"}
        << crlf(head) + "\\pard [CAP2A1+2+3]\\par\r\n}\r\n";
    QTest::newRow("groups inside the body are kept whole")
        << head + "\\pard {\\b [NR]\n}\\par\n{\\i x}}\n"
        << QStringList{"[NR]", "5"} << crlf(head) + "\\pard {\\b 5\r\n}\\par\r\n{\\i x}\r\n}\r\n";
    // Without \pard, the whole template is written as header. It is then written again without its
    // last brace, before the closing brace.
    QTest::newRow("no pard: everything is header") << QByteArray("{\\rtf1 abc}\n") << QStringList{}
                                                   << QByteArray("{\\rtf1 abc}\r\n{\\rtf1 abc\r\n}\r\n");
}

void TestRtfReplace::fills()
{
    QFETCH(QByteArray, tpl);
    QFETCH(QStringList, pairs);
    QFETCH(QByteArray, expected);
    QCOMPARE(fill(tpl, pairs), expected);
}

void TestRtfReplace::escapesValues()
{
    const QByteArray out =
        fill("{\\rtf1\\ansi\n\\pard [M]\\par\n}", {"[M]", QString::fromUtf8("\\par}{\\b x} ăâîșțşţ")});
    QCOMPARE(out,
             QByteArray("{\\rtf1\\ansi\r\n\\pard \\\\par\\}\\{\\\\b x\\} \\u259\\'e3\\u226\\'e2\\u238\\'ee"
                        "\\u537\\'ba\\u539\\'fe\\u351\\'ba\\u355\\'fe\\par\r\n}\r\n"));
}

void TestRtfReplace::rtfValuesStayRtf()
{
    TRTFReplace rtf;
    rtf.RTFSursa = write("t.rtf", "{\\rtf1\n\\pard [CAP2B]\\par\n}");
    rtf.RTFDest = QDir(m_dir->path()).filePath("out.rtf");
    QVERIFY(rtf.WriteHeader());
    // AddRtfPair inserts its value as RTF, so "\par" stays a paragraph break here instead of being
    // escaped.
    rtf.AddRtfPair("[CAP2B]", "Tarlaua 1 \\par Tarlaua 2");
    rtf.AppendBody();
    rtf.WriteClosing();
    QFile f(rtf.RTFDest);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("{\\rtf1\r\n\\pard Tarlaua 1 \\par Tarlaua 2\\par\r\n}\r\n"));
    // After AppendBody no pairs are left.
    QCOMPARE(rtf.PairCount(), 0);
}

void TestRtfReplace::copiesAreSeparatedByPage()
{
    // Two copies of the body are separated by a line holding \page, and the header and closing are
    // written only once.
    QCOMPARE(fill("{\\rtf1\n{\\fonttbl}\n\\pard [N]\\par\n}\n", {"[N]", "1"}, 2),
             QByteArray("{\\rtf1\r\n{\\fonttbl}\r\n\\pard 1\\par\r\n\\page\r\n\\pard 1\\par\r\n}\r\n"));
}

void TestRtfReplace::refusesMissingOrEmptyTemplate()
{
    TRTFReplace rtf;
    rtf.RTFDest = QDir(m_dir->path()).filePath("out.rtf");
    // With no source set, a missing source or an empty source, WriteHeader fails, and the
    // destination is never created.
    QVERIFY(!rtf.WriteHeader());
    rtf.RTFSursa = QDir(m_dir->path()).filePath("absent.rtf");
    QVERIFY(!rtf.WriteHeader());
    QVERIFY(!QFile::exists(rtf.RTFDest));
    rtf.RTFSursa = write("empty.rtf", "");
    QVERIFY(!rtf.WriteHeader());
    QVERIFY(!QFile::exists(rtf.RTFDest));
    rtf.RTFDest.clear();
    // With no destination, AppendBody throws RtfError instead of returning a status.
    QVERIFY_THROWS_EXCEPTION(RtfError, rtf.AppendBody());
}

void TestRtfReplace::choosesFreeOutputName()
{
    const QString base = QDir(m_dir->path()).filePath("Adev");
    TRTFReplace rtf;
    // Names are the base plus a number plus ".rtf", tried from 0 upward.
    QVERIFY(rtf.ChooseOutputName(base));
    QCOMPARE(rtf.RTFDest, base + "0.rtf");
    // An older result that can be deleted is replaced; one that cannot (here a folder, as a
    // document held open would be on some systems) is skipped.
    write("Adev0.rtf", "old");
    QVERIFY(rtf.ChooseOutputName(base));
    QCOMPARE(rtf.RTFDest, base + "0.rtf");
    // The reused name is deleted when it is chosen, so the old content cannot stay in the new
    // result.
    QVERIFY(!QFile::exists(base + "0.rtf"));
    QVERIFY(QDir(m_dir->path()).mkdir("Adev0.rtf"));
    QVERIFY(rtf.ChooseOutputName(base));
    QCOMPARE(rtf.RTFDest, base + "1.rtf");
    // A document open in LibreOffice is kept although it could be deleted.
    write("Adev1.rtf", "open");
    write(".~lock.Adev1.rtf#", "lock");
    QVERIFY(rtf.ChooseOutputName(base));
    QCOMPARE(rtf.RTFDest, base + "2.rtf");
    QVERIFY(QFile::exists(base + "1.rtf"));
    QFile::remove(base + "1.rtf");
    QFile::remove(QDir(m_dir->path()).filePath(".~lock.Adev1.rtf#"));
    // With Adev0.rtf to Adev99.rtf all taken by folders, no name is free, and RTFDest is cleared
    // on failure.
    for (int n = 1; n < 100; ++n)
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Adev%1.rtf").arg(n)));
    QVERIFY(!rtf.ChooseOutputName(base));
    QVERIFY(rtf.RTFDest.isEmpty());
}

void TestRtfReplace::runCursorAcrossCalls()
{
    TRTFReplace rtf;
    rtf.AddPair("[C]", "a");
    rtf.AddPair("[C]", "b");
    rtf.AddPair("[D]", "d");
    // Two occurrences in one copy take successive values; once used up the run ends.
    QCOMPARE(rtf.ReplaceLine("[C] [C] [C]"), QByteArray("a b b"));
    QCOMPARE(rtf.RunCursor(), -1);
    // The match ignores case. Across calls each line takes the next value: the cursor is at 1
    // after "a" and at -1 again after "b".
    QCOMPARE(rtf.ReplaceLine("[c]"), QByteArray("a"));
    QCOMPARE(rtf.RunCursor(), 1);
    QCOMPARE(rtf.ReplaceLine("[c]"), QByteArray("b"));
    QCOMPARE(rtf.RunCursor(), -1);
    // A line without placeholders comes back unchanged.
    QCOMPARE(rtf.ReplaceLine("nothing"), QByteArray("nothing"));
}

QTEST_APPLESS_MAIN(TestRtfReplace)
#include "tst_rtfreplace.moc"
