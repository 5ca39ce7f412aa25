// Where the painter sets the video's lines: the upper row from the left margin, the lower one
// to the right margin, a line too long for the frame made smaller instead of cut.

#include "render/karaokepainter.h"
#include "render/textrules.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

using namespace utamark;

namespace {

// Builds a line made of one piece. The whole text is sung for 1000 ms from `begin` and has no
// reading, and the line's own span equals that piece. Tests that need readings or more pieces edit
// the returned value.
SungLine Line(const QString& text, int begin) {
    SungLine line;
    line.pieces.push_back({text, begin, begin + 1000, {}});
    line.begin = begin;
    line.end = begin + 1000;
    return line;
}

} // namespace

class TestKaraokePainter : public QObject {
    Q_OBJECT
private slots:
    // Substitutes are installed once before any test runs, so every measurement below goes through
    // the same font choice.
    void initTestCase() { InstallFontSubstitutes(); }

    void rowsAlternateAndLongLinesFit() {
        const QSize frame(1280, 720);
        const KaraokeTimeline t({Line(QStringLiteral("あかるいそら"), 1000),
                                 Line(QStringLiteral("うたがひびく"), 2000),
                                 Line(QString(60, QChar(u'長')), 3000)});
        KaraokePainter painter(t, frame, {QString(), Qt::gray, Qt::white, Qt::black});
        QCOMPARE(painter.fontPixels(), 51); // a fourteenth of the height
        const QRectF upper = painter.baseRect(0);
        const QRectF lower = painter.baseRect(1);
        const QRectF longLine = painter.baseRect(2);
        // Seven per cent of 1280 is 89.6, which rounds to 90. The checks below allow a pixel
        // either way for the painter's own rounding.
        const double margin = std::round(frame.width() * 0.07);
        QVERIFY(std::abs(upper.left() - margin) <= 1);
        QVERIFY(std::abs(lower.right() - (frame.width() - margin)) <= 1);
        // The upper row ends no lower than the lower row starts, and the next two checks keep both
        // rows in the bottom half of the frame.
        QVERIFY(upper.bottom() <= lower.top() + 1);
        QVERIFY(lower.bottom() < frame.height());
        QVERIFY(upper.top() > frame.height() / 2);
        QVERIFY(longLine.left() >= margin - 1 && longLine.right() <= frame.width() - margin + 1);
        // A shorter box than the upper row's shows that the long line was set at a smaller size.
        // Its edges staying inside the margins shows it was not cut.
        QVERIFY(longLine.height() < upper.height());
    }

