// The karaoke video as real clients see it: ffprobe reads the file, ffmpeg decodes frames at
// chosen times and the audio track; a cancelled or failed render leaves the target alone.

#include "settings/corevalues.h"
#include "common/clirun.h"
#include "common/testfiles.h"
#include "common/songmedia.h"
#include "common/testmedia.h"
#include "lyrics/reader.h"
#include "render/videorender.h"
#include "waveform/offsetfinder.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace utamark;
using namespace utamark::test;

namespace {

// One line: あ at 1.0 s, い at 1.5 s, う at 2.0 s, sung through by 2.5 s.
const QByteArray kLyrics = "\xEF\xBB\xBF[00:01:00]あ[00:01:50]い[00:02:00]う[00:02:50]\r\n";

// Runs ffprobe for format and stream data as JSON, waiting up to 30 s. If ffprobe fails or prints
// nothing, parsing fails and an empty object comes back, so the callers' lookups read as empty
// strings or zero.
QJsonObject Probe(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-of", "json", "-show_format",
                                        "-show_streams", path});
    p.waitForFinished(30000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Returns the first stream whose codec_type matches, such as "video" or "audio", or an empty
// object if none does.
QJsonObject StreamOf(const QJsonObject& probe, const QString& type) {
    for (const QJsonValue& s : probe[u"streams"].toArray())
        if (s[u"codec_type"].toString() == type)
            return s.toObject();
    return {};
}

// The picture ffmpeg decodes at `seconds`.
QImage FrameAt(const QString& path, double seconds, QSize size) {
    QProcess p;
    // With -ss before -i, ffmpeg seeks in the input, so the single frame written is the one at the
    // asked time. Three decimals give millisecond precision.
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-ss", QString::number(seconds, 'f', 3), "-i", path, "-frames:v", "1",
             "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(30000);
    const QByteArray raw = p.readAllStandardOutput();
    // rgb24 is three bytes per pixel, so 1280x720 needs 2,764,800 bytes. Any other count, whether
    // a failed decode or another size, gives a null image.
    if (raw.size() != qsizetype(size.width()) * size.height() * 3)
        return {};
    // The QImage only wraps the byte array's buffer, which is freed when this function returns.
    // copy() gives the returned image pixels of its own.
    return QImage(reinterpret_cast<const uchar*>(raw.constData()), size.width(), size.height(),
                  size.width() * 3, QImage::Format_RGB888)
        .copy();
}

// Sound as mono float samples at 8 kHz, as ffmpeg decodes it.
std::vector<float> Samples(const QString& path) {
    QProcess p;
    // -vn drops the picture, and -ac 1 with -ar 8000 gives mono at 8000 Hz. A 4 s file gives 32000
    // floats.
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-vn", "-ac", "1", "-ar", "8000",
                                       "-f", "f32le", "-"});
    p.waitForFinished(30000);
    const QByteArray raw = p.readAllStandardOutput();
    // Integer division drops an incomplete trailing float.
    std::vector<float> out(std::size_t(raw.size()) / sizeof(float));
    std::memcpy(out.data(), raw.constData(), out.size() * sizeof(float));
    return out;
}

// Pixels of the lyric rows (the lower third) in the sung colour (white by default) and in the
// unsung one (grey).
struct Shades {
    int sung = 0;
    int unsung = 0;
};
Shades Count(const QImage& frame) {
    Shades s;
    // Scanning starts at two thirds of the height, which is row 480 of 720.
    for (int y = frame.height() * 2 / 3; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            const int lo = std::min({c.red(), c.green(), c.blue()});
            const int hi = std::max({c.red(), c.green(), c.blue()});
            // All three channels above 215 means near white. Grey needs every channel between 111
            // and 145, and the upper bound keeps coloured pixels out. Black ground and soft edges
            // fall in neither count.
            if (lo > 215)
                ++s.sung;
            else if (lo > 110 && hi < 146)
                ++s.unsung;
        }
    }
    return s;
}

