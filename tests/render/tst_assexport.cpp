// The playable ASS export against the lyric video: libass (through ffmpeg) draws the exported
// script, the painter draws the video's frame, and at each time both put the text, the readings,
// the countdown and the title card in the same place and have sung as much of them.

#include "lyrics/exportformat.h"
#include "lyrics/karaokeframe.h"
#include "lyrics/reader.h"
#include "render/fontnames.h"
#include "render/karaokepainter.h"
#include "settings/corevalues.h"
#include "settings/settings.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;
using namespace Qt::StringLiterals;

namespace {

// A title card (the first tag after 4 s), a countdown, readings of one and of three morae (one
// timed inside its base), both rows, and a third line taking the upper row again.
const QString kSong = u"[00:05:00]君[00:05:80]の[00:06:20]歌[00:07:00]が[00:07:50]\r\n"
                      u"[00:08:00]明日[00:09:50]へ[00:10:00]\r\n"
                      u"[00:10:50]ひびく[00:11:20]よ[00:12:00]\r\n"
                      u"\r\n"
                      u"@Title=テスト\r\n"
                      u"@Ruby1=君,きみ\r\n"
                      u"@Ruby2=歌,うた\r\n"
                      u"@Ruby3=明日,あ[00:00:40]した\r\n"_s;

const QSize kFrame(1280, 720);
// Pure colours, so that a pixel tells which it belongs to: the background (and outline) black,
// unsung text blue, sung text red.
constexpr std::int32_t kUnsungBgr = 0xFF0000, kSungBgr = 0x0000FF, kBackBgr = 0;

enum class Ink { None, Unsung, Sung, Other };

Ink inkOf(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r < 60 && g < 60 && b < 60)
        return Ink::None;
    if (r > 110 && b < 70 && g < 70)
        return Ink::Sung;
    if (b > 110 && r < 70 && g < 70)
        return Ink::Unsung;
    return Ink::Other;
}

// What a band of rows of a frame shows: the box of everything drawn, and the right edge of the
// sung part (-1 when nothing is sung).
struct Band {
    QRect ink;
    int sungRight = -1;
};

Band measure(const QImage& img, int top, int bottom) {
    Band b;
    for (int y = std::max(0, top); y < std::min(bottom, img.height()); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const Ink ink = inkOf(row[x]);
            if (ink == Ink::None)
                continue;
            b.ink |= QRect(x, y, 1, 1);
            if (ink == Ink::Sung)
                b.sungRight = std::max(b.sungRight, x);
        }
    }
    return b;
}

QString describe(const Band& b) {
    return u"ink (%1,%2)-(%3,%4) sung to %5"_s.arg(b.ink.left())
        .arg(b.ink.top())
        .arg(b.ink.right())
        .arg(b.ink.bottom())
        .arg(b.sungRight);
}

} // namespace

class TestAssExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Settings settings_ = DefaultSettings();

    ExportStyle style() const {
        ExportStyle s = ExportStyleFrom(settings_);
        s.ActiveLineColor = kUnsungBgr;
        s.ActiveColor = kSungBgr;
        s.PreviewBackColor = kBackBgr;
        return s;
    }

