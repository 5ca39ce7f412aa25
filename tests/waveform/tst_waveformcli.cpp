// `utamark-cli peaks` and `onsets` on generated media.

#include "common/clirun.h"
#include "common/soundmedia.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace utamark::test;

class TestWaveformCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void peaksPrintOneLinePerBucket() {
        const QString path = makeToneBetweenSilences(QDir(dir_.path()), "tone.wav", 0.5);
        // runCli runs the command-line tool and gives back its exit code, standard output and
        // standard error.
        const CliRun r = runCli({"peaks", path});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(u'\n');
        // 300 buckets of 10 ms cover 3 s, and the final newline leaves an empty 301st part.
        QCOMPARE(lines.size(), 301); // and the last line ended
        // Each line holds the bucket's start in ms, its min and its max, separated by tabs, with
        // four decimals.
        QCOMPARE(lines[0], QStringLiteral("0\t0.0000\t0.0000"));
        const QStringList middle = lines[150].split(u'\t');
        QCOMPARE(middle.size(), 3);
        QCOMPARE(middle[0], QStringLiteral("1500"));
        QVERIFY(std::abs(middle[1].toDouble() + 0.5) < 0.001);
        QVERIFY(std::abs(middle[2].toDouble() - 0.5) < 0.001);
        QCOMPARE(lines[299], QStringLiteral("2990\t0.0000\t0.0000"));
        QVERIFY(lines[300].isEmpty());
    }

    void onsetsPrintOneTimePerLine() {
        const QString path = makeClickTrack(QDir(dir_.path()), "clicks.wav");
        const CliRun r = runCli({"onsets", path});
        QCOMPARE(r.code, 0);
        // Empty parts are dropped, so the trailing newline adds no line.
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), int(kClickTimesMs.size()));
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY(std::abs(lines[i].toInt() - kClickTimesMs[i]) <= 10);
        QVERIFY(r.err.isEmpty());
    }

    void undecodableFileExitsTwoWithAMessage() {
        const QString silentVideo = QDir(dir_.path()).filePath(QStringLiteral("silent.avi"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25", "-c:v",
                        "mpeg4", silentVideo}));
        const QString missing = QDir(dir_.path()).filePath(QStringLiteral("missing.mp3"));
        for (const QString& command : {QStringLiteral("peaks"), QStringLiteral("onsets")}) {
            CliRun r = runCli({command, silentVideo});
            // Both commands exit with 2 and write the path, a colon and the message to standard
            // error, with nothing on standard output.
            QCOMPARE(r.code, 2);
            QCOMPARE(r.err, silentVideo + QStringLiteral(": このファイルには音声がありません\n"));
            QVERIFY(r.out.isEmpty());
            // A missing file gets the same exit code, with the load-failure message.
            r = runCli({command, missing});
            QCOMPARE(r.code, 2);
            QCOMPARE(r.err, missing + QStringLiteral(": 音声を読み込めません\n"));
        }
    }

    void aPipeOrAFolderIsRefusedAtOnce() {
        const QString fifo = QDir(dir_.path()).filePath(QStringLiteral("pipe.mp3"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString& command : {QStringLiteral("peaks"), QStringLiteral("onsets")})
            for (const QString& path : {fifo, dir_.path()}) {
                // Opening the pipe would wait for a writer for ever; runCli gives up after 30 s.
                const CliRun r = runCli({command, path});
                // Both commands refuse both the pipe and the folder with exit code 2 and the
                // not-a-regular-file message.
                QCOMPARE(r.code, 2);
                QCOMPARE(r.err, path + QStringLiteral(
                                           ": 通常のファイルではありません（パイプやデバイスは開けません）\n"));
                QVERIFY(r.out.isEmpty());
            }
    }

    void aFileCutShortPrintsWhatThereIsAndSaysSo() {
        const QString path = QDir(dir_.path()).filePath(QStringLiteral("cut.mp3"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-b:a", "128k",
                        path}));
        QFile f(path);
        // An eighth of 10 s is kept, about 1.25 s. At 10 ms a line that is about 125 lines,
        // checked as 90..160.
        QVERIFY(f.resize(f.size() / 8));
        const CliRun r = runCli({"peaks", path});
        // The exit code stays 0 because what was decoded is printed. The warning, with the
        // declared 10.0 s, goes to standard error.
        QCOMPARE(r.code, 0);
        const int lines = int(r.out.count(u'\n'));
        QVERIFY2(lines > 90 && lines < 160, qPrintable(QString::number(lines)));
        QVERIFY2(r.err.startsWith(path + QStringLiteral(": ファイルが途中で終わっています（10.0 秒のうち ")),
                 qPrintable(r.err));
        QVERIFY(r.err.endsWith(QStringLiteral(" 秒まで読み込みました）\n")));
    }
};

QTEST_GUILESS_MAIN(TestWaveformCli)
#include "tst_waveformcli.moc"