// A mono 16-bit WAV holding `samples` samples of a 440 Hz tone, whose header says they are at
// `rate` Hz and (in a fact chunk) that there are `declared` of them.
QByteArray Wav(int rate, int samples, quint32 declared) {
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        // The tone is computed as if at 44100 Hz whatever `rate` says, so calls differ only in
        // their headers and lengths.
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / 44100.0));
        // 16-bit PCM is stored low byte first.
        data.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    // u32 and u16 write integers little-endian, as RIFF requires.
    auto u32 = [](quint32 v) {
        return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff) + char((v >> 16) & 0xff) +
               char(v >> 24);
    };
    auto u16 = [](quint16 v) { return QByteArray(1, char(v & 0xff)) + char(v >> 8); };
    // The fmt chunk holds: size 16, format 1 (PCM), one channel, `rate`, byte rate rate*2, block
    // size 2 and 16 bits. Both the fact and data chunks state `declared` samples, though only
    // `samples` follow. For example, Wav(44100, 88200, 2646000) claims 60 s but holds 2 s.
    const QByteArray body = "WAVE" +
                            ("fmt " + u32(16) + u16(1) + u16(1) + u32(quint32(rate)) +
                             u32(quint32(rate) * 2) + u16(2) + u16(16)) +
                            ("fact" + u32(4) + u32(declared)) + ("data" + u32(declared * 2) + data);
    // The RIFF size counts everything after the size field itself: the "WAVE" tag and all chunks.
    return "RIFF" + u32(quint32(body.size())) + body;
}

unsigned ModeOf(const QString& path) {
    struct stat st {};
    // Returns the permission bits, including setuid, setgid and sticky, or 0 if stat fails.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QStringList Entries(const QString& folder) {
    // Hidden entries are listed too, so a leftover dot-named temporary file beside the target
    // would show up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

double Duration(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of",
                                        "csv=p=0", path});
    p.waitForFinished(30000);
    // Returns the container's duration in seconds, or 0 if ffprobe prints nothing.
    return p.readAllStandardOutput().trimmed().toDouble();
}

