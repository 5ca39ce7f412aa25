// Where a dragged or snapped tag may go, and the time the lane shows for a line.

#include "lyrics/document.h"
#include "lyrics/documenteditor.h"
#include "waveform/tagrefine.h"

#include <QTest>

using namespace utamark;

namespace {

// Cells 1..n from text, laid out with fixed metrics.
struct Doc {
    FixedCellMetrics metrics;
    LyricsDocument doc{metrics};
    DocumentEditor edits{doc};
    explicit Doc(const QString& text) { edits.replaceText(text); }
};

} // namespace

class TestTagRefine : public QObject {
    Q_OBJECT

private slots:
    void limitsAreTheNearestTaggedNeighboursAndTheMedia_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("mediaMs");
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        const QString t = QStringLiteral("[00:01:00]あい[00:02:00]う[00:03:00]え\n");
        QTest::newRow("between two") << t << 3 << 10000 << 1000 << 3000;
        QTest::newRow("untagged neighbours are skipped") << t << 1 << 10000 << 0 << 2000;
        QTest::newRow("the last runs to the media's end") << t << 4 << 10000 << 2000 << 10000;
        QTest::newRow("media shorter than the next tag") << t << 3 << 2500 << 1000 << 2500;
        QTest::newRow("no media: up to the largest tag") << t << 4 << 0 << 2000 << 5999990;
        QTest::newRow("neighbours out of order leave no room")
            << QStringLiteral("[00:03:00]あ[00:02:00]い[00:01:00]う\n") << 2 << 10000 << 3000
            << 3000;
    }
    void limitsAreTheNearestTaggedNeighboursAndTheMedia() {
        QFETCH(QString, text);
        QFETCH(int, cell);
        QFETCH(int, mediaMs);
        QFETCH(int, lo);
        QFETCH(int, hi);
        Doc d(text);
        const TagLimits l = TagLimitsFor(d.doc, cell, mediaMs);
        QCOMPARE(l.lo, lo);
        QCOMPARE(l.hi, hi);
    }

    // With a reading, the stops are sung in order: the base's tag, its morae, then the cell
    // after it (cells あ 明 日 う ↓; the morae あ し た at 2.0, 2.5 and 4.0 s, し untimed in the
    // second row).
    void limitsGoByTheStopsOfReadings_data() {
        QTest::addColumn<bool>("untimed");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("mora");
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        QTest::newRow("a mora between its neighbours") << false << 2 << 1 << 2000 << 4000;
        QTest::newRow("the last mora up to the next cell") << false << 2 << 2 << 2500 << 5000;
        QTest::newRow("the base up to its second mora") << false << 2 << 0 << 1000 << 2500;
        QTest::newRow("the cell before up to the base") << false << 1 << 0 << 0 << 2000;
        QTest::newRow("the cell after from the last mora") << false << 4 << 0 << 4000 << 10000;
        QTest::newRow("an untimed mora is passed") << true << 2 << 2 << 2000 << 5000;
    }
    void limitsGoByTheStopsOfReadings() {
        QFETCH(bool, untimed);
        QFETCH(int, cell);
        QFETCH(int, mora);
        QFETCH(int, lo);
        QFETCH(int, hi);
        Doc d(QStringLiteral("[00:01:00]あ[00:02:00]明日[00:05:00]う\n\n"
                             "@Ruby1=明日,あ[00:00:50]し[00:02:00]た\n"));
        QCOMPARE(d.doc.rubies.size(), 1u);
        QCOMPARE(d.doc.rubies[0].morae.size(), 3u);
        if (untimed)
            d.edits.setMoraTag(2, 1, QString());
        const TagLimits l = TagLimitsFor(d.doc, cell, 10000, mora);
        QCOMPARE(l.lo, lo);
        QCOMPARE(l.hi, hi);
    }

    void dragLandsOnStepsOrOnsetsWithinLimits_data() {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<int>("expected");
        QTest::newRow("rounds to 10 ms") << 1234 << false << 1230;
        QTest::newRow("rounds up") << 1235 << false << 1240;
        QTest::newRow("snaps within 50 ms") << 1460 << true << 1503;
        QTest::newRow("no onset near: steps") << 1300 << true << 1300;
        QTest::newRow("clamped low") << 200 << false << 1000;
        QTest::newRow("snap never passes a limit") << 2990 << true << 3000;
    }
    void dragLandsOnStepsOrOnsetsWithinLimits() {
        QFETCH(int, wanted);
        QFETCH(bool, snap);
        QFETCH(int, expected);
        Waveform w;
        w.onsetsMs = {1503, 3020};
        QCOMPARE(RefinedTagMs(wanted, TagLimits{1000, 3000}, &w, snap), expected);
    }

    void snapTargetIsTheNearestOnsetInsideTheLimits() {
        Doc d(QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]う\nえ\n"));
        Waveform w;
        w.onsetsMs = {950, 1870, 2300, 3010};
        QCOMPARE(SnapTargetFor(d.doc, 2, w, 10000), std::optional<int>(1870));
        // 950 is nearer to 1000 but the earlier neighbour has nothing before it to cross.
        QCOMPARE(SnapTargetFor(d.doc, 1, w, 10000), std::optional<int>(950));
        // 3010 lies past the media's end.
        QCOMPARE(SnapTargetFor(d.doc, 3, w, 3005), std::optional<int>(2300));
        QCOMPARE(SnapTargetFor(d.doc, 5, w, 10000), std::nullopt); // untagged
        w.onsetsMs = {4000};
        QCOMPARE(SnapTargetFor(d.doc, 2, w, 10000), std::nullopt);
    }

    void spanCoversTheLineWithAMargin() {
        Doc d(QStringLiteral("[00:10:00]あ[00:13:00]い\nう[00:20:00]え\nお\n"));
        // Line 1 is cells 1..3 (with its line end).
        QCOMPARE(d.doc.lineCellsAt(2), (CellRange{1, 3}));
        TimeSpan s = LaneSpanFor(d.doc, 1);
        QCOMPARE(s.fromMs, 9000);
        QCOMPARE(s.toMs, 14000);
        s = LaneSpanFor(d.doc, 4); // one tag: at least 4 s
        QCOMPARE(s.toMs - s.fromMs, 4000);
        QVERIFY(s.fromMs <= 19000 && s.toMs >= 21000);
        s = LaneSpanFor(d.doc, 7); // no tag: after the last one before
        QCOMPARE(s.fromMs, 20000);
        QCOMPARE(s.toMs, 24000);
    }
};

QTEST_GUILESS_MAIN(TestTagRefine)
#include "tst_tagrefine.moc"
