// Frames over a still background, painted and converted only where the lyrics change, against
// each frame painted over the whole background and converted whole: the same bytes in the
// encoder's frame, through the title card, countdowns, readings, wipes and empty frames.

#include "render/karaokepainter.h"
#include "render/yuvcanvas.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <cstring>

using namespace utamark;
using namespace utamark::render;

namespace {

struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFreer>;

Frame Yuv(QSize size) {
    Frame f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = size.width();
    f->height = size.height();
    av_frame_get_buffer(f.get(), 0);
    return f;
}

// The first row of a plane where two frames differ; -1 when none does.
int FirstDifferentRow(const AVFrame* a, const AVFrame* b, int plane) {
    const int w = plane == 0 ? a->width : (a->width + 1) / 2;
    const int h = plane == 0 ? a->height : (a->height + 1) / 2;
    for (int y = 0; y < h; ++y) {
        if (std::memcmp(a->data[plane] + std::ptrdiff_t(y) * a->linesize[plane],
                        b->data[plane] + std::ptrdiff_t(y) * b->linesize[plane], std::size_t(w)))
            return y;
    }
    return -1;
}

SungLine Line(const QString& text, int begin, std::vector<SungMora> reading = {}) {
    SungLine line;
    const int step = 1000 / int(text.size());
    for (int i = 0; i < text.size(); ++i)
        line.pieces.push_back({text.mid(i, 1), begin + i * step, begin + (i + 1) * step, {}});
    line.pieces[0].reading = std::move(reading);
    line.begin = begin;
    line.end = begin + 1000;
    return line;
}

// A background whose every row and column differs, so that a row restored or converted from
// the wrong place shows.
QImage Gradient(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb((x * 7 + y) & 255, (y * 5) & 255, (x + y * 3) & 255);
    }
    return img;
}

} // namespace

class TestYuvCanvas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutes(); }

    // A background image is cut to the frame's shape around its middle before it is scaled:
    // a picture 16,000 pixels wide and one high, scaled whole to cover 720 rows, would take
    // tens of gigabytes.
    void anImageOfAnyShapeCoversTheFrameFromItsMiddle_data() {
        QTest::addColumn<QSize>("image");
        QTest::newRow("thin and wide") << QSize(16000, 1);
        QTest::newRow("thin and tall") << QSize(1, 16000);
        QTest::newRow("wider than the frame") << QSize(400, 100);
        QTest::newRow("taller than the frame") << QSize(90, 160);
    }
    void anImageOfAnyShapeCoversTheFrameFromItsMiddle() {
        QFETCH(QSize, image);
        // Red towards the left or top, blue towards the right or bottom, green in a band across
        // the middle that the frame's shape keeps.
        QImage source(image, QImage::Format_RGB32);
        const bool wide = image.width() * 9 > image.height() * 16;
        const int extent = wide ? image.width() : image.height();
        // Half the band, in pixels (a pixel at least).
        const double half =
            std::max(1.0, (wide ? image.height() * 16.0 / 9 : image.width() * 9.0 / 16) / 2);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const double off = (wide ? x : y) + 0.5 - extent / 2.0;
                source.setPixel(x, y,
                                std::abs(off) < half ? qRgb(0, 255, 0)
                                : off < 0            ? qRgb(255, 0, 0)
                                                     : qRgb(0, 0, 255));
            }
        }
        const QSize frame(1280, 720);
        const QImage cover = CoverImage(source, frame);
        QCOMPARE(cover.size(), frame);
        QCOMPARE(cover.format(), QImage::Format_RGB32);
        // Inside the edges, where smoothing may blend in what was cut.
        for (const QPoint at : {QPoint(40, 40), QPoint(640, 360), QPoint(1240, 680)})
            QVERIFY2(QColor(cover.pixel(at)).green() > 200 && QColor(cover.pixel(at)).red() < 60 &&
                         QColor(cover.pixel(at)).blue() < 60,
                     qPrintable(QColor(cover.pixel(at)).name()));
    }

    void onlyTheChangedRowsAreConvertedAndTheFrameIsTheWholeConversion_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("gradient");
        QTest::newRow("720p over a colour") << QSize(1280, 720) << false;
        QTest::newRow("a width off the SIMD step, over an image") << QSize(642, 362) << true;
    }
    void onlyTheChangedRowsAreConvertedAndTheFrameIsTheWholeConversion() {
        QFETCH(QSize, size);
        QFETCH(bool, gradient);
        // A title card (the first tag after 4 s), a countdown, a reading, two rows taking
        // turns, then a gap with nothing on screen and a countdown again.
        const KaraokeTimeline timeline(
            {Line(QStringLiteral("あかるいそら"), 5000,
                  {{QStringLiteral("あ"), 5000, 5100}, {QStringLiteral("か"), 5100, 5166}}),
             Line(QStringLiteral("うたがひびく"), 6200), Line(QStringLiteral("よるのうみ"), 7400),
             Line(QStringLiteral("またあした"), 16000)},
            QStringLiteral("タイトル"));
        QImage background(size, QImage::Format_RGB32);
        if (gradient)
            background = Gradient(size);
        else
            background.fill(QColor(20, 40, 90));
        const KaraokeStyle style{QString(), QColor(200, 200, 200), Qt::white, Qt::black};
        KaraokePainter banded(timeline, size, style), whole(timeline, size, style);
        StillCanvas canvas(background);
        YuvConverter converter(size);
        const Frame frame = Yuv(size);
        const Frame reference = Yuv(size);
        int titled = 0, empty = 0;
        for (int ms = 0; ms < 18000; ms += 33) {
            const KaraokeFrame f = timeline.frameAt(ms);
            titled += f.title;
            empty += f.lines.empty() && !f.title;
            {
                QPainter p(&canvas.begin());
                const QRect drawn = banded.paint(p, f);
                p.end();
                canvas.finish(drawn, frame.get());
            }
            QImage full = background.copy();
            QPainter p(&full);
            whole.paint(p, f);
            p.end();
            converter.convert(full, 0, size.height(), reference.get());
            for (int plane = 0; plane < 3; ++plane) {
                const int row = FirstDifferentRow(frame.get(), reference.get(), plane);
                QVERIFY2(row < 0, qPrintable(QStringLiteral("%1 ms, plane %2, row %3")
                                                 .arg(ms).arg(plane).arg(row)));
            }
        }
        // The fixture went through what it is meant to.
        QVERIFY(titled > 0 && empty > 0);
    }
};

QTEST_MAIN(TestYuvCanvas)
#include "tst_yuvcanvas.moc"