bool Near(const QColor& a, const QColor& b, int tolerance) {
    // True only when each of the three channels differs by at most `tolerance`.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestVideoRender : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Set by initTestCase. video_ is rendered there once with the defaults and probed by several
    // later tests.
    QString lyrics_, song_, video_;

    // A named pipe made in initTestCase. It is used both as media the renderer must refuse to read
    // and as a target it must refuse to write.
    QString fifo() const { return dir_.filePath(QStringLiteral("fifo")); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        lyrics_ = dir_.filePath(QStringLiteral("song.kra"));
        writeAll(lyrics_, kLyrics);
        // A tone that swells, so that the peaks say where in the song a stretch lies.
        song_ = dir_.filePath(QStringLiteral("song.wav"));
        // The amplitude 0.8*(0.1+t/4) grows from 0.08 at 0 s to 0.88 at 4 s. Each stretch's peak
        // therefore shows where in the song it came from.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i",
                        "aevalsrc=exprs='0.8*(0.1+t/4)*sin(2*PI*440*t)':d=4:s=44100", song_}));
        QVERIFY(::mkfifo(QFile::encodeName(fifo()).constData(), 0666) == 0);
        video_ = dir_.filePath(QStringLiteral("song.mp4"));
        // Rendered with no options, so the checks on this file describe the defaults.
        const CliRun r = runCli({"render", lyrics_, song_, video_});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A line per tenth, the last at the end.
        QCOMPARE(r.err.count(QStringLiteral("render: ")), 10);
        QVERIFY(r.err.contains(QStringLiteral("render: 100%")));
    }

    void ffprobeReadsH264AndAacAtTheAskedSizeRateAndLength() {
        const QJsonObject probe = Probe(video_);
        const QJsonObject video = StreamOf(probe, QStringLiteral("video"));
        const QJsonObject audio = StreamOf(probe, QStringLiteral("audio"));
        // The defaults are H.264 in yuv420p at 1280x720 and 30 fps, with AAC in an MP4 container.
        QCOMPARE(video[u"codec_name"].toString(), QStringLiteral("h264"));
        QCOMPARE(video[u"width"].toInt(), 1280);
        QCOMPARE(video[u"height"].toInt(), 720);
        QCOMPARE(video[u"r_frame_rate"].toString(), QStringLiteral("30/1"));
        QCOMPARE(video[u"pix_fmt"].toString(), QStringLiteral("yuv420p"));
        QCOMPARE(audio[u"codec_name"].toString(), QStringLiteral("aac"));
        QVERIFY(probe[u"format"][u"format_name"].toString().contains(QStringLiteral("mp4")));
        // The container's, the video's and the audio's durations are each checked against the 4 s
        // song, so a short stream cannot hide behind the container's length.
        for (const QJsonValue& duration : {probe[u"format"][u"duration"], video[u"duration"],
                                          audio[u"duration"]})
            QVERIFY2(std::abs(duration.toString().toDouble() - 4.0) <= 0.1,
                     qPrintable(duration.toString()));
    }

    void theLineIsWipedFromTagToTagAndNeverBack() {
        const QSize size(1280, 720);
        // Before the first tag: shown, nothing sung.
        const Shades before = Count(FrameAt(video_, 0.9, size));
        QCOMPARE(before.sung, 0);
        QVERIFY(before.unsung > 500);
        // Between the tags the sung area grows.
        int last = 0;
        // Six times between the first tag and the end at 2.5 s. Each must show more sung pixels
        // than the one before, so the wipe never stalls or goes back.
        for (double t : {1.1, 1.3, 1.6, 1.9, 2.2, 2.45}) {
            const Shades s = Count(FrameAt(video_, t, size));
            QVERIFY2(s.sung > last, qPrintable(QStringLiteral("%1 s: %2 after %3").arg(t).arg(s.sung).arg(last)));
            last = s.sung;
        }
        // After the end: all of it sung (grey left only on the glyphs' soft edges).
        const Shades after = Count(FrameAt(video_, 2.6, size));
        QVERIFY(after.sung >= last);
        QVERIFY2(after.unsung * 10 < after.sung, qPrintable(QString::number(after.unsung)));
        // The sung area afterwards must be within 20% of the unsung area before. With 1000 grey
        // pixels before, 834 to 1199 white pixels are allowed after.
        QVERIFY(before.unsung * 10 < after.sung * 12 && after.sung * 10 < before.unsung * 12);
    }

    void theAudioIsTheSongsSound() {
        const std::vector<float> in = Samples(song_);
        const std::vector<float> out = Samples(video_);
        // Four seconds at 8000 Hz are 32000 samples, and 31000 allows for the decoder trimming the
        // edges.
        QVERIFY(in.size() >= 31000);
        // The two lengths may differ by under 800 samples, a tenth of a second.
        QVERIFY2(std::abs(double(out.size()) - double(in.size())) < 8000 * 0.1,
                 qPrintable(QStringLiteral("%1 against %2").arg(out.size()).arg(in.size())));
        // The peak of every 50 ms, within AAC's tolerance.
        for (std::size_t w = 0; w + 400 <= in.size(); w += 400) {
            float a = 0, b = 0;
            // The i < out.size() bound guards a shorter output, whose missing samples leave its
            // peak lower.
            for (std::size_t i = w; i < w + 400 && i < out.size(); ++i) {
                a = std::max(a, std::abs(in[i]));
                b = std::max(b, std::abs(out[i]));
            }
            QVERIFY2(std::abs(a - b) < 0.03,
                     qPrintable(QStringLiteral("at %1 s: %2 against %3").arg(w / 8000.0).arg(b).arg(a)));
        }
    }

    void monoStaysMonoAndStereoKeepsItsSides() {
        // The first song was made from a single expression, so it is mono, and the video keeps one
        // channel.
        QCOMPARE(StreamOf(Probe(video_), QStringLiteral("audio"))[u"channels"].toInt(), 1);
        // A tone on the left only.
        const QString song = dir_.filePath(QStringLiteral("stereo.wav"));
        // A 440 Hz sine at 0.5 on the left and silence on the right, one second at 48000 Hz.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "aevalsrc=exprs='0.5*sin(2*PI*440*t)|0':d=1:s=48000",
                        song}));
        const QString out = dir_.filePath(QStringLiteral("stereo.mp4"));
        const CliRun r = runCli({"render", lyrics_, song, out, "--size", "1280x720"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(StreamOf(Probe(out), QStringLiteral("audio"))[u"channels"].toInt(), 2);
        QProcess p;
        // No -ar is given, so ffmpeg decodes at the track's own rate. The output interleaves left
        // and right floats.
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", out, "-vn", "-ac", "2", "-f",
                                           "f32le", "-"});
        p.waitForFinished(30000);
        const QByteArray raw = p.readAllStandardOutput();
        std::vector<float> lr(std::size_t(raw.size()) / sizeof(float));
        std::memcpy(lr.data(), raw.constData(), lr.size() * sizeof(float));
        // One second at 48000 Hz is 96000 floats, and at least 80000 are required.
        QVERIFY(lr.size() >= 2 * 40000);
        float left = 0, right = 0;
        for (std::size_t i = 0; i + 1 < lr.size(); i += 2) {
            left = std::max(left, std::abs(lr[i]));
            right = std::max(right, std::abs(lr[i + 1]));
        }
        // The left peak should be near 0.5 and the right near silence, so the sides were neither
        // swapped nor mixed.
        QVERIFY2(left > 0.45 && right < 0.02, qPrintable(QStringLiteral("%1 | %2").arg(left).arg(right)));
    }

    void theSongsPictureIsTheBackgroundLetterboxed() {
        // A 2 s clip serves as the media, and its picture becomes the background.
        const QString clip = makeClip(QDir(dir_.path()), QStringLiteral("clip.avi"), 2.0);
        const QString out = dir_.filePath(QStringLiteral("clip.mp4"));
        const CliRun r = runCli({"render", lyrics_, clip, out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QImage frame = FrameAt(out, 0.5, QSize(1280, 720));
        QVERIFY(!frame.isNull());
        // A 4:3 picture in a 16:9 frame: black bars left and right, the picture between them.
        QVERIFY(Near(frame.pixelColor(60, 100), Qt::black, 6));
        QVERIFY(Near(frame.pixelColor(1220, 100), Qt::black, 6));
        int bright = 0;
        // 92 samples along row 100 across the picture's span, of which more than 40 must be
        // bright.
        for (int x = 180; x < 1100; x += 10)
            bright += qGray(frame.pixel(x, 100)) > 60;
        QVERIFY(bright > 40);
        // The length follows the clip's 2 s, not the lyrics.
        QVERIFY(std::abs(Probe(out)[u"format"][u"duration"].toString().toDouble() - 2.0) <= 0.1);
    }

    void aColourOrAnImageIsTheBackgroundAtEachPreset_data() {
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("fps");
        QTest::addColumn<QColor>("corner");
        // The colour row compares the corner with the given colour. The image row swaps in a
        // generated red picture.
        QTest::newRow("colour, 1080p60") << "#2050c0" << "1920x1080" << "60" << QColor(0x20, 0x50, 0xc0);
        QTest::newRow("image, 720p60") << "image" << "1280x720" << "60" << QColor(Qt::red);
    }
    void aColourOrAnImageIsTheBackgroundAtEachPreset() {
        QFETCH(QString, background);
        QFETCH(QString, size);
        QFETCH(QString, fps);
        QFETCH(QColor, corner);
        // The "image" keyword is replaced by the path of a 64x36 red PNG, smaller than either
        // frame.
        if (background == u"image") {
            QImage red(64, 36, QImage::Format_RGB32);
            red.fill(Qt::red);
            background = dir_.filePath(QStringLiteral("red.png"));
            QVERIFY(red.save(background));
        }
        // A 1 s tone keeps these renders short. Both rows write to the same preset.mp4.
        const QString tone = makeTone(QDir(dir_.path()), QStringLiteral("short.wav"), 1.0);
        const QString out = dir_.filePath(QStringLiteral("preset.mp4"));
        const CliRun r = runCli({"render", lyrics_, tone, out, "--size", size, "--fps", fps,
                                 "--background", background});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QJsonObject video = StreamOf(Probe(out), QStringLiteral("video"));
        const QStringList wh = size.split(u'x');
        QCOMPARE(video[u"width"].toInt(), wh[0].toInt());
        QCOMPARE(video[u"height"].toInt(), wh[1].toInt());
        QCOMPARE(video[u"r_frame_rate"].toString(), fps + QStringLiteral("/1"));
        const QImage frame = FrameAt(out, 0.5, QSize(wh[0].toInt(), wh[1].toInt()));
        QVERIFY(!frame.isNull());
        // A tolerance of 8 absorbs the colour shift from conversion to yuv420p.
        QVERIFY2(Near(frame.pixelColor(20, 20), corner, 8),
                 qPrintable(frame.pixelColor(20, 20).name()));
    }

    void badInputExitsWithAMessageAndLeavesTheTargetAlone_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("message");
        // 640x480 and 25 fps are values the CLI refuses. Each row's message is the text stderr
        // must contain.
        QTest::newRow("size") << QStringList{"--size", "640x480"} << "song" << "--size";
        QTest::newRow("rate") << QStringList{"--fps", "25"} << "song" << "--fps";
        QTest::newRow("background") << QStringList{"--background", "no-such-colour"} << "song"
                                    << "--background";
        QTest::newRow("option") << QStringList{"--speed", "2"} << "song" << "unknown option";
        QTest::newRow("no media") << QStringList{} << "missing" << "no such file";
        QTest::newRow("not media") << QStringList{} << "lyrics" << "cannot read the media";
        QTest::newRow("folder as media") << QStringList{} << "folder" << "フォルダーです。";
        QTest::newRow("fifo as media") << QStringList{} << "fifo"
                                       << "通常のファイルではありません（パイプやデバイスは開けません）。";
        QTest::newRow("missing off-vocal")
            << QStringList{"--audio", "/nonexistent/off.wav"} << "song" << "no such file";
        QTest::newRow("offset without off-vocal")
            << QStringList{"--audio-offset", "20"} << "song" << "without --audio";
        QTest::newRow("offset not a number")
            << QStringList{"--audio", "/nonexistent/off.wav", "--audio-offset", "soon"} << "song"
            << "--audio-offset: not a number";
        QTest::newRow("off-vocal of other music")
            << QStringList{"--audio", "noise"} << "song" << "同じ音源とは判定できませんでした";
    }
    void badInputExitsWithAMessageAndLeavesTheTargetAlone() {
        QFETCH(QStringList, extra);
        QFETCH(QString, media);
        QFETCH(QString, message);
        // The target holds earlier contents that must survive every failure below.
        const QString target = dir_.filePath(QStringLiteral("kept.mp4"));
        writeAll(target, "earlier render");
        // Maps the row's media key to a path. "missing" falls through to none.wav, which is never
        // created.
        const QString path = media == u"song"     ? song_
                             : media == u"lyrics" ? lyrics_
                             : media == u"folder" ? dir_.path()
                             : media == u"fifo"   ? fifo()
                                                  : dir_.filePath(QStringLiteral("none.wav"));
        // The placeholder "noise" becomes a generated 4 s noise file, which cannot match the song.
        if (const qsizetype at = extra.indexOf(QStringLiteral("noise")); at >= 0) {
            extra[at] = dir_.filePath(QStringLiteral("noise.wav"));
            QVERIFY(ffmpeg({"-f", "lavfi", "-i", "anoisesrc=d=4:a=0.3", extra[at]}));
        }
        const CliRun r = runCli(QStringList{"render", lyrics_, path, target} + extra);
        // Exit code 2 is expected for every bad input here.
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(readAll(target), QByteArray("earlier render"));
        // No hidden .part file may be left beside the target either.
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral(".kept.mp4.part"))));
    }

    // The video plays the off-vocal where it matches the timed song: found by itself (a delay
    // and another speed), or at the offset given; as long as the timed song.
    void theSoundIsTheOffVocalPlacedAgainstTheSong() {
        const GeneratedSong song = makeSong(QDir(dir_.path()), QStringLiteral("sung"), 5, 12.0);
        QVERIFY(!song.vocal.isEmpty());
        const QString release = dir_.filePath(QStringLiteral("release.m4a"));
        // asetrate=44541 followed by resampling to 44100 speeds the sound up by 44541/44100, about
        // 1%. adelay then adds 54441 samples at 44100 Hz, which is 1234.5 ms. The log should
        // report that offset.
        QVERIFY(ffmpeg({"-i", song.accompaniment, "-af",
                        "asetrate=44541,aresample=44100,adelay=54441S:all=1", "-c:a", "aac",
                        release}));
        const QString out = dir_.filePath(QStringLiteral("over-off-vocal.mp4"));
        CliRun r = runCli({"render", lyrics_, song.vocal, out, "--audio", release});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("audio offset: 1234.")), qPrintable(r.err));
        // The video's sound is the off-vocal as the song has it: no delay, no other speed.
        OffsetResult placed = FindOffset(out, song.accompaniment);
        qInfo("placed at %.3f ms, speed %.6f, score %.3f", placed.offsetMs, placed.speed,
              placed.score);
        QVERIFY(placed.matched() && placed.score > 0.9);
        QVERIFY(std::abs(placed.offsetMs) <= 1.0);
        QVERIFY(std::abs(placed.speed - 1.0) <= 1e-4);
        // The length follows the 12 s timed song, not the longer delayed release.
        QVERIFY(std::abs(Duration(out) - 12.0) < 0.1);

        // Given, the offset is taken as it is, here half a second before the file begins: the
        // video starts with that much silence.
        const QString given = dir_.filePath(QStringLiteral("given.mp4"));
        const QString delayed = dir_.filePath(QStringLiteral("delayed.wav"));
        // The same 1234.5 ms delay as before, but with no speed change.
        QVERIFY(ffmpeg({"-i", song.accompaniment, "-af", "adelay=54441S:all=1", delayed}));
        // With an offset given, no search runs, so no "audio offset" line appears.
        r = runCli({"render", lyrics_, song.vocal, given, "--audio", delayed, "--audio-offset", "-500"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("audio offset")));
        placed = FindOffset(given, delayed);
        QVERIFY(placed.matched());
        // The off-vocal ends up at -500 ms against its delayed file, exactly as given.
        QVERIFY(std::abs(placed.offsetMs + 500.0) <= 1.0);
        QVERIFY(std::abs(Duration(given) - 12.0) < 0.1);
    }

    void aCancelledRenderLeavesNoFileBehind() {
        const QString target = dir_.filePath(QStringLiteral("cancelled.mp4"));
        writeAll(target, "earlier render");
        const Settings settings = DefaultSettings();
        FixedCellMetrics metrics;
        LyricsDocument doc(metrics, CellLayoutFrom(settings));
        // mid(3) drops the three leading bytes before the text is parsed.
        LoadLyricsText(doc, QString::fromUtf8(kLyrics.mid(3)));
        VideoRenderSettings s;
        s.mediaPath = song_;
        s.outputPath = target;
        s.style = KaraokeStyle{QString(), Qt::gray, Qt::white, Qt::black};
        // The job runs in this process, so the test can watch progress and cancel from the
        // callback.
        const auto job = CreateVideoRenderJob(SungLinesOf(doc), QString(), s);
        double reached = 0;
        // The callback receives progress fractions. Cancelling at 0.3 must stop the job before it
        // reports 0.4.
        const VideoRenderResult r = job->run([&](double done) {
            reached = done;
            if (done >= 0.3)
                job->cancel();
        });
        QCOMPARE(r.error, VideoRenderError::Cancelled);
        QVERIFY2(reached >= 0.3 && reached < 0.4, qPrintable(QString::number(reached)));
        QCOMPARE(readAll(target), QByteArray("earlier render"));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral(".cancelled.mp4.part"))));
    }

    // The header's length is a claim: the video is as long as the sound the file holds, and
    // its progress follows the data read. A rate no sound has is refused.
    void theVideoLastsAsLongAsTheSoundTheFileHolds() {
        const QString song = dir_.filePath(QStringLiteral("claims-a-minute.wav"));
        // 2 s of samples at 44100 Hz, while the header claims 60 s.
        writeAll(song, Wav(44100, 2 * 44100, 60 * 44100));
        const QString out = dir_.filePath(QStringLiteral("two-seconds.mp4"));
        CliRun r = runCli({"render", lyrics_, song, out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Progress follows the data read, so there are still ten lines, ending at 100%.
        QCOMPARE(r.err.count(QStringLiteral("render: ")), 10);
        QVERIFY(r.err.endsWith(QStringLiteral("render: 100%\n")));
        const QJsonObject probe = Probe(out);
        QVERIFY2(std::abs(probe[u"format"][u"duration"].toString().toDouble() - 2.0) <= 0.1,
                 qPrintable(probe[u"format"][u"duration"].toString()));
        // 2 s at 30 fps makes 60 frames.
        QCOMPARE(StreamOf(probe, QStringLiteral("video"))[u"nb_frames"].toString(),
                 QStringLiteral("60"));

        const QString slow = dir_.filePath(QStringLiteral("one-hertz.wav"));
        // The header claims a rate of 1 Hz. The render is refused with a message naming that rate,
        // and no output file appears.
        writeAll(slow, Wav(1, 5 * 44100, 5 * 44100));
        const QString never = dir_.filePath(QStringLiteral("never.mp4"));
        r = runCli({"render", lyrics_, slow, never});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("1 Hz")), qPrintable(r.err));
        QVERIFY(!QFile::exists(never));
    }

    // A line that cannot fit the frame even set at the smallest size is refused before a frame
    // is made, named by its line in the lyrics (an untimed line counts).
    void aLineTooLongForTheFrameIsRefusedByItsNumber() {
        // The first line is timed and the second untimed. The third is built by the loop below.
        QByteArray lyrics = "\xEF\xBB\xBF[00:01:00]\xE3\x81\x82\r\n\xE3\x81\x84\r\n";
        for (int i = 0; i < 3000; ++i)
            lyrics += "[00:02:00]\xE9\x95\xB7"; // 長
        lyrics += "\r\n";
        const QString path = dir_.filePath(QStringLiteral("long-line.kra"));
        writeAll(path, lyrics);
        const QString target = dir_.filePath(QStringLiteral("long-line.mp4"));
        writeAll(target, "earlier render");
        const CliRun r = runCli({"render", path, song_, target});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.endsWith(path + QStringLiteral(": ") + LineTooLongText(3) + u'\n'),
                 qPrintable(r.err));
        // No progress lines appear, so the line was refused before any frame was made.
        QVERIFY(!r.err.contains(QStringLiteral("render: ")));
        QCOMPARE(readAll(target), QByteArray("earlier render"));
    }

    void aTargetThatCannotBeWrittenIsReported() {
        // The target's parent folder does not exist.
        const QString target = dir_.filePath(QStringLiteral("no-such-folder/out.mp4"));
        const CliRun r = runCli({"render", lyrics_, song_, target});
        QCOMPARE(r.code, 2);
        // The message names the missing folder, not just the target.
        const QString said = target + QStringLiteral(": フォルダー %1 がありません。\n")
                                         .arg(dir_.filePath(QStringLiteral("no-such-folder")));
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
    }

    // Refused before the render starts: a FIFO or a folder, and any name of an input.
    void aTargetThatMayNotBeReplacedIsRefused_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("fifo") << fifo()
                              << "通常のファイルではありません（デバイスやパイプには書き出せません）。";
        QTest::newRow("folder") << dir_.path() << "フォルダーです。";
        // The "/./" spelling of the lyrics path names the same file and must be recognised as it.
        QTest::newRow("the lyrics") << dir_.path() + QStringLiteral("/./song.kra")
                                    << QStringLiteral("読み込むファイル（%1）と同じファイルです。").arg(lyrics_);
        const QString hard = dir_.filePath(QStringLiteral("hard.wav"));
        QFile::remove(hard);
        // A hard link shares the song's file, so it is refused as the song even though the name
        // differs.
        QVERIFY(::link(QFile::encodeName(song_).constData(), QFile::encodeName(hard).constData()) == 0);
        QTest::newRow("the song by a hard link")
            << hard << QStringLiteral("読み込むファイル（%1）と同じファイルです。").arg(song_);
    }
    void aTargetThatMayNotBeReplacedIsRefused() {
        QFETCH(QString, target);
        QFETCH(QString, message);
        // The inputs' contents are read first so that any change made during the refused render
        // can be detected.
        const QByteArray song = readAll(song_), lyrics = readAll(lyrics_);
        const CliRun r = runCli({"render", lyrics_, song_, target});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(target + QStringLiteral(": ") + message), qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("render: ")));
        QCOMPARE(readAll(song_), song);
        QCOMPARE(readAll(lyrics_), lyrics);
        // The pipe survives the refusal and is still not a regular file.
        QVERIFY(QFileInfo(fifo()).exists() && !QFileInfo(fifo()).isFile());
    }

    // The file a link points at is replaced with its mode kept; the link stays a link.
    void aLinkIsWrittenThroughAndTheModeKept() {
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("private.mp4"));
        const QString link = out.filePath(QStringLiteral("link.mp4"));
        writeAll(file, "earlier render");
        // Mode 0600 must survive the replacement.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
        // Another user's file keeps its owner where this process may give it (as root).
        const bool root = ::geteuid() == 0;
        if (root)
            QVERIFY(::chown(QFile::encodeName(file).constData(), 12345, 12346) == 0);
        QVERIFY(QFile::link(file, link));
        const CliRun r = runCli({"render", lyrics_, song_, link, "--background", "navy"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ModeOf(file), 0600u);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        if (root)
            QVERIFY(st.st_uid == 12345 && st.st_gid == 12346);
        QVERIFY(std::abs(Duration(file) - 4.0) < 0.1);
        // Only the two names remain, so no temporary file is left behind.
        QCOMPARE(Entries(out.path()), (QStringList{QStringLiteral("link.mp4"), QStringLiteral("private.mp4")}));
    }

    // Each render writes a file of its own: two to one target both finish with a file that
    // plays, the last one's.
    void twoRendersToOneTargetDoNotMix() {
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("both.mp4"));
        QProcess a, b;
        // Both processes run at once with different backgrounds, writing to the same target.
        a.start(QStringLiteral(UTAMARK_CLI), {"render", lyrics_, song_, target, "--background", "red"});
        b.start(QStringLiteral(UTAMARK_CLI), {"render", lyrics_, song_, target, "--background", "blue"});
        QVERIFY(a.waitForFinished(120000) && b.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        QVERIFY(std::abs(Duration(target) - 4.0) < 0.1);
        // At 3.5 s the corner shows one render's colour, not a mixture. The tolerance is 40.
        const QColor corner = FrameAt(target, 3.5, QSize(1280, 720)).pixelColor(20, 20);
        QVERIFY2(Near(corner, Qt::red, 40) || Near(corner, Qt::blue, 40), qPrintable(corner.name()));
        // Only the target remains, so neither render left a temporary file.
        QCOMPARE(Entries(out.path()), QStringList{QStringLiteral("both.mp4")});
    }

    // Killed midway, a render leaves nothing in the folder and the target as it was.
    void aKilledRenderLeavesNothingBehind() {
        QTemporaryDir out;
        // A 60 s tone at 1080p and 60 fps keeps the render running long enough to kill it midway.
        const QString song = makeTone(QDir(out.path()), QStringLiteral("long.wav"), 60.0);
        const QString target = out.filePath(QStringLiteral("killed.mp4"));
        writeAll(target, "earlier render");
        QProcess p;
        p.start(QStringLiteral(UTAMARK_CLI),
                {"render", lyrics_, song, target, "--size", "1920x1080", "--fps", "60"});
        QVERIFY(p.waitForStarted());
        const pid_t pid = pid_t(p.processId());
        QVERIFY(pid > 0);
        QByteArray said;
        // Reads stderr until 10% appears or the process ends. Each wait gives up after 10 s.
        while (!said.contains("render: 10%") && p.state() == QProcess::Running) {
            p.waitForReadyRead(10000);
            said += p.readAllStandardError();
        }
        QVERIFY2(said.contains("render: 10%") && p.state() == QProcess::Running, said.constData());
        ::kill(pid, SIGKILL);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(readAll(target), QByteArray("earlier render"));
        // Only the target and the tone remain.
        QCOMPARE(Entries(out.path()), (QStringList{QStringLiteral("killed.mp4"), QStringLiteral("long.wav")}));
    }

    // Without its modules the program names the missing one and where it was looked for
    // (the render its video module, the waveform its decoding module).
    void aMissingModuleIsNamed_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("module");
        QTest::newRow("video") << QStringList{"render", lyrics_, song_, dir_.filePath("out.mp4")}
                               << "libutamark-video.so";
        QTest::newRow("decoding") << QStringList{"peaks", song_} << "libutamark-decoding.so";
    }
    void aMissingModuleIsNamed() {
        QFETCH(QStringList, args);
        QFETCH(QString, module);
        QTemporaryDir elsewhere;
        // A copy of the CLI in an empty temporary folder, where its modules are not present beside
        // it.
        const QString cli = elsewhere.filePath(QStringLiteral("utamark-cli"));
        QVERIFY(QFile::copy(QStringLiteral(UTAMARK_CLI), cli));
        QProcess p;
        p.start(cli, args);
        QVERIFY(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 2);
        // The module name is escaped for the pattern, and any absolute folder is accepted as the
        // place searched.
        const QRegularExpression said(QStringLiteral("部品 %1 が見つかりません（探した場所: /[^）]*/%1）。\n")
                                          .arg(QRegularExpression::escape(module)));
        QVERIFY2(said.match(err).hasMatch(), qPrintable(err));
        // The refused render must not create its output.
        QVERIFY(!QFile::exists(dir_.filePath("out.mp4")));
    }
};

QTEST_MAIN(TestVideoRender)
#include "tst_videorender.moc"
