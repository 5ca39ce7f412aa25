// Finding another recording of a song in time: generated songs, delayed, rescaled, stretched and
// encoded by ffmpeg, against their truth; different music that must not match; the command.

#include "common/clirun.h"
#include "common/songmedia.h"
#include "waveform/offsetfinder.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;
using namespace utamark::test;

namespace {

// Sample rate of the generated song. Delays in the rows are given in samples and turned into
// milliseconds by dividing by 44.1, so 30870 samples is exactly 700 ms and 54441 samples is about
// 1234.49 ms.
constexpr int kRate = 44100;
// Length of the generated song. The per-tag checks step t from 0 to 20000 ms in 1000 ms steps,
// which gives 21 points, the last at the song's end.
constexpr double kSeconds = 20.0;

} // namespace

// Every test works from one song made in initTestCase. The song and every file derived from it
// live in dir_, which QTemporaryDir removes when the test object is destroyed.
class TestOffset : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Holds the paths of the vocal, the accompaniment and the voice alone. These are the
    // references and sources for every row.
    GeneratedSong song_;

    // Appends the output path last, as ffmpeg expects. It returns an empty string when the ffmpeg
    // call reports failure, so callers check isEmpty before using the result.
    QString made(const QString& name, const QStringList& args) {
        const QString path = QDir(dir_.path()).filePath(name);
        if (!ffmpeg(args + QStringList{path}))
            return QString();
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Seed 7 with an explicit rate. The different-music rows use seeds 11 to 13, so none of
        // those songs can be this one.
        song_ = makeSong(QDir(dir_.path()), QStringLiteral("song"), 7, kSeconds, kRate);
        QVERIFY(!song_.vocal.isEmpty());
    }

    // The off-vocal against the vocal version it was taken from, as releases differ: `filter`
    // is ffmpeg's, `codec` the encoder's arguments; the truth is u = offset + t / speed.
    void offVocalIsFoundWithinAMillisecond_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("filter");
        QTest::addColumn<QStringList>("codec");
        QTest::addColumn<bool>("mp3Reference");
        QTest::addColumn<double>("offsetMs");
        QTest::addColumn<double>("speed");
        // Delays in samples, so that the truth is exact.
        QTest::newRow("wav, silence added, gain 0.5")
            << "a.wav" << QStringList{"-af", "adelay=54441S:all=1,volume=0.5"} << QStringList{}
            << false << 54441.0 / 44.1 << 1.0;
        // atrim with start_sample=220500 drops exactly 5 s at 44.1 kHz, so a moment t ms into the
        // vocal sounds at t − 5000 ms in the other file. This row also encodes the reference as
        // mp3, so both sides are lossy.
        QTest::newRow("mp3, start cut, gain 0.3, against an mp3")
            << "b.mp3"
            << QStringList{"-af", "atrim=start_sample=220500,asetpts=PTS-STARTPTS,volume=0.3"}
            << QStringList{"-c:a", "libmp3lame", "-b:a", "128k"} << true << -5000.0 << 1.0;
        // start_sample=190563 gives a negative truth of 190563 / 44.1 ms. Downmixing to mono with
        // -ac 1 checks that the channel count does not matter.
        QTest::newRow("aac, mono, start cut")
            << "c.m4a"
            << QStringList{"-af", "atrim=start_sample=190563,asetpts=PTS-STARTPTS", "-ac", "1"}
            << QStringList{"-c:a", "aac", "-b:a", "128k"} << false << -190563.0 / 44.1 << 1.0;
        // 220455 samples is just under 5 s (about 4998.98 ms). The expected offset uses the exact
        // quotient, not 5000.
        QTest::newRow("opus, 5 s of silence added, gain 0.7")
            << "d.opus" << QStringList{"-af", "adelay=220455S:all=1,volume=0.7"}
            << QStringList{"-c:a", "libopus", "-b:a", "96k"} << false << 220455.0 / 44.1 << 1.0;
        // asetrate=44982 is 44100 × 1.02, so the audio is played 2 % fast and then resampled back
        // to 44.1 kHz. The 30870-sample delay adds exactly 700 ms, giving u = 700 + t / 1.02.
        QTest::newRow("resampled 2 % faster, delayed, aac")
            << "e.m4a" << QStringList{"-af", "asetrate=44982,aresample=44100,adelay=30870S:all=1"}
            << QStringList{"-c:a", "aac", "-b:a", "128k"} << false << 700.0 << 1.02;
        // 43438.5 is 44100 × 0.985, a 1.5 % slowdown with no delay. The truth is therefore offset
        // 0 and speed 0.985.
        QTest::newRow("resampled 1.5 % slower, mp3")
            << "f.mp3" << QStringList{"-af", "asetrate=43438.5,aresample=44100"}
            << QStringList{"-c:a", "libmp3lame", "-b:a", "160k"} << false << 0.0 << 0.985;
    }
    void offVocalIsFoundWithinAMillisecond() {
        QFETCH(QString, file);
        QFETCH(QStringList, filter);
        QFETCH(QStringList, codec);
        QFETCH(bool, mp3Reference);
        QFETCH(double, offsetMs);
        QFETCH(double, speed);
        QString reference = song_.vocal;
        if (mp3Reference)
            reference = made(QStringLiteral("ref.mp3"),
                             {"-i", song_.vocal, "-c:a", "libmp3lame", "-b:a", "192k"});
        // Builds the other recording from the accompaniment, not the vocal. The finder must match
        // the off-vocal against the vocal version it was taken from.
        const QString other = made(file, QStringList{"-i", song_.accompaniment} + filter + codec);
        // A failed encode of either file leaves an empty path. The test stops here rather than
        // passing a missing file to FindOffset.
        QVERIFY(!other.isEmpty() && !reference.isEmpty());
        const OffsetResult r = FindOffset(reference, other);
        qInfo("offset %.3f ms (truth %.3f), speed %.6f (truth %.6f), score %.3f", r.offsetMs,
              offsetMs, r.speed, speed, r.score);
        // Prints the score on failure so a near miss shows how far below the match threshold it
        // fell.
        QVERIFY2(r.matched(), qPrintable(QString::number(r.score)));
        QVERIFY(std::abs(r.offsetMs - offsetMs) <= 1.0);
        // Speed is compared as a ratio. An error of 1e-4 drifts at most 2 ms over 20 s, which
        // together with the 1 ms offset bound stays inside the 5 ms per-tag check below.
        QVERIFY(std::abs(r.speed / speed - 1.0) <= 1e-4);
        // Every tag of the song lands within 5 ms of where it sounds.
        for (double t = 0; t <= kSeconds * 1000; t += 1000)
            QVERIFY(std::abs(r.otherMs(t) - (offsetMs + t / speed)) <= 5.0);
    }

    // Stretched in time with its pitch kept (ffmpeg's atempo): the filter's own overlapping
    // windows move the sound by a few milliseconds, so the truth is known only that well.
    void timeStretchedReleaseIsFoundWithItsSpeed() {
        // atempo changes speed while keeping pitch. The 30870-sample delay is again 700 ms, which
        // is where the truth 700 + t / 1.02 used below comes from.
        const QString other = made(QStringLiteral("stretched.opus"),
                                   {"-i", song_.accompaniment, "-af",
                                    "atempo=1.02,adelay=30870S:all=1", "-c:a", "libopus"});
        const OffsetResult r = FindOffset(song_.vocal, other);
        qInfo("offset %.3f ms, speed %.6f, score %.3f", r.offsetMs, r.speed, r.score);
        QVERIFY(r.matched());
        // Tolerances are looser here: 2e-4 on speed and 12 ms per tag. atempo's overlapping
        // windows shift the sound by a few milliseconds on their own.
        QVERIFY(std::abs(r.speed / 1.02 - 1.0) <= 2e-4);
        for (double t = 0; t <= kSeconds * 1000; t += 1000)
            QVERIFY(std::abs(r.otherMs(t) - (700 + t / 1.02)) <= 12.0);
    }

    // Other music, noise and the example song: never taken for the song.
    void differentMusicDoesNotMatch_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("other");
        const QDir dir(dir_.path());
        // Each seed adds two rows with the roles swapped. The song's vocal is tested against the
        // other song's off-vocal, and the other song's vocal against this song's off-vocal.
        for (unsigned seed : {11u, 12u, 13u}) {
            const GeneratedSong other =
                makeSong(dir, QStringLiteral("other%1").arg(seed), seed, 15.0);
            QTest::addRow("song %u's off-vocal", seed) << song_.vocal << other.accompaniment;
            QTest::addRow("song %u's vocal", seed) << other.vocal << song_.accompaniment;
        }
        QTest::newRow("white noise")
            << song_.vocal
            << made("white.wav", {"-f", "lavfi", "-i", "anoisesrc=d=15:c=white:a=0.3"});
        QTest::newRow("pink noise, mp3")
            << song_.vocal
            << made("pink.mp3", {"-f", "lavfi", "-i", "anoisesrc=d=15:c=pink:a=0.3"});
        // The example song is made by a script in the source tree, with up to 60 s allowed. The
        // exit status is not checked here; a failed run shows up as the existence check in the
        // test body.
        const QString example = dir.filePath(QStringLiteral("sample.mp3"));
        QProcess make;
        make.start(QStringLiteral("bash"),
                   {QStringLiteral(UTAMARK_SOURCE_DIR "/examples/make-sample-song.sh"), example});
        make.waitForFinished(60000);
        QTest::newRow("the example song") << example << song_.accompaniment;
        // The voice alone shares no accompaniment with the off-vocal, so it must not be taken for
        // the same recording.
        QTest::newRow("the voice alone against the off-vocal")
            << song_.voice << song_.accompaniment;
    }
    void differentMusicDoesNotMatch() {
        QFETCH(QString, reference);
        QFETCH(QString, other);
        // Confirms that every generated input, including the example script's output, exists
        // before the finder runs.
        QVERIFY(QFileInfo::exists(reference) && QFileInfo::exists(other));
        const OffsetResult r = FindOffset(reference, other);
        qInfo("score %.3f", r.score);
        QCOMPARE(r.status, OffsetResult::Status::NoMatch);
    }

    // A 2205-sample delay is exactly 50 ms. The command must print three tab-separated fields:
    // offset with two decimals, speed with six decimals, and a score between kOffsetMatchScore and
    // 1.
    void commandPrintsOffsetSpeedAndScore() {
        const QString other =
            made(QStringLiteral("late.mp3"),
                 {"-i", song_.accompaniment, "-af", "adelay=2205S:all=1", "-c:a", "libmp3lame"});
        const CliRun r = runCli({"offset", song_.vocal, other});
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.isEmpty());
        // chopped(1) removes the trailing newline before splitting. The newline itself is checked
        // separately at the end.
        const QStringList fields = r.out.chopped(1).split(u'\t');
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0].section(u'.', 1).size(), 2);
        QVERIFY(std::abs(fields[0].toDouble() - 50.0) <= 1.0);
        // With no speed change, the speed field prints as 1 with six zeros.
        QCOMPARE(fields[1], QStringLiteral("1.000000"));
        QVERIFY(fields[2].toDouble() >= kOffsetMatchScore && fields[2].toDouble() <= 1.0);
        QVERIFY(r.out.endsWith(u'\n'));
    }

    // A non-matching pair exits with code 1 and a message on stderr. Stdout still carries the
    // three tab-separated fields, hence exactly two tabs.
    void commandTellsMusicThatDoesNotMatch() {
        const QString noise = made("noise.wav", {"-f", "lavfi", "-i", "anoisesrc=d=10:a=0.3"});
        const CliRun r = runCli({"offset", song_.vocal, noise});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, kNotSameMusicText + u'\n');
        QCOMPARE(r.out.count(u'\t'), 2);
    }

    // Every tag, the morae of a reading too, moved to where it sounds in the other recording.
    void syncMovesEveryTagOntoTheOtherRecording() {
        const QDir dir(dir_.path());
        const QString lyrics = dir.filePath(QStringLiteral("timed.kra"));
        QFile f(lyrics);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Tags are [mm:ss:cc] with hundredths last, so [00:12:34] is 12340 ms. The mora tag
        // [00:00:80] is relative to its base cell's tag at 1000 ms, which is why the mora is
        // expected at truth(1800).
        f.write("[00:01:00]\xe5\xb3\xb6[00:03:50]\xe3\x81\x82[00:12:34]\r\n"
                "[00:17:20]\xe3\x81\x84[00:19:90]\r\n"
                "@Ruby1=\xe5\xb3\xb6,\xe3\x81\x97[00:00:80]\xe3\x81\xbe\r\n");
        f.close();
        // Combines the 0.985 slowdown with the 54441-sample delay. The offset is then about
        // 1234.49 ms, which the stderr prefix "offset: 1234." checks.
        const QString other =
            made(QStringLiteral("sync.mp3"),
                 {"-i", song_.accompaniment, "-af",
                  "asetrate=43438.5,aresample=44100,adelay=54441S:all=1", "-c:a", "libmp3lame"});
        const QString out = dir.filePath(QStringLiteral("synced.kra"));
        CliRun r = runCli({"sync", lyrics, song_.vocal, other, out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.startsWith(QStringLiteral("offset: 1234.")));
        // Maps a reference time to where it should sound in the other recording, following u =
        // offset + t / speed.
        const auto truth = [](double ms) { return 54441.0 / 44.1 + ms / 0.985; };
        r = runCli({"json", out});
        QCOMPARE(r.code, 0);
        const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QList<double> tags;
        // Collects the time of every tagged cell across all lines. Cells whose ms is null are
        // untagged and skipped, so exactly the five written tags should remain.
        for (const QJsonValue line : json[QStringLiteral("lines")].toArray())
            for (const QJsonValue cell : line[QStringLiteral("cells")].toArray())
                if (!cell[QStringLiteral("ms")].isNull())
                    tags << cell[QStringLiteral("ms")].toDouble();
        const QList<double> was = {1000, 3500, 12340, 17200, 19900};
        QCOMPARE(tags.size(), was.size());
        // Within 5 ms, and the hundredths a tag holds round by up to 5 more.
        for (qsizetype i = 0; i < tags.size(); ++i)
            QVERIFY2(std::abs(tags[i] - truth(was[i])) <= 5.0 + 5.0,
                     qPrintable(QStringLiteral("%1 %2").arg(tags[i]).arg(truth(was[i]))));
        const QJsonArray morae =
            json[QStringLiteral("rubies")].toArray()[0][QStringLiteral("morae")].toArray();
        // The reading has two timed morae. Only the second carries its own tag, at 1800 ms in the
        // reference.
        QCOMPARE(morae.size(), 2);
        QVERIFY(std::abs(morae[1][QStringLiteral("ms")].toDouble() - truth(1800)) <= 10.0);
    }

    // The tags are at 1, 2, 6 and 7 s. Cutting 5 s off the start gives offset −5000, so 1000 and
    // 2000 map below zero and clamp to [00:00:00], while 6000 becomes 1000 ms, shown as
    // [00:01:00].
    void syncCountsTagsClampedAndRefusesOtherMusic() {
        const QDir dir(dir_.path());
        const QString lyrics = dir.filePath(QStringLiteral("early.kra"));
        QFile f(lyrics);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[00:01:00]a[00:02:00]b[00:06:00]c[00:07:00]\r\n");
        f.close();
        // The other starts 5 s into the song: the first two tags fall before it.
        const QString cut = made(QStringLiteral("cut.wav"), {"-i", song_.accompaniment, "-af",
                                                             "atrim=start=5,asetpts=PTS-STARTPTS"});
        const QString out = dir.filePath(QStringLiteral("clamped.kra"));
        CliRun r = runCli({"sync", lyrics, song_.vocal, cut, out});
        // Clamping still writes the file, but exits with code 1 and reports how many tags were
        // clamped.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.endsWith(
                     out + QStringLiteral(
                               ": written; 2 tags were clamped at [00:00:00] or [99:59:99]\n")),
                 qPrintable(r.err));
        r = runCli({"cells", out});
        QVERIFY(r.out.startsWith(
            QStringLiteral("1\t[00:00:00]\ta\n2\t[00:00:00]\tb\n3\t[00:01:00]\tc\n")));

        const QString noise = made("sync-noise.wav", {"-f", "lavfi", "-i", "anoisesrc=d=10:a=0.3"});
        const QString never = dir.filePath(QStringLiteral("never.kra"));
        // Against noise the sync exits with code 2 and never creates the output file.
        r = runCli({"sync", lyrics, song_.vocal, noise, never});
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err, noise + QStringLiteral(": ") + kNotSameMusicText + u'\n');
        QVERIFY(!QFileInfo::exists(never));
        // Leaving out one of the four arguments exits with code 2 and prints usage.
        r = runCli({"sync", lyrics, song_.vocal, out});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith(QStringLiteral("usage:")));
    }

    // For each bad input the command exits with code 2, prints the exact message on stderr and
    // nothing on stdout. The cases cover a missing argument, a missing file on either side, a
    // video without audio, a text file and a directory.
    void commandRefusesBadInput() {
        const QDir dir(dir_.path());
        const QString silentVideo =
            made("silent.avi",
                 {"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25", "-c:v", "mpeg4"});
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a sound\n");
        f.close();
        const QString missing = dir.filePath(QStringLiteral("missing.mp3"));
        struct Case {
            QStringList args;
            QString err;
        };
        const QList<Case> cases = {
            {{"offset", song_.vocal},
             QStringLiteral("usage:\n       utamark-cli offset REFERENCE OTHER\n")},
            {{"offset", missing, song_.vocal}, missing + QStringLiteral(": no such file\n")},
            {{"offset", song_.vocal, missing}, missing + QStringLiteral(": no such file\n")},
            {{"offset", silentVideo, song_.vocal},
             silentVideo + QStringLiteral(": このファイルには音声がありません\n")},
            {{"offset", song_.vocal, text}, text + QStringLiteral(": 音声を読み込めません\n")},
            {{"offset", song_.vocal, dir_.path()},
             dir_.path() + QStringLiteral(
                               ": 通常のファイルではありません（パイプやデバイスは開けません）\n")},
        };
        for (const Case& c : cases) {
            const CliRun r = runCli(c.args);
            QCOMPARE(r.code, 2);
            QCOMPARE(r.err, c.err);
            QVERIFY(r.out.isEmpty());
        }
    }
};

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestOffset)
#include "tst_offset.moc"