private slots:
    void initTestCase() {
        InstallFontSubstitutes();
        QVERIFY(dir_.isValid());
    }

    void libassDrawsTheExportWhereTheVideoDoes() {
        FixedCellMetrics metrics;
        LyricsDocument doc(metrics, CellLayoutFrom(settings_));
        LoadLyricsText(doc, kSong);
        const QString title = SongTitle(doc);
        QCOMPARE(title, u"テスト"_s);

        const KaraokeTimeline timeline(SungLinesOf(doc), title);
        QVERIFY(timeline.hasTitleCard());
        KaraokePainter painter(
            timeline, kFrame,
            {settings_.TextFontName, QColor(0, 0, 255), QColor(255, 0, 0), Qt::black});
        const PainterLayouter layouter(settings_.TextFontName, kFrame);
        ExportStyle s = style();
        s.layouter = &layouter;
        const QString path = dir_.filePath(u"song.ass"_s);
        const ExportFormat* ass = FindExportFormat(u"ass");
        QVERIFY(ass);
        QVERIFY(WriteExport(path, *ass, doc, s, title, ass->encoding).ok);
        const QString script = ass->text(doc, s, title);
        // Nothing of a templater's input form, which players would draw as it stands.
        QVERIFY(!script.contains(u'|'));
        QVERIFY(!script.contains(u"#|"_s));

        // Frames at 25 per second: the times are multiples of 40 ms. The title card; the
        // countdown; き and み and 君 half way; 歌 in its second mora; あ, し/た of 明日 and the
        // line after; the third line on the upper row.
        const QList<int> times = {1000, 3600, 4480, 5200, 5600,  6600,
                                  8200, 8600, 9200, 9720, 10800, 11600};
        QStringList select;
        for (int ms : times)
            select << u"eq(n\\,%1)"_s.arg(ms / 40);
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(dir_.path());
        ffmpeg.start(u"ffmpeg"_s,
                     {u"-hide_banner"_s, u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-f"_s,
                      u"lavfi"_s, u"-i"_s, u"color=c=black:s=1280x720:r=25:d=13"_s, u"-vf"_s,
                      u"select='"_s + select.join(u'+') + u"',ass=song.ass"_s, u"-vsync"_s, u"0"_s,
                      u"-f"_s, u"rawvideo"_s, u"-pix_fmt"_s, u"rgb24"_s, u"-"_s});
        QVERIFY(ffmpeg.waitForFinished(120000));
        QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
        const QByteArray raw = ffmpeg.readAllStandardOutput();
        const qsizetype frameBytes = qsizetype(kFrame.width()) * kFrame.height() * 3;
        QCOMPARE(raw.size(), frameBytes * times.size());

        // The bands to compare: the title card's, and each row's readings and base text.
        const KaraokeLayout layout = layouter.layout(timeline);
        struct Area {
            const char* name;
            int top, bottom;
        };
        std::vector<Area> areas{{"title", kFrame.height() / 4, kFrame.height() * 5 / 8}};
        for (int row = 0; row < 2; ++row) {
            const KaraokeLineLayout& l = layout.lines[std::size_t(row)];
            areas.push_back({row ? "lower readings" : "upper readings",
                             int(l.rubyBaseline - l.rubyPx), int(l.rubyBaseline + l.rubyPx / 5)});
            areas.push_back({row ? "lower bases" : "upper bases",
                             int(l.rubyBaseline + l.rubyPx / 5),
                             int(l.baseBaseline + l.basePx / 5)});
        }

        constexpr int kTolerance = 3;
        for (qsizetype i = 0; i < times.size(); ++i) {
            const int ms = times[i];
            const QImage libass(reinterpret_cast<const uchar*>(raw.constData() + i * frameBytes),
                                kFrame.width(), kFrame.height(), kFrame.width() * 3,
                                QImage::Format_RGB888);
            QImage video(kFrame, QImage::Format_RGB32);
            video.fill(Qt::black);
            {
                QPainter p(&video);
                painter.paint(p, timeline.frameAt(ms));
            }
            for (const Area& a : areas) {
                const Band want = measure(video, a.top, a.bottom);
                const Band got =
                    measure(libass.convertToFormat(QImage::Format_RGB32), a.top, a.bottom);
                const QString where = u"%1 ms, %2: video %3, libass %4"_s.arg(ms).arg(
                    QLatin1String(a.name), describe(want), describe(got));
                QVERIFY2(want.ink.isEmpty() == got.ink.isEmpty(), qPrintable(where));
                if (want.ink.isEmpty())
                    continue;
                QVERIFY2(std::abs(want.ink.left() - got.ink.left()) <= kTolerance &&
                             std::abs(want.ink.right() - got.ink.right()) <= kTolerance &&
                             std::abs(want.ink.top() - got.ink.top()) <= kTolerance &&
                             std::abs(want.ink.bottom() - got.ink.bottom()) <= kTolerance,
                         qPrintable(where));
                QVERIFY2((want.sungRight < 0) == (got.sungRight < 0) &&
                             std::abs(want.sungRight - got.sungRight) <= kTolerance,
                         qPrintable(where));
            }
        }
    }
};

QTEST_MAIN(TestAssExport)

#include "tst_assexport.moc"
