// The karaoke display driven by playback times directly, without widgets or a player: what it
// shows at a time, whatever it showed before, and in step with the video's frames.

#include "lyrics/karaokedisplay.h"
#include "lyrics/karaokeframe.h"
#include "lyrics/reader.h"
#include "settings/corevalues.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <QTest>
#include <set>

using namespace utamark;

namespace {

struct Display {
    Settings settings = DefaultSettings();
    FixedCellMetrics metrics;
    LyricsDocument doc{metrics, CellLayoutFrom(settings)};
    KaraokeDisplay display{doc};

    explicit Display(const QString& text, int current = 1) {
        LoadLyricsText(doc, text);
        doc.GoToCell(current);
        display.reset();
    }

    // One letter per cell: d dark, l lit (the line being sung), s sung.
    QString shades() const {
        QString out;
        for (int i = 1; i <= doc.state.LastCell; ++i) {
            switch (display.shade(i)) {
            case PreviewShade::Inactive:
                out += u'd';
                break;
            case PreviewShade::ActiveLine:
                out += u'l';
                break;
            case PreviewShade::Active:
                out += u's';
                break;
            }
        }
        return out;
    }
    int width(int cell) const { return doc.obj[cell].Width; }
    // Everything the view draws from, as one text.
    QString state() const {
        QStringList wipes;
        for (const Ruby& r : doc.rubies)
            for (double w : display.readingWipes(r.firstCell))
                wipes << QString::number(w, 'f', 4);
        const PreviewOverlay& o = display.overlay();
        return QStringLiteral("%1 cell %2 line %3 overlay %4/%5/%6 readings %7")
            .arg(shades())
            .arg(doc.state.CursorIndex)
            .arg(doc.state.CurrentLine)
            .arg(o.cell)
            .arg(o.width)
            .arg(o.visible)
            .arg(wipes.join(u' '));
    }
};

// あい / う with five tags: cells あ い ↓ | う ↓.
const QString kExample =
    QStringLiteral("[00:01:00]あ[00:01:50]い[00:02:00]\n[00:03:00]う[00:03:50]");

// Three lines with readings, the first base at the start of the song.
const QString kSong = QStringLiteral(
    "[00:00:50]君[00:01:00]が[00:01:20]\n[00:01:30]あ[00:01:40]い[00:01:50]\n"
    "[00:02:00]三本[00:03:00]の[00:03:20]道[00:04:00]\n\n"
    "@Ruby1=君,き[00:00:25]み\n@Ruby2=三本,さん[00:00:50]ぼん\n@Ruby3=道,み[00:00:40]ち\n");

} // namespace

