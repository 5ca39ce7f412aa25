// Decoding real generated media to peaks and onsets, the cache, and the worker that loads them.

#include "common/soundmedia.h"
#include "waveform/decoder.h"
#include "waveform/spectrogram.h"
#include "waveform/waveformcache.h"
#include "waveform/waveformloader.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <limits>
#include <sys/stat.h>

extern "C" {
#include <libavutil/log.h>
}

using namespace utamark;
using namespace utamark::test;

namespace {

// The largest absolute value in v[from, to), so troughs count as much as peaks. It starts at -2,
// below any absolute value, so an empty range (from >= to) returns -2 and passes every `<=
// tolerance` check.
float largest(const std::vector<float>& v, int from, int to) {
    float m = -2;
    for (int i = from; i < to; ++i)
        m = std::max(m, std::fabs(v[i]));
    return m;
}

// The row of the spectrogram's column `c` that is loudest.
int loudestRow(const Waveform& w, int c) {
    // Columns are stored one after another, kRows values each, so column c begins at c * kRows.
    // max_element picks the first of equal maxima, which is the lowest row.
    const auto* column = w.spectrogram.data() + std::size_t(c) * SpectrogramAxis::kRows;
    return int(std::max_element(column, column + SpectrogramAxis::kRows) - column);
}

// A WAV header declaring `rate` and `channels` (16-bit PCM), then `dataBytes` of silence.
QByteArray wavBytes(quint32 rate, quint16 channels, quint32 dataBytes) {
    // The sizes follow the RIFF layout. 36 counts the 4 bytes of "WAVE", the 24-byte fmt chunk and
    // the 8-byte data chunk header, so the RIFF size is the file's length less its first 8 bytes.
    QByteArray b;
    const auto u32 = [&](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    const auto u16 = [&](quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    b += "RIFF";
    u32(36 + dataBytes);
    b += "WAVEfmt ";
    // A fmt chunk of 16 bytes, with format tag 1 for integer PCM.
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    // Byte rate = rate × channels × 2 bytes, multiplied in 64 bits and then cut to 32. A million
    // Hz stereo gives 4000000, and 2^31-1 Hz mono gives 4294967294, which still fits.
    u32(quint32(quint64(rate) * channels * 2));
    // Block align is 2 bytes per channel, so 200 channels give 400.
    u16(quint16(channels * 2));
    u16(16);
    b += "data";
    u32(dataBytes);
    b += QByteArray(int(dataBytes), '\0');
    return b;
}

// Owner, group and others: the user's own bits (ReadUser…) depend on who runs the test.
const QFileDevice::Permissions kAllBits = QFileDevice::Permissions::fromInt(0x7077);

} // namespace

class TestWaveform : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Test mode points QStandardPaths at test locations, so any standard folder used by the code
    // under test stays apart from the user's own. Quiet logging keeps the ffmpeg libraries'
    // messages out of the test output.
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
        // With the right channel at 0, the mean of the left's 0.5 and 0 gives 0.25.
        QTest::newRow("wav, left only") << "left.wav" << 0.0 << 0.25f << 0.001f;
        QTest::newRow("mp3 (lossy: the edges blur)") << "both.mp3" << 1.0 << 0.5f << 0.05f;
    }
    void peaksFollowSilenceToneSilence() {
        QFETCH(QString, name);
        QFETCH(double, right);
        QFETCH(float, expectedPeak);
        QFETCH(float, tolerance);
        // The checks below read this as 3 s of sound with the tone from 1 s to 2 s. At 10 ms a
        // bucket, that is buckets 100..199 of about 300.
        const QString path = makeToneBetweenSilences(QDir(dir_.path()), name, 0.5, right);
        const DecodeResult r = DecodeWaveform(path);
        QCOMPARE(int(r.status), int(DecodeResult::Status::Ok));
        const Waveform& w = r.waveform;
        QVERIFY2(std::abs(w.bucketCount() - 300) <= 5,
                 qPrintable(QString::number(w.bucketCount())));
        QVERIFY(std::abs(w.durationMs - 3000) <= 50);
        QVERIFY(!w.endedEarly);
        // The spectrogram holds kRows values for each bucket.
        QCOMPARE(w.spectrogram.size(), std::size_t(w.bucketCount()) * SpectrogramAxis::kRows);
        // 20 ms of margin at each edge for the encoder's smearing.
        QVERIFY(largest(w.max, 0, 98) <= tolerance);
        QVERIFY(largest(w.min, 0, 98) <= tolerance);
        // Buckets 98..101 and 198..201 are left unchecked as the margin. Inside the tone, max sits
        // at +peak and min at -peak.
        for (int i = 102; i < 198; ++i) {
            QVERIFY2(std::fabs(w.max[i] - expectedPeak) <= tolerance,
                     qPrintable(QStringLiteral("bucket %1: %2").arg(i).arg(w.max[i])));
            QVERIFY(std::fabs(w.min[i] + expectedPeak) <= tolerance);
        }
        QVERIFY(largest(w.max, 202, w.bucketCount()) <= tolerance);
        // Only the WAV rows have a tolerance under 0.01, so the MP3 row skips the exact edge
        // checks.
        if (tolerance < 0.01f) {
            // Exact for PCM: the tone fills buckets 100..199 and no other.
            QVERIFY(w.max[99] == 0.0f && w.max[100] > 0.4f * expectedPeak);
            QVERIFY(w.max[199] > 0.4f * expectedPeak && w.max[200] == 0.0f);
        }
        // The tone starts once; its end is no onset.
        QCOMPARE(w.onsetsMs.size(), std::size_t(1));
        // One onset, within 10 ms of the tone's start at 1000 ms.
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
        // Clicks at the times in kClickTimesMs, at `rate`, with `codec` passed along as extra
        // arguments.
        const QString path = makeClickTrack(QDir(dir_.path()), name, rate, codec);
        const DecodeResult r = DecodeWaveform(path);
        QCOMPARE(int(r.status), int(DecodeResult::Status::Ok));
        // The onsets found are joined for the failure message, so any mismatch prints every time
        // found.
        QStringList found;
        for (auto ms : r.waveform.onsetsMs)
            found += QString::number(ms);
        // The counts must match exactly. Then each onset pairs with its click in order, within 10
        // ms.
        QVERIFY2(r.waveform.onsetsMs.size() == kClickTimesMs.size(), qPrintable(found.join(u' ')));
        for (std::size_t i = 0; i < kClickTimesMs.size(); ++i)
            QVERIFY2(std::abs(r.waveform.onsetsMs[i] - kClickTimesMs[i]) <= 10,
                     qPrintable(found.join(u' ')));
    }

