// Decoding real generated media to peaks and onsets, the cache, and the worker that loads them.

#include "common/soundmedia.h"
#include "waveform/decoder.h"
#include "waveform/waveformcache.h"
#include "waveform/waveformloader.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/log.h>
}

using namespace utamark;
using namespace utamark::test;

namespace {

float largest(const std::vector<float>& v, int from, int to) {
    float m = -2;
    for (int i = from; i < to; ++i)
        m = std::max(m, std::fabs(v[i]));
    return m;
}

} // namespace

class TestWaveform : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        av_log_set_level(AV_LOG_QUIET);
        QVERIFY(dir_.isValid());
    }

    void peaksFollowSilenceToneSilence_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("right");
        QTest::addColumn<float>("expectedPeak");
        QTest::addColumn<float>("tolerance");
        // The mono mix is the mean of the channels.
        QTest::newRow("wav, both channels") << "both.wav" << 1.0 << 0.5f << 0.001f;
        QTest::newRow("wav, left only") << "left.wav" << 0.0 << 0.25f << 0.001f;
        QTest::newRow("mp3 (lossy: the edges blur)") << "both.mp3" << 1.0 << 0.5f << 0.05f;
    }
    void peaksFollowSilenceToneSilence() {
        QFETCH(QString, name);
        QFETCH(double, right);
        QFETCH(float, expectedPeak);
        QFETCH(float, tolerance);
        const QString path = makeToneBetweenSilences(QDir(dir_.path()), name, 0.5, right);
        const DecodeResult r = DecodeWaveform(path);
        QCOMPARE(int(r.status), int(DecodeResult::Status::Ok));
        const Waveform& w = r.waveform;
        QVERIFY2(std::abs(w.bucketCount() - 300) <= 5,
                 qPrintable(QString::number(w.bucketCount())));
        QVERIFY(std::abs(w.durationMs - 3000) <= 50);
        // 20 ms of margin at each edge for the encoder's smearing.
        QVERIFY(largest(w.max, 0, 98) <= tolerance);
        QVERIFY(largest(w.min, 0, 98) <= tolerance);
        for (int i = 102; i < 198; ++i) {
            QVERIFY2(std::fabs(w.max[i] - expectedPeak) <= tolerance,
                     qPrintable(QStringLiteral("bucket %1: %2").arg(i).arg(w.max[i])));
            QVERIFY(std::fabs(w.min[i] + expectedPeak) <= tolerance);
        }
        QVERIFY(largest(w.max, 202, w.bucketCount()) <= tolerance);
        if (tolerance < 0.01f) {
            // Exact for PCM: the tone fills buckets 100..199 and no other.
            QVERIFY(w.max[99] == 0.0f && w.max[100] > 0.4f * expectedPeak);
            QVERIFY(w.max[199] > 0.4f * expectedPeak && w.max[200] == 0.0f);
        }
        // The tone starts once; its end is no onset.
        QCOMPARE(w.onsetsMs.size(), std::size_t(1));
        QVERIFY(std::abs(w.onsetsMs[0] - 1000) <= 10);
    }

    // No WMA here: ffmpeg's own WMA encoder drops the first frame (46 ms) without saying so, so
    // its file is not the click track asked for.
    void onsetsOfClickTrackAreTheClicks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QStringList>("codec");
        QTest::newRow("wav 44.1 kHz") << "click.wav" << 44100 << QStringList{};
        QTest::newRow("wav 22.05 kHz") << "click22.wav" << 22050 << QStringList{};
        QTest::newRow("mp3") << "click.mp3" << 44100 << QStringList{"-b:a", "128k"};
        QTest::newRow("mp2") << "click.mp2" << 48000 << QStringList{"-c:a", "mp2"};
    }
    void onsetsOfClickTrackAreTheClicks() {
        QFETCH(QString, name);
        QFETCH(int, rate);
        QFETCH(QStringList, codec);
        const QString path = makeClickTrack(QDir(dir_.path()), name, rate, codec);
        const DecodeResult r = DecodeWaveform(path);
        QCOMPARE(int(r.status), int(DecodeResult::Status::Ok));
        QStringList found;
        for (auto ms : r.waveform.onsetsMs)
            found += QString::number(ms);
        QVERIFY2(r.waveform.onsetsMs.size() == kClickTimesMs.size(), qPrintable(found.join(u' ')));
        for (std::size_t i = 0; i < kClickTimesMs.size(); ++i)
            QVERIFY2(std::abs(r.waveform.onsetsMs[i] - kClickTimesMs[i]) <= 10,
                     qPrintable(found.join(u' ')));
    }

    void videoWithAudioGivesItsSound() {
        const QString path = makeClip(QDir(dir_.path()), QStringLiteral("clip.avi"), 2.0);
        const DecodeResult r = DecodeWaveform(path);
        QCOMPARE(int(r.status), int(DecodeResult::Status::Ok));
        QVERIFY(std::abs(r.waveform.bucketCount() - 200) <= 5);
        // ffmpeg's sine source is at 1/8 of full scale.
        QVERIFY(largest(r.waveform.max, 10, 190) > 0.1f);
    }

    void whatCannotBeDecodedSaysWhy() {
        const QDir dir(dir_.path());
        const QString silentVideo = dir.filePath(QStringLiteral("silent.avi"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25", "-c:v",
                        "mpeg4", silentVideo}));
        const QString text = dir.filePath(QStringLiteral("notes.mp3"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("these are lyrics, not sound\n");
        f.close();

        DecodeResult r = DecodeWaveform(silentVideo);
        QCOMPARE(int(r.status), int(DecodeResult::Status::NoAudio));
        QCOMPARE(r.error, QStringLiteral("このファイルには音声がありません"));
        for (const QString& bad : {text, dir.filePath(QStringLiteral("missing.wav"))}) {
            r = DecodeWaveform(bad);
            QCOMPARE(int(r.status), int(DecodeResult::Status::Failed));
            QCOMPARE(r.error, QStringLiteral("音声を読み込めません"));
        }
    }

    void nearestOnsetLooksBothWaysWithinReach_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("within");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 1000 << 50 << 1000;
        QTest::newRow("before the first") << 960 << 50 << 1000;
        QTest::newRow("nearer the later") << 1070 << 50 << 1100;
        QTest::newRow("nearer the earlier") << 1040 << 50 << 1000;
        QTest::newRow("after the last") << 2049 << 50 << 2000;
        QTest::newRow("out of reach") << 1500 << 50 << -1;
        QTest::newRow("just in reach") << 1950 << 50 << 2000;
    }
    void nearestOnsetLooksBothWaysWithinReach() {
        QFETCH(int, ms);
        QFETCH(int, within);
        QFETCH(int, expected);
        Waveform w;
        w.onsetsMs = {1000, 1100, 2000};
        QCOMPARE(w.nearestOnset(ms, within), expected);
    }

    void cacheKeepsTheWaveformUntilTheFileChanges() {
        const QString path = makeClickTrack(QDir(dir_.path()), QStringLiteral("cached.wav"));
        QVERIFY(!ReadCachedWaveform(path));
        const Waveform w = DecodeWaveform(path).waveform;
        QVERIFY(WriteCachedWaveform(path, w));
        const auto back = ReadCachedWaveform(path);
        QVERIFY(back);
        QCOMPARE(back->min, w.min);
        QCOMPARE(back->max, w.max);
        QCOMPARE(back->onsetsMs, w.onsetsMs);
        QCOMPARE(back->durationMs, w.durationMs);

        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write(QByteArray(4, '\0'));
        f.close();
        QVERIFY(!ReadCachedWaveform(path));

        // A damaged cache file is a miss, never a crash or a wrong waveform.
        QVERIFY(WriteCachedWaveform(path, w));
        QFile c(WaveformCachePath(path));
        QVERIFY(c.open(QIODevice::ReadWrite));
        c.resize(c.size() / 2);
        c.close();
        QVERIFY(!ReadCachedWaveform(path));
    }

    void loaderDecodesOnAWorkerAndCachesTheResult() {
        const QString path = makeToneBetweenSilences(QDir(dir_.path()), "loaded.wav", 0.5);
        WaveformLoader loader;
        QSignalSpy ready(&loader, &WaveformLoader::ready);
        loader.load(path);
        QVERIFY(loader.busy());
        QVERIFY(ready.wait(60000));
        QVERIFY(!loader.busy());
        QVERIFY(loader.waveform());
        QCOMPARE(loader.waveform()->onsetsMs.size(), std::size_t(1));
        QVERIFY(ReadCachedWaveform(path));
    }

    void otherMediaCancelsTheDecodingUnderWay() {
        const QDir dir(dir_.path());
        // Long enough that the first is still decoding when the second is asked for.
        const QString longOne = dir.filePath(QStringLiteral("long.mp3"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=300:duration=240", longOne}));
        const QString shortOne = makeClickTrack(dir, QStringLiteral("short.wav"));

        WaveformLoader loader;
        QSignalSpy ready(&loader, &WaveformLoader::ready);
        QSignalSpy cancelled(&loader, &WaveformLoader::cancelled);
        QSignalSpy progress(&loader, &WaveformLoader::progress);
        loader.load(longOne);
        QVERIFY(progress.wait(30000)); // it is under way
        loader.load(shortOne);
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(ready.wait(60000));
        QCOMPARE(loader.mediaPath(), shortOne);
        QCOMPARE(loader.waveform()->onsetsMs.size(), kClickTimesMs.size());
        // The long one never reports, and left nothing in the cache.
        QTest::qWait(200);
        QCOMPARE(ready.size(), 1);
        QVERIFY(!ReadCachedWaveform(longOne));

        // Closing the media cancels too; the loader can be destroyed mid-way.
        loader.load(longOne);
        QVERIFY(progress.wait(30000));
        loader.clear();
        QCOMPARE(cancelled.size(), 2);
        QVERIFY(!loader.waveform());
        loader.load(longOne);
    }

    void loaderReportsWhatCannotBeDecoded() {
        const QString silentVideo = QDir(dir_.path()).filePath(QStringLiteral("silent2.avi"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25", "-c:v",
                        "mpeg4", silentVideo}));
        WaveformLoader loader;
        QSignalSpy failed(&loader, &WaveformLoader::failed);
        loader.load(silentVideo);
        QVERIFY(failed.wait(30000));
        QCOMPARE(failed.at(0).at(0).toString(), kNoAudioText);
        QVERIFY(!loader.waveform());
    }
};

QTEST_GUILESS_MAIN(TestWaveform)
#include "tst_waveform.moc"
