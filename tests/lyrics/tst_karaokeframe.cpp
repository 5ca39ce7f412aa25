// Karaoke frames as a function of time: the video's schedule of lines, rows and countdowns, and
// the wipe of pieces and morae.

#include "lyrics/formats/exporttext.h"
#include "lyrics/karaokeframe.h"
#include "lyrics/reader.h"

#include "settings/corevalues.h"

#include <QTest>
#include <optional>

using namespace utamark;

namespace {

// A line of one-character pieces tagged at `tags` (ms), sung through by `end`.
SungLine Line(std::vector<int> tags, int end) {
    SungLine line;
    for (std::size_t k = 0; k < tags.size(); ++k)
        line.pieces.push_back({QString(QChar(u'あ' + int(k))), tags[k],
                               k + 1 < tags.size() ? tags[k + 1] : end, {}});
    line.begin = tags.front();
    line.end = end;
    return line;
}

std::optional<FrameLine> Shown(const KaraokeFrame& f, int line) {
    for (const FrameLine& l : f.lines)
        if (l.line == line)
            return l;
    return std::nullopt;
}

} // namespace

class TestKaraokeFrame : public QObject {
    Q_OBJECT
private slots:
    void wipeIsProportionalAndClamped_data() {
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("width30");
        QTest::newRow("before") << 999 << 1000 << 1500 << 0.0 << 0;
        QTest::newRow("at the tag") << 1000 << 1000 << 1500 << 0.0 << 0;
        QTest::newRow("a fifth") << 1100 << 1000 << 1500 << 0.2 << 6;
        QTest::newRow("rounded down") << 1099 << 1000 << 1500 << 0.198 << 5;
        QTest::newRow("at the next tag") << 1500 << 1000 << 1500 << 1.0 << 30;
        QTest::newRow("no time to share") << 1000 << 1000 << 1000 << 1.0 << 30;
        QTest::newRow("tags out of order") << 900 << 1000 << 800 << 0.0 << 0;
    }
    void wipeIsProportionalAndClamped() {
        QFETCH(int, now);
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(double, fraction);
        QFETCH(int, width30);
        QCOMPARE(WipeFraction(now, begin, end), fraction);
        QCOMPARE(WipeWidth(now, begin, end, 30), width30);
    }

    void linesTakeTurnsOnTwoRowsAndShowAheadOfTheirFirstTag() {
        const KaraokeTimeline t({Line({1000, 1500}, 2000), Line({2500, 3000}, 3500),
                                 Line({4000, 4500}, 5000), Line({5500, 6000}, 6500)});
        const auto& s = t.schedule();
        QCOMPARE(s.size(), 4u);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(s[std::size_t(i)].row, i % 2);
        // Line 3 takes line 1's row once line 1 is sung, a second before its own first tag.
        QCOMPARE(s[0].leave, 2500);
        QCOMPARE(s[2].appear, 2500);
        QVERIFY(s[3].appear <= 5500 - KaraokeTimeline::kLeadInMs);
        QCOMPARE(s[3].appear, s[1].leave);
        for (std::size_t i = 0; i < s.size(); ++i) {
            QVERIFY(s[i].appear <= t.lines()[i].begin - KaraokeTimeline::kLeadInMs);
            QVERIFY(s[i].leave >= t.lines()[i].end);
        }
        // Never more than one line on a row.
        for (int ms = 0; ms < 8000; ms += 10) {
            const KaraokeFrame f = t.frameAt(ms);
            QVERIFY(f.lines.size() <= 2);
            if (f.lines.size() == 2)
                QVERIFY(f.lines[0].row != f.lines[1].row);
        }
        QVERIFY(t.frameAt(7000).lines.empty());
    }

    void aRowThatFreesUpLateShowsItsNextLineThen() {
        // Line 1 is sung until 4.8 s; line 3 begins at 5.0 s and shows as soon as its row frees.
        const KaraokeTimeline t(
            {Line({1000}, 4800), Line({2000}, 4900), Line({5000}, 5500), Line({5100}, 6000)});
        QCOMPARE(t.schedule()[0].leave, 4800);
        QCOMPARE(t.schedule()[2].appear, 4800);
        QVERIFY(Shown(t.frameAt(4799), 0));
        QVERIFY(!Shown(t.frameAt(4799), 2));
        QVERIFY(Shown(t.frameAt(4800), 2));
    }