    void videoWithAudioGivesItsSound() {
        // Two seconds of video with sound gives about 200 buckets.
        const QString path = makeClip(QDir(dir_.path()), QStringLiteral("clip.avi"), 2.0);
        const DecodeResult r = DecodeWaveform(path);
        QCOMPARE(int(r.status), int(DecodeResult::Status::Ok));
        QVERIFY(std::abs(r.waveform.bucketCount() - 200) <= 5);
        // ffmpeg's sine source is at 1/8 of full scale.
        QVERIFY(largest(r.waveform.max, 10, 190) > 0.1f);
    }

    // A video with no audio stream gives NoAudio. A text file given an .mp3 name and a path that
    // does not exist both give Failed, each with its fixed message.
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

    void spectrogramLightsTheRowOfATone_data() {
        QTest::addColumn<int>("hz");
        QTest::newRow("150 Hz") << 150;
        QTest::newRow("440 Hz") << 440;
        QTest::newRow("1 kHz") << 1000;
        QTest::newRow("5 kHz") << 5000;
    }
    void spectrogramLightsTheRowOfATone() {
        QFETCH(int, hz);
        const QString path = QDir(dir_.path()).filePath(QStringLiteral("tone%1.wav").arg(hz));
        // The tone fills 0.5 s to 1.5 s of a 2 s file, which at 10 ms a column covers columns
        // 50..149. The checks use 60..139 to stay clear of the edges.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i",
                        QStringLiteral("aevalsrc=exprs='between(t,0.5,1.5)*0.5*sin(2*PI*%1*t)':"
                                       "d=2:s=44100")
                            .arg(hz),
                        path}));
        const DecodeResult r = DecodeWaveform(path);
        QCOMPARE(int(r.status), int(DecodeResult::Status::Ok));
        const Waveform& w = r.waveform;
        const int row = SpectrogramAxis::rowFor(hz);
        // The row's frequency lies within 3% of the tone, so rowFor picks a fitting row for each
        // of the four tones.
        QVERIFY(std::abs(SpectrogramAxis::rowHz(row) / hz - 1) < 0.03);
        for (int c = 60; c < 140; ++c) {
            const auto* column = w.spectrogram.data() + std::size_t(c) * SpectrogramAxis::kRows;
            QCOMPARE(loudestRow(w, c), row);
            // -6 dB of full scale: the level of 90 dB above the floor.
            QVERIFY2(column[row] > 220, qPrintable(QString::number(column[row])));
            // The window's skirt reaches a few bins; beyond a whole tone and five bins (54 Hz)
            // every row is 40 dB down.
            for (int other = 0; other < SpectrogramAxis::kRows; ++other) {
                const double away = std::abs(SpectrogramAxis::rowHz(other) - hz);
                // The reach is the larger of a whole tone (about 12.2% of hz) and 54 Hz. That
                // gives 54 Hz at 150 and 440 Hz, about 122 Hz at 1 kHz, and 612 Hz at 5 kHz.
                if (away > std::max(hz * (std::pow(2.0, 2 / 12.0) - 1), 54.0))
                    QVERIFY2(column[other] + 106 < column[row],
                             qPrintable(QStringLiteral("column %1 row %2: %3")
                                            .arg(c)
                                            .arg(other)
                                            .arg(column[other])));
            }
        }
        // Silence before and after is dark in every row.
        for (int c : {10, 40, 160, 190})
            for (int other = 0; other < SpectrogramAxis::kRows; ++other)
                QCOMPARE(int(w.spectrogram[std::size_t(c) * SpectrogramAxis::kRows + other]), 0);
    }

    void spectrogramOfAChirpClimbs() {
        // 100 Hz to 6.4 kHz over 3 s, six octaves at an even pace (an exponential sweep).
        const QString path = QDir(dir_.path()).filePath(QStringLiteral("chirp.mp3"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i",
                        "aevalsrc=exprs='0.5*sin(2*PI*100*3/log(64)*(pow(64,t/3)-1))':d=3:s=44100",
                        path}));
        const DecodeResult r = DecodeWaveform(path);
        QCOMPARE(int(r.status), int(DecodeResult::Status::Ok));
        int last = -1;
        for (int c = 20; c < 280; c += 10) {
            // The sweep is at 100·64^(t/3) Hz. Column c is centred at (c + 0.5) × 10 ms, so t/3 is
            // (c + 0.5)/300; column 150, for example, expects about 806 Hz.
            const double hz = 100 * std::pow(64.0, (c + 0.5) / 300.0);
            const int row = loudestRow(r.waveform, c);
            // Three rows of slack are allowed. The rows must also climb at each 100 ms step, and
            // the -1 start lets the first sampled column pass.
            QVERIFY2(std::abs(row - SpectrogramAxis::rowFor(hz)) <= 3,
                     qPrintable(QStringLiteral("%1 ms: row %2 for %3 Hz").arg(c * 10).arg(row).arg(hz)));
            QVERIFY(row > last);
            last = row;
        }
    }

    void absurdRatesAndChannelCountsAreRefusedBeforeDecoding_data() {
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<quint16>("channels");
        QTest::newRow("2^31-1 Hz") << quint32(2147483647) << quint16(1);
        QTest::newRow("a million Hz") << quint32(1000000) << quint16(2);
        QTest::newRow("200 channels") << quint32(44100) << quint16(200);
    }
    void absurdRatesAndChannelCountsAreRefusedBeforeDecoding() {
        QFETCH(quint32, rate);
        QFETCH(quint16, channels);
        // 1200 bytes of silent PCM follow a header declaring the absurd rate or channel count.
        const QString path = QDir(dir_.path()).filePath(QStringLiteral("absurd.wav"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wavBytes(rate, channels, 1200));
        f.close();
        const DecodeResult r = DecodeWaveform(path);
        // The file is refused with the general decoding message.
        QCOMPARE(int(r.status), int(DecodeResult::Status::Failed));
        QCOMPARE(r.error, kCannotDecodeText);
        // The same header at the highest rate taken decodes.
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Reopening with WriteOnly truncates, so the file now holds only this header, at
        // kMaxSampleRate and stereo. That it decodes shows the limit itself is accepted.
        f.write(wavBytes(kMaxSampleRate, 2, 1200));
        f.close();
        QCOMPARE(int(DecodeWaveform(path).status), int(DecodeResult::Status::Ok));
    }

    void aFileCutShortKeepsWhatWasDecodedAndSaysSo_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codec");
        QTest::addColumn<int>("declaredMs");
        // An MP3 tells its length by its frame count; the WAV demuxer takes the data's size as
        // the file has it, and the cut shows as half a sample at the end.
        QTest::newRow("mp3") << "cut.mp3" << QStringList{"-b:a", "128k"} << 10000;
        QTest::newRow("wav") << "cut.wav" << QStringList{} << 0;
    }
    void aFileCutShortKeepsWhatWasDecodedAndSaysSo() {
        QFETCH(QString, name);
        QFETCH(QStringList, codec);
        QFETCH(int, declaredMs);
        const QString path = QDir(dir_.path()).filePath(name);
        // 10 s of a 440 Hz sine. `codec` adds the MP3 bit rate, and the WAV row keeps the
        // defaults.
        QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=10"} + codec +
                       QStringList{path}));
        const DecodeResult whole = DecodeWaveform(path);
        QCOMPARE(int(whole.status), int(DecodeResult::Status::Ok));
        // The whole file is not marked short, so the mark below comes from the cut alone.
        QVERIFY(!whole.waveform.endedEarly);
        QFile f(path);
        // An eighth of the file is kept, about 1.25 s of the 10 s. `| 1` makes the length odd,
        // which leaves half a sample at the end of the 16-bit WAV.
        QVERIFY(f.resize(f.size() / 8 | 1));
        const DecodeResult r = DecodeWaveform(path);
        QCOMPARE(int(r.status), int(DecodeResult::Status::Ok));
        const Waveform& w = r.waveform;
        QVERIFY2(w.endedEarly, qPrintable(QString::number(w.durationMs)));
        QVERIFY(w.durationMs > 900 && w.durationMs < 1600);
        // Sound was kept: away from the 10 buckets at each end, a peak rises above 0.1.
        QVERIFY(largest(w.max, 10, w.bucketCount() - 10) > 0.1f);
        // Seconds with one decimal, as the message prints them; 1240 ms, for example, gives "1.2".
        const QString decoded = QString::number(w.durationMs / 1000.0, 'f', 1);
        // A declared length of 0 (the WAV row) selects the message without the total.
        if (declaredMs) {
            QVERIFY(std::abs(w.declaredMs - declaredMs) <= 100);
            QCOMPARE(EndedEarlyText(w),
                     QStringLiteral("ファイルが途中で終わっています（10.0 秒のうち %1 秒まで読み込みました）")
                         .arg(decoded));
        } else {
            QCOMPARE(EndedEarlyText(w),
                     QStringLiteral("ファイルが途中で終わっています（%1 秒まで読み込みました）").arg(decoded));
        }
        // The cache keeps the word too.
        QVERIFY(WriteCachedWaveform(path, w));
        QVERIFY(ReadCachedWaveform(path)->endedEarly);
    }

    void aFifoOrAFolderIsRefusedAtOnce() {
        const QString fifo = QDir(dir_.path()).filePath(QStringLiteral("pipe.wav"));
        // mkfifo returns 0 on success. The pipe is made with owner read and write only.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Opening the pipe would wait for a writer that never comes.
        for (const QString& path : {fifo, dir_.path()}) {
            // Both the pipe and the temporary folder itself are refused with the
            // not-a-regular-file message.
            const DecodeResult r = DecodeWaveform(path);
            QCOMPARE(int(r.status), int(DecodeResult::Status::Failed));
            QCOMPARE(r.error, kNotRegularFileText);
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
        // Onsets at 1000, 1100 and 2000 ms, searched within 50 ms. 1070 is 30 from 1100 and 70
        // from 1000, so it finds 1100. 1500 is 500 from either, so it gives -1. 1950 is exactly 50
        // from 2000 and still finds it, so the reach is inclusive.
        w.onsetsMs = {1000, 1100, 2000};
        QCOMPARE(w.nearestOnset(ms, within), expected);
    }

    void cacheKeepsTheWaveformUntilTheFileChanges() {
        const QString path = makeClickTrack(QDir(dir_.path()), QStringLiteral("cached.wav"));
        // Nothing is cached yet for this file, so the first read is a miss.
        QVERIFY(!ReadCachedWaveform(path));
        const Waveform w = DecodeWaveform(path).waveform;
        QVERIFY(WriteCachedWaveform(path, w));
        const auto back = ReadCachedWaveform(path);
        QVERIFY(back);
        QCOMPARE(back->min, w.min);
        QCOMPARE(back->max, w.max);
        QCOMPARE(back->onsetsMs, w.onsetsMs);
        QCOMPARE(back->durationMs, w.durationMs);
        // Which songs the user opened is the user's alone.
        const QFileInfo cache(WaveformCachePath(path));
        // Only the bits in kAllBits are compared. The file must be owner read-write, and its
        // folder owner read-write-execute.
        QCOMPARE(cache.permissions() & kAllBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(QFile::permissions(cache.absolutePath()) & kAllBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QFile f(path);
        // Four bytes appended change the file, so its cached entry no longer matches and reads as
        // a miss.
        QVERIFY(f.open(QIODevice::Append));
        f.write(QByteArray(4, '\0'));
        f.close();
        QVERIFY(!ReadCachedWaveform(path));

        // A damaged cache file is a miss, never a crash or a wrong waveform.
        QVERIFY(WriteCachedWaveform(path, w));
        QFile c(WaveformCachePath(path));
        QVERIFY(c.open(QIODevice::ReadWrite));
        // Half of the cache file is cut away.
        c.resize(c.size() / 2);
        c.close();
        QVERIFY(!ReadCachedWaveform(path));
    }

    void cacheOfAFiveMinuteSongStaysUnderTwentyMegabytes() {
        const QString path = makeClickTrack(QDir(dir_.path()), QStringLiteral("song.wav"));
        Waveform w;
        // Five minutes of buckets with every array full, plus 3000 onsets, model the cache of a
        // long song.
        const int buckets = 300 * Waveform::kBucketsPerSecond;
        w.min.assign(buckets, -0.5f);
        w.max.assign(buckets, 0.5f);
        w.spectrogram.assign(std::size_t(buckets) * SpectrogramAxis::kRows, 128);
        w.durationMs = 300000;
        // An onset every 100 ms, more than a song holds.
        for (int ms = 0; ms < 300000; ms += 100)
            w.onsetsMs.push_back(ms);
        QVERIFY(WriteCachedWaveform(path, w));
        const qint64 size = QFileInfo(WaveformCachePath(path)).size();
        // The file may be at most 20 million bytes.
        QVERIFY2(size <= 20 * 1000 * 1000, qPrintable(QString::number(size)));
        // The large cache must also read back.
        QVERIFY(ReadCachedWaveform(path));
    }

    // Values the decoder never gives, as a damaged or crafted file holds them: a miss each.
    void cacheRefusesValuesTheDecoderNeverGives_data() {
        QTest::addColumn<int>("damage");
        QTest::newRow("NaN peak") << 0;
        QTest::newRow("+Inf peak") << 1;
        QTest::newRow("-Inf peak") << 2;
        QTest::newRow("1e38 peak") << 3;
        QTest::newRow("min above max") << 4;
        QTest::newRow("onsets out of order") << 5;
        QTest::newRow("onset past the end") << 6;
        QTest::newRow("spectrogram short") << 7;
    }
    void cacheRefusesValuesTheDecoderNeverGives() {
        QFETCH(int, damage);
        const QString path = makeClickTrack(QDir(dir_.path()), QStringLiteral("damaged.wav"));
        Waveform w = DecodeWaveform(path).waveform;
        // A valid cache is written and read first, so the miss below comes from the damage alone.
        QVERIFY(WriteCachedWaveform(path, w));
        QVERIFY(ReadCachedWaveform(path));
        const float inf = std::numeric_limits<float>::infinity();
        switch (damage) {
        case 0: w.max[50] = std::numeric_limits<float>::quiet_NaN(); break;
        case 1: w.max[50] = inf; break;
        case 2: w.min[50] = -inf; break;
        case 3: w.max[50] = 1e38f; break;
        case 4: w.min[50] = 0.5f; w.max[50] = 0.1f; break;
        // Swapping the second and third onsets puts them out of order. The click track has at
        // least three onsets.
        case 5: std::swap(w.onsetsMs[1], w.onsetsMs[2]); break;
        // The last onset moves 1 s past durationMs.
        case 6: w.onsetsMs.back() = std::int32_t(w.durationMs + 1000); break;
        case 7: {
            // Written by hand, as the writer refuses it: the bytes of a shorter spectrogram.
            QFile c(WaveformCachePath(path));
            QVERIFY(c.open(QIODevice::ReadWrite));
            QByteArray b = c.readAll();
            // 100 bytes are removed from byte 40 on, and the file is rewritten with what remains.
            b.remove(40, 100);
            c.resize(0);
            c.write(b);
            c.close();
            QVERIFY(!ReadCachedWaveform(path));
            return;
        }
        }
        // The writer accepts these values, so the miss comes from the reader's checks alone.
        QVERIFY(WriteCachedWaveform(path, w));
        QVERIFY(!ReadCachedWaveform(path));
    }

    void loaderDecodesOnAWorkerAndCachesTheResult() {
        const QString path = makeToneBetweenSilences(QDir(dir_.path()), "loaded.wav", 0.5);
        WaveformLoader loader;
        QSignalSpy ready(&loader, &WaveformLoader::ready);
        // load returns at once with the loader busy. The decoding runs elsewhere and ends in the
        // ready signal.
        loader.load(path);
        QVERIFY(loader.busy());
        QVERIFY(ready.wait(60000));
        QVERIFY(!loader.busy());
        QVERIFY(loader.waveform());
        // The tone gives its single onset, and the result is in the cache too.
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
        // A progress signal shows the first decoding is under way before the second is asked for.
        QVERIFY(progress.wait(30000)); // it is under way
        loader.load(shortOne);
        // The cancel is reported during load itself: the count is 1 with no waiting.
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(ready.wait(60000));
        QCOMPARE(loader.mediaPath(), shortOne);
        QCOMPARE(loader.waveform()->onsetsMs.size(), kClickTimesMs.size());
        // The long one never reports, and left nothing in the cache.
        QTest::qWait(200);
        // After 200 ms more there is still one ready, so the cancelled decoding sent none.
        QCOMPARE(ready.size(), 1);
        QVERIFY(!ReadCachedWaveform(longOne));

        // Closing the media cancels too; the loader can be destroyed mid-way.
        loader.load(longOne);
        QVERIFY(progress.wait(30000));
        // clear cancels the decoding, counting a second cancel, and drops the waveform.
        loader.clear();
        QCOMPARE(cancelled.size(), 2);
        QVERIFY(!loader.waveform());
        // This load is left decoding when the loader goes out of scope, so destroying it mid-way
        // is exercised.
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
        // failed carries the message as its first argument.
        QCOMPARE(failed.at(0).at(0).toString(), kNoAudioText);
        QVERIFY(!loader.waveform());
    }
};

QTEST_GUILESS_MAIN(TestWaveform)
#include "tst_waveform.moc"
