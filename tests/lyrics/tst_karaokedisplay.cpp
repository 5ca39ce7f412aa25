// The karaoke display driven by playback times directly, without widgets or a player.

#include "lyrics/karaokedisplay.h"
#include "lyrics/reader.h"
#include "settings/corevalues.h"

#include <QTest>
#include <algorithm>
#include <limits>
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
};

// あい / う with five tags: cells あ い ↓ | う ↓.
const QString kExample =
    QStringLiteral("[00:01:00]あ[00:01:50]い[00:02:00]\n[00:03:00]う[00:03:50]");

} // namespace

class KaraokeDisplayTest : public QObject {
    Q_OBJECT
private slots:
    // A base with a reading is wiped in step with it: し takes 0.8 s and ま 0.2 s, so at 1.4 s
    // the base is a quarter sung (half of し), not two fifths (the time's share); it is sung
    // when its last mora is, and a two-cell base shares its reading's wipe out over its cells.
    void aBaseIsWipedInStepWithItsReading() {
        Display d(QStringLiteral("[00:01:00]島[00:02:00]明日[00:04:00]へ[00:05:00]\r\n\r\n"
                                 "@Ruby1=島,し[00:00:80]ま\r\n@Ruby2=明日,あ[00:00:50]し[00:01:00]た\r\n"));
        QCOMPARE(d.doc.rubies.size(), 2u);
        d.display.ShowPreview(1000);
        d.display.ShowPreview(1400);
        QCOMPARE(d.display.overlay().width, d.width(1) / 4);
        d.display.ShowPreview(1900);
        QCOMPARE(d.display.overlay().width, d.width(1) * 3 / 4);
        QCOMPARE(d.doc.state.CursorIndex, 1);
        d.display.ShowPreview(2000);
        QCOMPARE(d.doc.state.CursorIndex, 2);
        QCOMPARE(d.shades().left(1), QStringLiteral("s"));
        // 明 holds the first half of あした: at 2.5 s あ is sung, a third of the reading.
        d.display.ShowPreview(2500);
        QCOMPARE(d.doc.state.CursorIndex, 2);
        QCOMPARE(d.display.overlay().width, int(1.0 / 3.0 * 2 * d.width(2)));
        // At 3.5 s (し sung, た half) 明 is all sung and 日 has two thirds of its share.
        d.display.ShowPreview(3500);
        QCOMPARE(d.doc.state.CursorIndex, 3);
        d.display.ShowPreview(3500);
        QCOMPARE(d.display.overlay().width, int((2.5 / 3.0 * 2 - 1) * d.width(3)));
    }

    void theWorkedExampleStepByStep() {
        struct Step {
            int ms;
            const char* shades;
            int current;
            bool overlayShown;
            int widthHalves;       // overlay width in halves of the current cell's width
            const char* repainted; // cells whose colour changed, or "" for none
            int rows;
        };
        // Each row is one update, in order.
        const Step steps[] = {
            {900, "ddddd", 1, false, 0, "", 0},       // before the first tag: nothing
            {1000, "llldd", 1, false, 0, "1 2 3", 0}, // the first line lights; あ is not wiped
            {1500, "slldd", 2, true, 0, "1", 0},      // あ sung, the wipe starts on い
            {1750, "slldd", 2, true, 1, "", 0},       // half of い
            {2000, "ssldd", 3, false, 0, "2", 0},     // the hidden line end is current
            {2500, "ssldd", 3, false, 1, "", 0},      // the line stays lit until the next line
            {3000, "ddddd", 4, true, 0, "1 2 3", 1},  // one row on; all dark; う at width 0
            {3000, "dddll", 4, true, 0, "4 5", 0},    // the next update lights the second line
            {3250, "dddll", 4, true, 1, "", 0},
            {3500, "dddsl", 5, true, 0, "4", 0}, // the last cell: the overlay stays at 0
            {3600, "dddss", 5, true, 0, "5", 0},
            {9000, "dddss", 5, true, 0, "", 0},
        };
        Display d(kExample);
        QCOMPARE(d.doc.state.LastCell, 5);
        QCOMPARE(d.doc.state.CurrentLine, 1);
        for (const Step& s : steps) {
            const QString at = QStringLiteral("at %1 ms").arg(s.ms);
            d.display.ShowPreview(s.ms);
            const KaraokeDisplay::Changes changes = d.display.takeChanges();
            std::set<int> cells(changes.cells.begin(), changes.cells.end());
            QStringList repainted;
            for (int i : cells)
                repainted << QString::number(i);
            QVERIFY2(d.shades() == QLatin1String(s.shades), qPrintable(at + ": " + d.shades()));
            QVERIFY2(d.doc.state.CursorIndex == s.current, qPrintable(at));
            QVERIFY2(d.display.overlay().cell == s.current, qPrintable(at));
            QVERIFY2(d.display.overlay().visible == s.overlayShown, qPrintable(at));
            QVERIFY2(d.display.overlay().width == s.widthHalves * d.width(s.current) / 2,
                     qPrintable(at + QStringLiteral(": width %1").arg(d.display.overlay().width)));
            QVERIFY2(repainted.join(u' ') == QLatin1String(s.repainted),
                     qPrintable(at + ": repainted " + repainted.join(u' ')));
            QVERIFY2(changes.rows == s.rows, qPrintable(at));
        }
        QCOMPARE(d.doc.state.CurrentLine, 2);
    }

