// utamark-cli sami, run as a process on real files.

#include "common/clirun.h"
#include "common/fulldisk.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Run = utamark::test::CliRun;

// Runs utamark-cli with args and returns its exit code and standard error in a CliRun.
Run cli(const QStringList& args) { return utamark::test::runCli(args); }

// Empty on open failure, so a missing output compares as empty bytes.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// True only when the file opened and every byte was written.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const QString kExampleKra = QStringLiteral(UTAMARK_TEST_DATA "/example.kra");
const QString kExampleSmi = QStringLiteral(UTAMARK_TEST_DATA "/example.smi");

} // namespace

class SamiCliTest : public QObject {
    Q_OBJECT
private slots:
    void exportsWhatTheEditorWrites() {
        QTemporaryDir dir;
        const QString out = dir.filePath(u"song.smi"_s);
        // An older file longer than the output: the byte comparison fails unless the export
        // replaces it whole rather than writing over its start.
        QVERIFY(writeBytes(out, "an older, longer file that must be replaced entirely"));
        Run r = cli({u"sami"_s, kExampleKra, out, u"--title"_s, u"song"_s});
        // Success means nothing on standard error and exit code 0.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(readBytes(out), readBytes(kExampleSmi));

        // Without --title the output differs from the example only in an empty title element.
        r = cli({u"sami"_s, kExampleKra, out});
        QCOMPARE(r.code, 0);
        QByteArray untitled = readBytes(kExampleSmi);
        untitled.replace("<title>song</title>", "<title></title>");
        QCOMPARE(readBytes(out), untitled);
    }

    // The export command and the SAMI command are one path: same bytes, same refusals.
    void exportSamiEqualsSamiByteForByte_data() {
        QTest::addColumn<QString>("lyrics");
        QTest::addColumn<QStringList>("title");
        QTest::newRow("example, titled") << kExampleKra << QStringList{u"--title"_s, u"曲"_s};
        QTest::newRow("example, untitled") << kExampleKra << QStringList{};
        QTest::newRow("code page 932 cannot hold it")
            << u"[00:01:00]あ😀\r\n"_s << QStringList{};
    }
    void exportSamiEqualsSamiByteForByte() {
        QFETCH(QString, lyrics);
        QFETCH(QStringList, title);
        QTemporaryDir dir;
        QString in = lyrics;
        // A row either names an existing .kra file or holds the lyrics text itself, which is then
        // written as UTF-8 to in.kra.
        if (!QFile::exists(lyrics)) {
            in = dir.filePath(u"in.kra"_s);
            QVERIFY(writeBytes(in, lyrics.toUtf8()));
        }
        const QString viaSami = dir.filePath(u"a.smi"_s);
        const QString viaExport = dir.filePath(u"b.smi"_s);
        const Run a = cli(QStringList{u"sami"_s, in, viaSami} + title);
        // Same input and title, differing only in the command and the output name.
        const Run b = cli(QStringList{u"export"_s, u"sami"_s, in, viaExport} + title);
        QCOMPARE(b.code, a.code);
        // Messages name the output file, so b's path is replaced by a's before comparing.
        QCOMPARE(QString(b.err).replace(viaExport, viaSami), a.err);
        // For the refused row neither file exists; for the others both exist with equal bytes.
        QCOMPARE(QFile::exists(viaExport), QFile::exists(viaSami));
        QCOMPARE(readBytes(viaExport), readBytes(viaSami));
    }

    void failuresExitWith2AndWriteNothing() {
        QTemporaryDir dir;
        const QString out = dir.filePath(u"out.smi"_s);

        // A missing input exits with 2 and a message saying the file does not exist.
        Run r = cli({u"sami"_s, dir.filePath(u"missing.kra"_s), out});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(u"ファイルが存在しないか"_s), qPrintable(r.err));

        // For a folder that does not exist, the message names the output file.
        r = cli({u"sami"_s, kExampleKra, dir.filePath(u"no/such/folder/out.smi"_s)});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(u"out.smi"_s));

        // UTF-8 lyrics holding characters code page 932 has no code for.
        const QString in = dir.filePath(u"emoji.kra"_s);
        QVERIFY(writeBytes(in, u"[00:01:00]あ😀é\r\n"_s.toUtf8()));
        r = cli({u"sami"_s, in, out});
        QCOMPARE(r.code, 2);
        // The message lists the characters code page 932 lacks.
        QVERIFY2(r.err.contains(u"😀é"_s), qPrintable(r.err));

        // None of the three failures created out.smi.
        QVERIFY(!QFile::exists(out));
    }

    // Characters without a code are reported even when nothing shows them.
    void invisibleCharactersFailTheExport() {
        QTemporaryDir dir;
        const QString in = dir.filePath(u"zw.kra"_s);
        const QString out = dir.filePath(u"out.smi"_s);
        // U+200B and U+FE0F have no code page 932 code and show nothing on screen, so the message
        // lists them as code points, in text order.
        QVERIFY(writeBytes(in, u"[00:01:00]あa\u200Bb\uFE0F\r\n"_s.toUtf8()));
        const Run r = cli({u"sami"_s, in, out});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(u"U+200B U+FE0F"_s), qPrintable(r.err));
        QVERIFY(!QFile::exists(out));
    }

    void fullDiskExitsWith2AndKeepsTheOldFile() {
        const QByteArray old("<SAMI>old</SAMI>\r\n");
        // FullDisk holds song.smi with the old bytes where writing runs out of space, as the
        // ENOSPC message below expects; where it cannot be set up, ready() is false and the test
        // is skipped with why().
        utamark::test::FullDisk disk(old, u"song.smi"_s);
        if (!disk.ready())
            QSKIP(qPrintable(disk.why()));
        const Run r = cli({u"sami"_s, kExampleKra, disk.path()});
        QCOMPARE(r.code, 2);
        // The message is the path, ": ", the system text for ENOSPC and a newline.
        QCOMPARE(r.err, disk.path() + u": "_s + QString::fromLocal8Bit(std::strerror(ENOSPC)) + u'\n');
        // The old file is intact, and no temporary or partial file is left beside it.
        QCOMPARE(utamark::test::FullDisk::read(disk.path()), old);
        QCOMPARE(disk.strayFiles(), QStringList());
    }

    void malformedArgumentsShowUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no output") << QStringList{u"sami"_s, kExampleKra};
        QTest::newRow("unknown option")
            << QStringList{u"sami"_s, kExampleKra, u"o.smi"_s, u"--name"_s, u"x"_s};
        QTest::newRow("title without value")
            << QStringList{u"sami"_s, kExampleKra, u"o.smi"_s, u"--title"_s};
    }
    void malformedArgumentsShowUsage() {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        // QProcess is used directly so the working folder can be the temporary folder, where a
        // relative o.smi would land.
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(UTAMARK_CLI), args);
        // Waits up to 30 s for the process to end.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        // Each malformed call prints the usage line on standard error.
        QVERIFY(QString::fromUtf8(p.readAllStandardError())
                    .contains(u"utamark-cli sami IN OUT [--title TITLE]"_s));
        QVERIFY(!QFile::exists(dir.filePath(u"o.smi"_s)));
    }
};

QTEST_GUILESS_MAIN(SamiCliTest)
#include "tst_samicli.moc"