    // Lines timed out of order (later lines earlier in the song) would otherwise all stand on
    // their rows at once; a row shows one line at a time.
    void aRowShowsOneLineAtATimeWhateverTheOrderOfTimes() {
        // Long lines and short ones, at times that jump back and forth.
        std::vector<SungLine> lines;
        for (int i = 0; i < 40; ++i) {
            const int begin = 1000 + i * 7919 % 50000;
            lines.push_back(Line({begin}, begin + 500 + i * 104729 % 20000));
        }
        const KaraokeTimeline t(lines);
        int shown = 0;
        for (int ms = 0; ms < 80000; ms += 100) {
            const KaraokeFrame f = t.frameAt(ms);
            int onRow[2] = {0, 0};
            for (const FrameLine& l : f.lines)
                ++onRow[l.row];
            QVERIFY2(
                onRow[0] <= 1 && onRow[1] <= 1,
                qPrintable(QStringLiteral("%1 ms: %2 and %3").arg(ms).arg(onRow[0]).arg(onRow[1])));
            shown += int(f.lines.size());
        }
        QVERIFY(shown > 0);
    }

    void countdownBeforeTheFirstLineAndAfterALongGap_data() {
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("countdown");
        QTest::newRow("4.99 s") << 4990 << false;
        QTest::newRow("5 s") << 5000 << true;
        QTest::newRow("20 s") << 20000 << true;
    }
    void countdownBeforeTheFirstLineAndAfterALongGap() {
        QFETCH(int, gap);
        QFETCH(bool, countdown);
        const int second = 8000 + gap;
        const KaraokeTimeline t({Line({6000, 6400, 7000}, 8000), Line({second}, second + 1000)});
        const VideoLineSlot& first = t.schedule()[0];
        QVERIFY(first.countdown);
        QCOMPARE(first.beat, 400); // from the first two tags
        QCOMPARE(first.countdownFrom, 6000 - 4 * 400);
        QCOMPARE(t.schedule()[1].countdown, countdown);
        if (countdown) {
            QCOMPARE(t.schedule()[1].beat, KaraokeTimeline::kDefaultBeatMs); // one tag only
            QVERIFY(t.schedule()[1].appear <= t.schedule()[1].countdownFrom);
        }
        // Four dots, one going out per beat, the last with the first tag.
        QCOMPARE(Shown(t.frameAt(4399), 0)->dots, 0);
        const std::vector<std::pair<int, int>> dots = {
            {4400, 4}, {4799, 4}, {4800, 3}, {5200, 2}, {5600, 1}, {5999, 1}, {6000, 0}};
        for (const auto& [ms, n] : dots)
            QCOMPARE(Shown(t.frameAt(ms), 0)->dots, n);
    }

    void titleCardOnlyWithALongLeadIn_data() {
        QTest::addColumn<int>("firstTag");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("card");
        QTest::newRow("4 s") << 4000 << "歌" << true;
        QTest::newRow("3.99 s") << 3990 << "歌" << false;
        QTest::newRow("no title") << 9000 << "" << false;
    }
    void titleCardOnlyWithALongLeadIn() {
        QFETCH(int, firstTag);
        QFETCH(QString, title);
        QFETCH(bool, card);
        const KaraokeTimeline t({Line({firstTag}, firstTag + 500)}, title);
        QCOMPARE(t.frameAt(0).title, card);
        QCOMPARE(t.frameAt(KaraokeTimeline::kTitleMs - 1).title, card);
        QVERIFY(!t.frameAt(KaraokeTimeline::kTitleMs).title);
    }

    void piecesWipeFromTagToTagAndReadingsMoraByMora() {
        SungLine line = Line({1000, 2000}, 3000);
        // Text before the first tag is sung with it.
        line.pieces.insert(line.pieces.begin(), SungPiece{QStringLiteral("「"), -1, 1000, {}});
        // The second piece is read in three morae at their own times.
        line.pieces[2].reading = {{QStringLiteral("あ"), 2000, 2200},
                                  {QStringLiteral("し"), 2200, 2800},
                                  {QStringLiteral("た"), 2800, 3000}};
        const KaraokeTimeline t({line});
        std::optional<FrameLine> f = Shown(t.frameAt(999), 0);
        QVERIFY(f);
        QCOMPARE(f->wipe, (std::vector<double>{0.0, 0.0, 0.0}));
        f = Shown(t.frameAt(1500), 0);
        QCOMPARE(f->wipe, (std::vector<double>{1.0, 0.5, 0.0}));
        f = Shown(t.frameAt(2500), 0);
        QCOMPARE(f->moraWipe[2], (std::vector<double>{1.0, 0.5, 0.0}));
        QCOMPARE(f->wipe[2], 0.5); // in step with the reading
        f = Shown(t.frameAt(2999), 0);
        QVERIFY(f->wipe[2] < 1.0);
        f = Shown(t.frameAt(3000), 0);
        QCOMPARE(f->wipe[2], 1.0); // sung with its last mora
        // The wipe never runs backwards.
        std::vector<double> last(3, 0.0);
        for (int ms = 0; ms < 3500; ms += 7) {
            const std::optional<FrameLine> g = Shown(t.frameAt(ms), 0);
            QVERIFY(g);
            for (std::size_t k = 0; k < 3; ++k) {
                QVERIFY(g->wipe[k] >= last[k]);
                last[k] = g->wipe[k];
            }
        }
    }

