// Where a replay starts and which span a line loop covers, read from the cells.

#include "lyrics/linetiming.h"
#include "lyricstestutil.h"

#include <QTest>

using namespace utamark;

class LineTimingTest : public QObject {
    Q_OBJECT
private slots:
    void lineSpan_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("startMs"); // -1: no span
        QTest::addColumn<int>("endMs");

        // Cells: 1 あ, 2 い, 3 ↓, 4 う, 5 ↓ (the last line-end).
        QTest::newRow("to the next line's first tag")
            << "[00:00:50]あい\n[00:01:10]う" << 2 << 500 << 1100;
        // Asking from cell 3, the line's ↓, gives the same span as asking from a character of that
        // line.
        QTest::newRow("from the line-end cell too")
            << "[00:00:50]あい\n[00:01:10]う" << 3 << 500 << 1100;
        // The line's first tag sits on cell 2. The span starts at that tag's 600 ms even though
        // cell 1 is queried.
        QTest::newRow("first tag of the line, not of its first cell")
            << "あ[00:00:60]い\n[00:01:10]う" << 1 << 600 << 1100;
        QTest::newRow("next line's first tag further in")
            << "[00:00:50]あい\nう[00:01:30]え" << 1 << 500 << 1300;
        QTest::newRow("line-end tag when the next line has none")
            << "[00:00:50]あい[00:00:90]\nう" << 2 << 500 << 900;
        // Cell 3 is い on the last line. No line follows, so its line-end tag at 800 ms closes the
        // span.
        QTest::newRow("last line ends at its line-end tag")
            << "[00:00:10]あ\n[00:00:50]い[00:00:80]" << 3 << 500 << 800;
        QTest::newRow("no tag in the line") << "あい\n[00:01:10]う" << 1 << -1 << -1;
        QTest::newRow("no end") << "[00:00:50]あい\nう" << 1 << -1 << -1;
        // The next line's tag, 400 ms, comes before 500 ms, so no span is returned.
        QTest::newRow("end not after start") << "[00:00:50]あい\n[00:00:40]う" << 1 << -1 << -1;
    }
    void lineSpan() {
        QFETCH(QString, text);
        QFETCH(int, cell);
        QFETCH(int, startMs);
        QFETCH(int, endMs);
        test::Doc d(text);
        // LineSpanOf returns an optional span. Rows with -1 expect no span at all.
        const auto span = LineSpanOf(d.doc, cell);
        QCOMPARE(span.has_value(), startMs >= 0);
        if (span) {
            QCOMPARE(span->startMs, startMs);
            QCOMPARE(span->endMs, endMs);
        }
    }

    void replayStart_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("startMs");

        // Cell 2's tag is 5000 ms, and 5000 − 2000 gives 3000.
        QTest::newRow("lead before the cell's tag") << "あ[00:05:00]い" << 2 << 3000;
        // Cell 2 has no tag. It goes by cell 1's 4000 ms, so 4000 − 2000 gives 2000.
        QTest::newRow("untagged cell: the last tag before it") << "[00:04:00]あい" << 2 << 2000;
        // 1000 − 2000 would be negative, so the start is clamped to 0.
        QTest::newRow("never below 0") << "[00:01:00]あ" << 1 << 0;
        QTest::newRow("nothing tagged before") << "あ[00:05:00]い" << 1 << 0;
    }
    void replayStart() {
        QFETCH(QString, text);
        QFETCH(int, cell);
        QFETCH(int, startMs);
        test::Doc d(text);
        // The third argument is the 2000 ms lead that each row's arithmetic subtracts.
        QCOMPARE(ReplayStartMsec(d.doc, cell, 2000), startMs);
    }
};

QTEST_GUILESS_MAIN(LineTimingTest)
#include "tst_linetiming.moc"