class KaraokeDisplayTest : public QObject {
    Q_OBJECT
private slots:
    // Each time on a display that shows nothing else first: the first character is wiped from
    // its tag on, a line lights with its first tag and stays lit until the next one's.
    void theWorkedExampleAtEachTime_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("shades");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("overlayShown");
        QTest::addColumn<int>("widthQuarters"); // of the current cell's width
        QTest::newRow("before the first tag") << 900 << "ddddd" << 1 << false << 0;
        QTest::newRow("the first tag") << 1000 << "llldd" << 1 << true << 0;
        QTest::newRow("half of the first character") << 1250 << "llldd" << 1 << true << 2;
        QTest::newRow("the second character begins") << 1500 << "slldd" << 2 << true << 0;
        QTest::newRow("three quarters of it") << 1875 << "slldd" << 2 << true << 3;
        QTest::newRow("the line sung: its hidden end") << 2000 << "ssldd" << 3 << false << 0;
        QTest::newRow("lit until the next line") << 2900 << "ssldd" << 3 << false << 0;
        QTest::newRow("the next line") << 3000 << "dddll" << 4 << true << 0;
        QTest::newRow("half of it") << 3250 << "dddll" << 4 << true << 2;
        QTest::newRow("the end") << 9000 << "dddsl" << 5 << false << 0;
    }
    void theWorkedExampleAtEachTime() {
        QFETCH(int, ms);
        QFETCH(QString, shades);
        QFETCH(int, current);
        QFETCH(bool, overlayShown);
        QFETCH(int, widthQuarters);
        Display d(kExample);
        d.display.ShowPreview(ms);
        QCOMPARE(d.shades(), shades);
        QCOMPARE(d.doc.state.CursorIndex, current);
        QCOMPARE(d.doc.state.CurrentLine, current >= 4 ? 2 : 1);
        QCOMPARE(d.display.overlay(),
                 (PreviewOverlay{current, widthQuarters * d.width(current) / 4, overlayShown}));
        // The rows the canvas moves by, and only the cells that changed.
        const KaraokeDisplay::Changes changes = d.display.takeChanges();
        QCOMPARE(changes.rows, current >= 4 ? 1 : 0);
        QCOMPARE(std::set<int>(changes.cells.begin(), changes.cells.end()).size(),
                 std::size_t(shades.size() - shades.count(u'd')));
    }

    // What shows at a time does not depend on what was shown before: times in order, in reverse,
    // at random and after a stop at the end all agree with a display that shows only that time.
    void whatShowsDependsOnlyOnTheTime() {
        std::vector<int> times;
        for (int ms = 0; ms <= 4500; ms += 70)
            times.push_back(ms);
        std::vector<int> shuffled = times;
        QRandomGenerator random(31);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        Display ordered(kSong), reversed(kSong), mixed(kSong);
        std::vector<QString> expected;
        for (int ms : times) {
            Display fresh(kSong);
            fresh.display.ShowPreview(ms);
            expected.push_back(fresh.state());
            ordered.display.ShowPreview(ms);
            QCOMPARE(ordered.state(), expected.back());
        }
        for (std::size_t k = times.size(); k-- > 0;) {
            reversed.display.ShowPreview(times[k]);
            QCOMPARE(reversed.state(), expected[k]);
        }
        for (int ms : shuffled) {
            mixed.display.ShowPreview(ms);
            const auto at = std::find(times.begin(), times.end(), ms) - times.begin();
            QCOMPARE(mixed.state(), expected[std::size_t(at)]);
        }
    }

    // The bases and their readings wipe as the video's frame has them at the same time, the
    // first base of the song included.
    void basesAndReadingsWipeAsTheVideoDoes() {
        Display d(kSong);
        const std::vector<SungLine> lines = SungLinesOf(d.doc);
        const KaraokeTimeline timeline(lines);
        QCOMPARE(lines.size(), 3u);
        const struct {
            int ms;
            std::size_t line;
        } times[] = {{500, 0}, {620, 0}, {800, 0}, {990, 0}, {2100, 2}, {2600, 2}, {3500, 2}};
        for (const auto& t : times) {
            d.display.ShowPreview(t.ms);
            const KaraokeFrame frame = timeline.frameAt(t.ms);
            const FrameLine* shown = nullptr;
            for (const FrameLine& f : frame.lines)
                shown = f.line == int(t.line) ? &f : shown;
            QVERIFY(shown);
            const SungLine& line = lines[t.line];
            for (std::size_t k = 0; k < line.pieces.size(); ++k) {
                const SungPiece& piece = line.pieces[k];
                if (piece.reading.empty())
                    continue;
                const std::vector<double> wipes = d.display.readingWipes(piece.firstCell);
                QCOMPARE(wipes, shown->moraWipe[k]);
                // The base's cells together: as far as the reading.
                int sung = 0, total = 0;
                for (int i = piece.firstCell; i <= piece.lastCell; ++i) {
                    total += d.width(i);
                    const bool full = d.display.shade(i) == PreviewShade::Active;
                    const bool partial = d.display.overlay().cell == i;
                    QVERIFY(full || partial || d.display.shade(i) == PreviewShade::ActiveLine);
                    sung += full ? d.width(i) : partial ? d.display.overlay().width : 0;
                }
                QVERIFY2(std::abs(sung - shown->wipe[k] * total) <= 1,
                         qPrintable(QStringLiteral("at %1 ms: %2 of %3, the frame %4")
                                        .arg(t.ms)
                                        .arg(sung)
                                        .arg(total)
                                        .arg(shown->wipe[k])));
            }
        }
        // き half sung, み not begun: the first base is a quarter through.
        d.display.ShowPreview(625);
        QCOMPARE(d.display.readingWipes(1), (std::vector<double>{0.5, 0.0}));
        QCOMPARE(d.display.overlay(), (PreviewOverlay{1, d.width(1) / 4, true}));
        // Readings of lines not being sung are not wiped.
        QCOMPARE(d.display.readingWipes(d.doc.rubies[2].firstCell), (std::vector<double>{0, 0}));
    }

    // Untagged characters after a tag are sung with it, left to right over their widths.
    void untaggedCharactersShareTheirTagsTime() {
        Display d(QStringLiteral("[00:01:00]あいう[00:02:00]え[00:03:00]"));
        d.display.ShowPreview(1500);
        QCOMPARE(d.shades(), QStringLiteral("sllll"));
        QCOMPARE(d.display.overlay(), (PreviewOverlay{2, d.width(2) / 2, true}));
        d.display.ShowPreview(2000);
        QCOMPARE(d.shades(), QStringLiteral("sssll"));
        QCOMPARE(d.doc.state.CursorIndex, 4);
    }

    void noCellsNothingShows() {
        Display d{QString()};
        d.doc.ClearCells();
        d.display.reset();
        d.display.ShowPreview(1000);
        QCOMPARE(d.display.overlay().visible, false);
        QVERIFY(d.display.takeChanges().cells.empty());
    }
};

QTEST_GUILESS_MAIN(KaraokeDisplayTest)
#include "tst_karaokedisplay.moc"