    void documentLinesHoldTheirLastPieceOnlySoLongBeforeAGap() {
        const Settings settings = DefaultSettings();
        FixedCellMetrics metrics;
        LyricsDocument doc(metrics, CellLayoutFrom(settings));
        // The first line has no end tag and the next begins 20 s later; the second has one.
        // An untimed line in front is left out, but counts in the lines' numbers.
        LoadLyricsText(doc, QStringLiteral("らら\r\n"
                                           "[00:01:00]あ[00:01:50]い\r\n"
                                           "[00:21:50]う[00:22:00]え[00:22:50]\r\n"));
        const std::vector<SungLine> lines = SungLinesOf(doc);
        QCOMPARE(lines.size(), 2u);
        QCOMPARE(lines[0].number, 2);
        QCOMPARE(lines[1].number, 3);
        QCOMPARE(lines[0].text(), QStringLiteral("あい"));
        QCOMPARE(lines[0].pieces[1].end, 1500 + kLastLineHoldMs);
        QCOMPARE(lines[0].end, 1500 + kLastLineHoldMs);
        QCOMPARE(lines[1].end, 22500);
        QCOMPARE(lines[1].pieces[1].end, 22500);
        QVERIFY(KaraokeTimeline(lines).schedule()[1].countdown);
    }

    // Bases with readings become pieces of their own; each mora is sung at its time, untimed
    // morae share the time to the next tag evenly, and the base is sung with its last mora.
    void rubiesGivePiecesWithTimedMorae() {
        const Settings settings = DefaultSettings();
        FixedCellMetrics metrics;
        LyricsDocument doc(metrics, CellLayoutFrom(settings));
        LoadLyricsText(doc, QStringLiteral("[00:01:00]島[00:02:00]明日[00:05:00]へ[00:06:00]\r\n"
                                           "\r\n"
                                           "@Ruby1=島,し[00:00:50]ま\r\n"
                                           "@Ruby2=明日,あした\r\n"));
        QCOMPARE(doc.rubies.size(), 2u);
        QCOMPARE(DocumentTitle(doc), QString());
        LyricsDocument titled(metrics, CellLayoutFrom(settings));
        LoadLyricsText(titled, QStringLiteral("[00:01:00]あ\r\n\r\n@Artist=誰か\r\n@Title= 島の歌 \r\n"));
        QCOMPARE(DocumentTitle(titled), QStringLiteral("島の歌"));
        // The song's title: its own, else the media file's name.
        titled.state.MediaTitle = doc.state.MediaTitle = QStringLiteral("song");
        QCOMPARE(SongTitle(titled), QStringLiteral("島の歌"));
        QCOMPARE(SongTitle(doc), QStringLiteral("song"));
        const std::vector<SungLine> lines = SungLinesOf(doc);
        QCOMPARE(lines.size(), 1u);
        const SungLine& line = lines[0];
        QStringList pieces;
        for (const SungPiece& p : line.pieces) {
            QStringList morae;
            for (const SungMora& m : p.reading)
                morae << QStringLiteral("%1 %2-%3").arg(m.text).arg(m.begin).arg(m.end);
            pieces << QStringLiteral("%1 %2-%3").arg(p.text).arg(p.begin).arg(p.end) +
                          (morae.isEmpty() ? QString() : QStringLiteral(" (") + morae.join(QStringLiteral(", ")) + QStringLiteral(")"));
        }
        QCOMPARE(pieces, (QStringList{"島 1000-2000 (し 1000-1500, ま 1500-2000)",
                                      "明日 2000-5000 (あ 2000-3000, し 3000-4000, た 4000-5000)",
                                      "へ 5000-6000"}));
        QCOMPARE(line.end, 6000);
        const KaraokeTimeline t(lines);
        const std::optional<FrameLine> f = Shown(t.frameAt(3500), 0);
        QVERIFY(f);
        QCOMPARE(f->moraWipe[1], (std::vector<double>{1.0, 0.5, 0.0}));
        QCOMPARE(f->wipe[1], 0.5);
        QCOMPARE(Shown(t.frameAt(4999), 0)->wipe[1] < 1.0, true);
        QCOMPARE(Shown(t.frameAt(5000), 0)->wipe[1], 1.0);
    }
};

QTEST_GUILESS_MAIN(TestKaraokeFrame)
#include "tst_karaokeframe.moc"