    // The title card stands in the middle of the frame, at every size.
    void titleCardIsCentred() {
        // Two frame sizes, so that centring which is right for only one size's rounding fails.
        for (const QSize frame : {QSize(1280, 720), QSize(1920, 1080)}) {
            const KaraokeTimeline t({Line(QStringLiteral("うた"), 5000)}, QStringLiteral("島の歌"));
            KaraokePainter painter(t, frame, {QString(), Qt::white, Qt::red, Qt::black});
            QImage img(frame, QImage::Format_RGB32);
            img.fill(Qt::black);
            QPainter p(&img);
            // At 0 ms, five seconds before the only line starts, the timeline gives the title and
            // no lines. The check guards that premise before the painted result is measured.
            const KaraokeFrame f = t.frameAt(0);
            QVERIFY(f.title && f.lines.empty());
            painter.paint(p, f);
            p.end();
            QRect ink;
            // Every pixel brighter than mid-grey counts as ink. The union of those one-pixel rects
            // is the glyphs' bounding box, measured from the image rather than from the painter's
            // metrics.
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) > 128)
                        ink |= QRect(x, y, 1, 1);
            QVERIFY(!ink.isEmpty());
            // The glyphs' own box: within a tenth of the text's height of the middle.
            const QPointF middle = QRectF(ink).center();
            // The tolerance scales with the ink's height, so the 1080-row frame gets
            // proportionally the same slack as the 720-row one.
            QVERIFY2(std::abs(middle.x() - frame.width() / 2.0) <= ink.height() / 10.0 &&
                         std::abs(middle.y() - frame.height() / 2.0) <= ink.height() / 10.0,
                     qPrintable(QStringLiteral("%1x%2: centre at %3,%4")
                                    .arg(frame.width())
                                    .arg(frame.height())
                                    .arg(middle.x())
                                    .arg(middle.y())));
        }
    }

    void aReadingStandsOverItsBaseAndIsWipedMoraByMora() {
        SungLine line = Line(QStringLiteral("明日"), 1000);
        // Three moras over the piece's 1000..2000 ms: 300, 300 and 400 ms long.
        line.pieces[0].reading = {{QStringLiteral("あ"), 1000, 1300},
                                  {QStringLiteral("し"), 1300, 1600},
                                  {QStringLiteral("た"), 1600, 2000}};
        const KaraokeTimeline t({line});
        const QSize frame(640, 360);
        KaraokePainter painter(t, frame, {QString(), QColor(0, 0, 255), QColor(255, 0, 0), Qt::black});
        const QRectF base = painter.baseRect(0);
        // The reading band's red pixels, left to right, at a time.
        auto sungColumns = [&](int ms, bool reading) {
            QImage img(frame, QImage::Format_RGB32);
            img.fill(Qt::black);
            QPainter p(&img);
            painter.paint(p, t.frameAt(ms));
            p.end();
            // The reading band runs from 0.6 of the font size above the base's top down to that
            // top. The base band covers the base rect itself.
            const int y0 = reading ? int(base.top() - painter.fontPixels() * 0.6) : int(base.top());
            const int y1 = reading ? int(base.top()) : int(base.bottom());
            int columns = 0;
            // Beside the base, not the countdown in front of it.
            for (int x = int(base.left()) - painter.fontPixels() / 2; x < frame.width(); ++x) {
                for (int y = std::max(y0, 0); y < y1; ++y) {
                    const QColor c = img.pixelColor(x, y);
                    // These thresholds count the red fill and its anti-aliased edges, but not
                    // blends leaning towards the blue unsung colour. Each column counts once, at
                    // its first such pixel.
                    if (c.red() > 150 && c.blue() < 80) {
                        ++columns;
                        break;
                    }
                }
            }
            return columns;
        };
        // At 999 ms, one millisecond before the line starts, neither band holds any sung colour
        // yet.
        QCOMPARE(sungColumns(999, true), 0);
        QCOMPARE(sungColumns(999, false), 0);
        // At 1300 ms the first mora has just ended, so part of the reading is red.
        const int firstMora = sungColumns(1300, true);
        QVERIFY(firstMora > 0);
        QVERIFY(sungColumns(1600, true) > firstMora);
        // The base follows its reading: a third sung with the first mora.
        const int baseThird = sungColumns(1300, false);
        QVERIFY(baseThird > 0 && baseThird < sungColumns(1600, false));
        // At 2000 ms the last mora ends, so the base is wiped further than at 1600 ms.
        QVERIFY(sungColumns(2000, false) > sungColumns(1600, false));
    }

    void spansMoveApartAsLittleAsTheyMust_data() {
        QTest::addColumn<QList<double>>("spans"); // left, right, left, right, ...
        QTest::addColumn<double>("minX");
        QTest::addColumn<double>("maxX");
        QTest::addColumn<QList<double>>("lefts");
        QTest::newRow("apart already") << QList<double>{0, 10, 20, 30} << 0.0 << 100.0
                                       << QList<double>{0, 20};
        QTest::newRow("touching stays") << QList<double>{0, 10, 10, 20} << 0.0 << 100.0
                                        << QList<double>{0, 10};
        // Spans 0..30, 20..30 and 25..40. The second (10 wide) is pushed to 30..40, so the third
        // (15 wide) must start at 40.
        QTest::newRow("overlap pushes the later on") << QList<double>{0, 30, 20, 30, 25, 40}
                                                     << 0.0 << 100.0
                                                     << QList<double>{0, 30, 40};
        // A span starting at -8 is moved in to the minimum, 0, keeping its width.
        QTest::newRow("in from the start") << QList<double>{-8, 20} << 0.0 << 100.0
                                           << QList<double>{0};
        // Widths 30 and 25 fit in 100. The second is pulled back to end at 100 (left 75), then the
        // first to end at 75 (left 45).
        QTest::newRow("back from the end") << QList<double>{60, 90, 85, 110} << 0.0 << 100.0
                                           << QList<double>{45, 75};
        // Widths 60 and 60 exceed 100. The first stays at 0, and the second is placed to end at
        // 100 (left 40), overlapping the first.
        QTest::newRow("too narrow: from the start, overlapping at the end")
            << QList<double>{0, 60, 10, 70} << 0.0 << 100.0 << QList<double>{0, 40};
    }

    void spansMoveApartAsLittleAsTheyMust() {
        QFETCH(QList<double>, spans);
        QFETCH(double, minX);
        QFETCH(double, maxX);
        QFETCH(QList<double>, lefts);
        std::vector<std::pair<double, double>> in;
        // Consecutive values become (left, right) pairs. An odd trailing value is dropped by the
        // loop bound.
        for (qsizetype i = 0; i + 1 < spans.size(); i += 2)
            in.emplace_back(spans[i], spans[i + 1]);
        // One left edge comes back per input span, in input order, as the expected lists show.
        const std::vector<double> out = SeparateSpans(in, minX, maxX);
        QCOMPARE(QList<double>(out.begin(), out.end()), lefts);
    }

    // Ink of the fill colour per square pixel of type, in the base band and in the reading band
    // above it: a font without a bold face is as bold at 1080 rows as at 720.
    void textIsEquallyBoldAtEveryFrameSize() {
        SungLine line = Line(QStringLiteral("明日"), 1000);
        line.pieces[0].reading = {{QStringLiteral("あ"), 1000, 1300},
                                  {QStringLiteral("し"), 1300, 1600},
                                  {QStringLiteral("た"), 1600, 2000}};
        // A second piece of six characters, so the base has eight characters in all against the
        // reading's three moras.
        line.pieces.push_back({QStringLiteral("空へ歌が響く"), 2000, 2500, {}});
        const KaraokeTimeline t({line});
        struct Ink {
            double base = 0, reading = 0;
        };
        auto inkAt = [&](QSize frame) {
            // Sung and unsung are both white here, so the wipe's position at the measured time
            // does not change the ink.
            KaraokePainter painter(t, frame, {QString(), Qt::white, Qt::white, Qt::black});
            QImage img(frame, QImage::Format_RGB32);
            img.fill(Qt::black);
            QPainter p(&img);
            // At 1500 ms the line is midway through being sung.
            painter.paint(p, t.frameAt(1500));
            p.end();
            const QRectF base = painter.baseRect(0);
            Ink ink;
            // Rows above the base's top count towards the reading. Rows down to two below the
            // base's bottom count towards the base. Every column of the frame is included.
            for (int y = 0; y < int(base.bottom()) + 2; ++y)
                for (int x = 0; x < frame.width(); ++x)
                    (y < int(base.top()) ? ink.reading : ink.base) +=
                        qGray(img.pixel(x, y)) / 255.0;
            // The reading's size is taken as half the base size. This is the test's model for
            // normalising, not a value read from the painter.
            const double px = painter.fontPixels(), rubyPx = px / 2;
            // Dividing by eight and three squares of the nominal size turns total ink into ink per
            // unit of type area. That makes 720-row and 1080-row frames directly comparable.
            ink.base /= px * px * 8;
            ink.reading /= rubyPx * rubyPx * 3;
            return ink;
        };
        const Ink small = inkAt(QSize(1280, 720)), large = inkAt(QSize(1920, 1080));
        // Each band's ink per area may differ by under 8% between the two sizes.
        QVERIFY2(std::abs(large.base / small.base - 1) < 0.08,
                 qPrintable(QStringLiteral("%1 %2").arg(small.base).arg(large.base)));
        QVERIFY2(std::abs(large.reading / small.reading - 1) < 0.08,
                 qPrintable(QStringLiteral("%1 %2").arg(small.reading).arg(large.reading)));
    }

    // A line that would run off the frame even at the smallest size is found before a frame is
    // made; one that only needs setting smaller is not.
    void aLineTooLongForTheFrameIsFound() {
        const QSize frame(1280, 720);
        const KaraokeTimeline fits(
            {Line(QString(60, QChar(u'長')), 1000), Line(QString(250, QChar(u'長')), 2000)});
        // Sixty and 250 characters both fit once set smaller, so no line is reported and -1 comes
        // back. An empty style is enough for this check.
        QCOMPARE(KaraokePainter(fits, frame, {}).firstLineTooLong(), -1);
        const KaraokeTimeline tooLong({Line(QStringLiteral("うた"), 1000),
                                       Line(QString(400, QChar(u'長')), 2000),
                                       Line(QString(100000, QChar(u'a')), 3000)});
        QCOMPARE(KaraokePainter(tooLong, frame, {}).firstLineTooLong(), 1);
    }

    // Readings spread far past the row's ends are cut at the frame's edges: the line's images
    // (the box paint() returns) never grow past the frame, on either row.
    void aLinesImageNeverReachesPastTheFrame() {
        SungLine wide;
        wide.begin = 1000;
        wide.end = 9000;
        // Forty one-character pieces, each 200 ms long starting at 1000 ms. Each carries twelve
        // moras, so its reading is far wider than its base and spreads past the row's ends.
        for (int i = 0; i < 40; ++i) {
            SungPiece piece{QStringLiteral("字"), 1000 + i * 200, 1200 + i * 200, {}};
            for (int m = 0; m < 12; ++m)
                piece.reading.push_back({QStringLiteral("じ"), piece.begin, piece.end});
            wide.pieces.push_back(piece);
        }
        // The same line twice, so both rows carry the overflowing readings.
        const KaraokeTimeline t({wide, wide});
        const QSize frame(1280, 720);
        KaraokePainter painter(t, frame, {QString(), Qt::gray, Qt::white, Qt::black});
        // The bases alone fit, so the line is not refused. Only the readings overflow.
        QCOMPARE(painter.firstLineTooLong(), -1);
        QImage img(frame, QImage::Format_RGB32);
        QPainter p(&img);
        // At 2000 ms both lines are on screen, as the next check requires.
        const KaraokeFrame f = t.frameAt(2000);
        QCOMPARE(f.lines.size(), std::size_t(2));
        // paint returns the box it drew into. It must lie within the frame even though the
        // readings would reach past it.
        const QRect box = painter.paint(p, f);
        QVERIFY2(QRect(QPoint(0, 0), frame).contains(box), qPrintable(QStringLiteral("%1 %2 %3x%4")
                                                                          .arg(box.x())
                                                                          .arg(box.y())
                                                                          .arg(box.width())
                                                                          .arg(box.height())));
    }

    // The video converts only the rows the painter says it drew on: nothing may fall outside.
    void everyPixelDrawnIsInTheBoxPaintReturns() {
        SungLine ruby = Line(QStringLiteral("明日"), 5000);
        ruby.pieces[0].reading = {{QStringLiteral("あ"), 5000, 5300},
                                  {QStringLiteral("した"), 5300, 6000}};
        // A title card, countdowns, a reading and both rows.
        const KaraokeTimeline t({ruby, Line(QStringLiteral("うたがひびく"), 6500),
                                 Line(QString(60, QChar(u'長')), 7600)},
                                QStringLiteral("タイトル"));
        const QSize frame(640, 360);
        KaraokePainter painter(t, frame, {QString(), Qt::gray, Qt::white, Qt::black});
        // A ground colour no style here uses, so any pixel that differs afterwards was drawn by
        // the painter.
        const QColor ground(10, 200, 30);
        int drawnFrames = 0;
        // 190 frames, from 0 to 9450 ms in steps of 50. They cover the title, the countdowns, the
        // reading, both rows and the time after the last line.
        for (int ms = 0; ms < 9500; ms += 50) {
            QImage img(frame, QImage::Format_RGB32);
            img.fill(ground);
            QPainter p(&img);
            const KaraokeFrame f = t.frameAt(ms);
            const QRect box = painter.paint(p, f);
            p.end();
            bool any = false;
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) {
                    if (img.pixelColor(x, y) == ground)
                        continue;
                    any = true;
                    QVERIFY2(box.contains(x, y), qPrintable(QStringLiteral("%1 ms: (%2, %3)")
                                                                .arg(ms).arg(x).arg(y)));
                }
            }
            // Something was drawn exactly when the frame has lines or a title, so empty frames are
            // checked to stay untouched as well.
            QCOMPARE(any, !f.lines.empty() || f.title);
            drawnFrames += any;
        }
        // More than 100 of the 190 sampled frames must have been drawn, so the containment check
        // cannot pass on empty frames alone.
        QVERIFY(drawnFrames > 100);
    }
};

QTEST_MAIN(TestKaraokePainter)
#include "tst_karaokepainter.moc"
