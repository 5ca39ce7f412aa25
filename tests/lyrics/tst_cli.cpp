// The command-line tool, run as a process on real files.

#include "common/clirun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using Run = utamark::test::CliRun;

// Shorthand used by every test; `r.code`, `r.out` and `r.err` are the tool's exit code, stdout and
// stderr.
Run cli(const QStringList& args) { return utamark::test::runCli(args); }

// Returns the path, so a call can stand as an argument.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

class CliTest : public QObject {
    Q_OBJECT
private slots:
    void cellsListsEveryCell() {
        QTemporaryDir dir;
        // "[00:01:00]あ Hi\r\n" in code page 932
        const QString path = writeFile(dir, "a.kra", "[00:01:00]\x82\xa0 Hi\r\n");
        const Run r = cli({"cells", path});
        QCOMPARE(r.code, 0);
        // One line per cell, tab-separated: index, tag (empty when none), caption. The space is a
        // cell of its own, and the line end shows as a fourth cell, "↓".
        QCOMPARE(r.out, QStringLiteral("1\t[00:01:00]\tあ\n2\t\t \n3\t\tHi\n4\t\t↓\n"));
    }

    void checkTellsTheFinding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::newRow("in order") << QByteArray("[00:01:00]a [00:02:00]b") << 0
                                  << "ミスは見つかりませんでした\n";
        QTest::newRow("out of order") << QByteArray("[00:02:00]a\r\n[00:01:00]b") << 1
                                      << "2 行目、ブロック 3のタイムタグが直前のタグよりも値が小さいです。\n";
    }
    void checkTellsTheFinding() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        QFETCH(QString, out);
        QTemporaryDir dir;
        const Run r = cli({"check", writeFile(dir, "a.kra", bytes)});
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, out);
    }

    void unreadableFileExitsWith2() {
        QTemporaryDir dir;
        for (const QString& command : {QStringLiteral("cells"), QStringLiteral("check")}) {
            // A missing file and a folder both exit 2 for each command, and so does an unknown
            // command.
            Run r = cli({command, dir.filePath("missing.kra")});
            QCOMPARE(r.code, 2);
            QVERIFY(r.err.contains(QStringLiteral("ファイルが存在しないか")));
            r = cli({command, dir.path()});
            QCOMPARE(r.code, 2);
            QVERIFY(!r.err.isEmpty());
        }
        QCOMPARE(cli({"frobnicate", "x"}).code, 2);
    }

    // A FIFO without a writer would block the read for ever; /dev/zero would never end.
    void specialFilesExitWith2AtOnce() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("pipe.kra");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // `/dev/zero` is a character device; both it and the FIFO get the same message, prefixed
        // with their path.
        for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
            const Run r = cli({"cells", path});
            QCOMPARE(r.code, 2);
            QCOMPARE(r.err, path + QStringLiteral(": 通常のファイルではありません（パイプやデバイスは開けません）。\n"));
        }
    }
    void shiftWritesTheDocumentMoved_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<int>("clamped"); // tags held at an end of the range: exit 1, said on stderr
        // "あ" and "い" in code page 932; the file is written back in it, lines ended by CR LF.
        const QByteArray doc = "[00:01:00]\x82\xa0[00:02:00]\n\x82\xa2\n[00:00:20]b[00:03:00]";
        // The last tag field is hundredths: [00:01:00] minus 500 ms is [00:00:50], while
        // [00:00:20] would fall below zero and is held at [00:00:00], giving one clamped tag.
        QTest::newRow("every tag, clamped at zero")
            << doc << QStringList{"--ms", "-500"}
            << QByteArray("[00:00:50]\x82\xa0[00:01:50]\r\n\x82\xa2\r\n[00:00:00]b[00:02:50]\r\n") << 1;
        QTest::newRow("line 1 with its line end")
            << doc << QStringList{"--ms", "1000"}
            << QByteArray("[00:02:00]\x82\xa0[00:03:00]\r\n\x82\xa2\r\n[00:00:20]b[00:03:00]\r\n") << 0;
        // +30 ms adds three hundredths: [00:00:20] becomes [00:00:23].
        QTest::newRow("the last line, options in any order")
            << doc << QStringList{"--line", "3", "--ms", "+30"}
            << QByteArray("[00:01:00]\x82\xa0[00:02:00]\r\n\x82\xa2\r\n[00:00:23]b[00:03:03]\r\n") << 0;
        QTest::newRow("an untagged line stays untagged")
            << doc << QStringList{"--ms", "990", "--line", "2"}
            << QByteArray("[00:01:00]\x82\xa0[00:02:00]\r\n\x82\xa2\r\n[00:00:20]b[00:03:00]\r\n") << 0;
        // [99:59:90] plus one second passes the highest value and is held at [99:59:99].
        QTest::newRow("UTF-8 stays UTF-8, clamped at the top")
            << QByteArray("\xef\xbb\xbf[99:59:90]\xe3\x81\x82") << QStringList{"--ms", "1000"}
            << QByteArray("\xef\xbb\xbf[99:59:99]\xe3\x81\x82\r\n") << 1;
        // Readings move with their bases: their windows move, their relative times stay.
        QTest::newRow("rubies, every tag")
            << QStringLiteral("[00:01:00]島[00:02:00]島[00:03:00]島[00:04:00]\n\n"
                              "@Ruby1=島,し[00:00:50]ま,,[00:02:00]\n"
                              "@Ruby2=島,じ[00:00:50]ま,[00:02:00],[00:03:00]\n"
                              "@Ruby3=島,と[00:00:50]う,[00:03:00]\n")
                   .toUtf8()
            << QStringList{"--ms", "1000"}
            << QStringLiteral("[00:02:00]島[00:03:00]島[00:04:00]島[00:05:00]\r\n\r\n"
                              "@Ruby1=島,し[00:00:50]ま,,[00:03:00]\r\n"
                              "@Ruby2=島,じ[00:00:50]ま,[00:03:00],[00:04:00]\r\n"
                              "@Ruby3=島,と[00:00:50]う,[00:04:00]\r\n")
                   .toUtf8()
            << 0;
        QTest::newRow("rubies, one line moved past the next")
            << QStringLiteral("[00:01:00]島[00:02:00]\n[00:03:00]島[00:04:00]\n\n"
                              "@Ruby1=島,し[00:00:50]ま,,[00:03:00]\n@Ruby2=島,じま,[00:03:00]\n")
                   .toUtf8()
            << QStringList{"--ms", "2500", "--line", "1"}
            << QStringLiteral("[00:03:50]島[00:04:50]\r\n[00:03:00]島[00:04:00]\r\n\r\n"
                              "@Ruby1=島,し[00:00:50]ま,[00:03:50]\r\n@Ruby2=島,じま,,[00:03:50]\r\n")
                   .toUtf8()
            << 0;
    }
    void shiftWritesTheDocumentMoved() {
        QFETCH(QByteArray, in);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, out);
        // Adds the line option for the row named here, so that row gives `--ms` before `--line`,
        // the reverse of the "any order" row.
        if (QByteArray(QTest::currentDataTag()) == "line 1 with its line end")
            options << "--line" << "1";
        QTemporaryDir dir;
        const QString target = dir.filePath("out.kra");
        const Run r = cli(QStringList{"shift", writeFile(dir, "in.kra", in), target} + options);
        QFETCH(int, clamped);
        // A clean run is silent with exit 0; otherwise the run still writes OUT, exits 1, and
        // counts the clamped tags on stderr.
        if (clamped == 0) {
            QCOMPARE(r.err, QString());
            QCOMPARE(r.code, 0);
        } else {
            QCOMPARE(r.err, target + QStringLiteral(": written; %1 tag was clamped at [00:00:00] "
                                                    "or [99:59:99]\n")
                                         .arg(clamped));
            QCOMPARE(r.code, 1);
        }
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), out);
    }

    void shiftRefusesWhatItCannotDo_data() {
        QTest::addColumn<QStringList>("args"); // IN is "in", OUT is "out" in the test folder
        QTest::addColumn<QString>("err");
        QTest::newRow("missing input") << QStringList{"missing", "out", "--ms", "10"}
                                       << "ファイルが存在しないか";
        // The message is prefixed with OUT as given.
        QTest::newRow("output in a missing folder")
            << QStringList{"in", "no/such/out", "--ms", "10"} << "no/such/out: ";
        QTest::newRow("bad N") << QStringList{"in", "out", "--ms", "1.5"} << "--ms: ";
        // A value this long must be refused under `--ms` just like a malformed one.
        QTest::newRow("N too large for a number") << QStringList{"in", "out", "--ms", "99999999999"}
                                                   << "--ms: ";
        QTest::newRow("no such line") << QStringList{"in", "out", "--ms", "10", "--line", "3"}
                                      << "there is no line 3";
        QTest::newRow("line 0") << QStringList{"in", "out", "--ms", "10", "--line", "0"}
                                << "there is no line 0";
        QTest::newRow("no N") << QStringList{"in", "out", "--line", "1"} << "usage:";
    }
    void shiftRefusesWhatItCannotDo() {
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        QTemporaryDir dir;
        writeFile(dir, "in", "[00:01:00]a\r\nb");
        // Only IN and OUT become paths in the temporary folder; the options stay as they stand.
        for (int i = 0; i < 2; ++i)
            args[i] = dir.filePath(args[i]);
        const Run r = cli(QStringList{"shift"} + args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // No refusal leaves an OUT behind.
        QVERIFY(!QFile::exists(dir.filePath("out")));
    }
};

// A core application only, since the tool runs as a separate process.
QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