    void theWipeGrowsInProportionAndOnlyTheOverlayChanges() {
        Display d(kExample, 2);
        d.display.rearm(KaraokeDisplay::Restart::CellClick);
        d.display.takeChanges();
        int previous = d.display.overlay().width;
        for (int ms = 1500; ms < 2000; ms += 17) { // one update per display frame
            d.display.ShowPreview(ms);
            const auto changes = d.display.takeChanges();
            const int w = d.display.overlay().width;
            QCOMPARE(w, (ms - 1500) * d.width(2) / 500);
            QVERIFY(w >= previous);
            QCOMPARE(changes.overlay, w != previous);
            if (ms > 1500)
                QVERIFY(changes.cells.empty());
            previous = w;
        }
    }

    void aJumpForwardIsCaughtUpOneCellPerUpdate() {
        Display d(kExample);
        const int expected[] = {2, 3, 4, 5, 5};
        for (int current : expected) {
            d.display.ShowPreview(10000);
            QCOMPARE(d.doc.state.CursorIndex, current);
        }
        QCOMPARE(d.shades(), QStringLiteral("dddss"));
    }

    void untaggedCellsArePassedOnePerUpdate() {
        // あ tagged, い and う without tags, え tagged.
        Display d(QStringLiteral("[00:01:00]あいう[00:02:00]え[00:03:00]"));
        d.display.ShowPreview(1000); // あ has no time to share with い: sung at once
        QCOMPARE(d.doc.state.CursorIndex, 2);
        QCOMPARE(d.shades(), QStringLiteral("sllll"));
        d.display.ShowPreview(1010); // い and its untagged neighbour: passed at once
        QCOMPARE(d.doc.state.CursorIndex, 3);
        QCOMPARE(d.shades(), QStringLiteral("sslll"));
        // う waits for the next tag, wiped by the time since 0 (a cell without a tag is at 0 ms).
        d.display.ShowPreview(1020);
        QCOMPARE(d.doc.state.CursorIndex, 3);
        QCOMPARE(d.display.overlay().width, 1020 * d.width(3) / 2000);
        d.display.ShowPreview(2000);
        QCOMPARE(d.doc.state.CursorIndex, 4);
        QCOMPARE(d.shades(), QStringLiteral("sssll"));
    }

    void theWipeOfAWideCellLateInTheSongDoesNotOverflow() {
        // An untagged run of 400 half-width characters before a tag at 99:59:00: (now - 0) times
        // its width needs more than 32 bits.
        Display d(QString(400, u'x') + QStringLiteral("[99:59:00]あ"));
        const int w = d.width(1);
        QVERIFY(std::int64_t(5998000) * w > std::numeric_limits<std::int32_t>::max());
        d.display.ShowPreview(5998000);
        QCOMPARE(d.doc.state.CursorIndex, 1);
        QCOMPARE(d.display.overlay().width, int(std::int64_t(5998000) * w / 5999000));
        QVERIFY(d.display.overlay().width <= w);
    }

    void tagsOutOfOrderLeaveTheWidthAsItWas() {
        // い's tag lies before あ's: there is no time to share out.
        Display d(QStringLiteral("[00:02:00]あ[00:01:00]い[00:03:00]"));
        d.display.rearm(KaraokeDisplay::Restart::CellClick);
        d.display.ShowPreview(2500);
        QCOMPARE(d.display.overlay().width, 0);
        QCOMPARE(d.doc.state.CursorIndex, 2); // and あ is sung at once
    }

    void restartsDarkenAndPlaceTheOverlay_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("shades");
        using R = KaraokeDisplay::Restart;
        // "あ↓い" is a line with a ↓ in its middle (not a line end); cells あ ↓ い ↓ | う ↓.
        QTest::newRow("wheel on a character") << int(R::Wheel) << 1 << false << "dddddd";
        QTest::newRow("wheel on a line end in mid-line") << int(R::Wheel) << 2 << true << "dddddd";
        QTest::newRow("wheel on a line end") << int(R::Wheel) << 4 << false << "dddddd";
        QTest::newRow("click on a cell") << int(R::CellClick) << 5 << true << "dddddd";
        QTest::newRow("click on the overlay keeps the colours")
            << int(R::LabelClick) << 1 << true << "ddddll";
    }
    void restartsDarkenAndPlaceTheOverlay() {
        QFETCH(int, how);
        QFETCH(int, current);
        QFETCH(bool, shown);
        QFETCH(QString, shades);
        Display d(QStringLiteral("[00:01:00]あ↓い[00:02:00]\n[00:03:00]う[00:04:00]"));
        QCOMPARE(d.doc.state.LastCell, 6);
        QVERIFY(!d.doc.IsLineEnd(2));
        while (d.doc.state.CursorIndex < 5)
            d.display.ShowPreview(3500);
        d.display.ShowPreview(3500); // the second line lit, half through う
        QCOMPARE(d.shades(), QStringLiteral("ddddll"));
        d.display.takeChanges();
        d.doc.GoToCell(current);
        d.display.rearm(KaraokeDisplay::Restart(how));
        QCOMPARE(d.shades(), shades);
        QCOMPARE(d.display.overlay(), (PreviewOverlay{current, 0, shown}));
        // Only the cells that were not dark are repainted.
        const auto changed = d.display.takeChanges().cells;
        const std::set<int> expected =
            how == int(KaraokeDisplay::Restart::LabelClick) ? std::set<int>{} : std::set<int>{5, 6};
        QVERIFY(std::set<int>(changed.begin(), changed.end()) == expected);
    }

    void stopDarkensButLeavesTheOverlay() {
        Display d(kExample);
        d.display.ShowPreview(1000);
        d.display.ShowPreview(1500);
        d.display.ShowPreview(1750);
        const PreviewOverlay before = d.display.overlay();
        d.display.darkenAll();
        QCOMPARE(d.shades(), QStringLiteral("ddddd"));
        QCOMPARE(d.display.overlay(), before);
        // After a stop the current cell is 1 again; the first line lights when its time comes.
        d.doc.GoToCell(1);
        d.display.ShowPreview(1000);
        QCOMPARE(d.shades(), QStringLiteral("llldd"));
    }

    void noCellsNoSteps() {
        Display d{QString()};
        d.doc.ClearCells();
        d.display.reset();
        d.display.ShowPreview(1000);
        d.display.rearm(KaraokeDisplay::Restart::Wheel);
        QCOMPARE(d.display.overlay().visible, false);
        QVERIFY(d.display.takeChanges().cells.empty());
    }
};

QTEST_GUILESS_MAIN(KaraokeDisplayTest)
#include "tst_karaokedisplay.moc"
