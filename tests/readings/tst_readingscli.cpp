// utamark-cli readings, run as a process on real files with the installed dictionary.

#include "common/clirun.h"
#include "common/testfiles.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using utamark::test::runCli;

class TestReadingsCli : public QObject {
    Q_OBJECT
private slots:
    void listNamesEveryRunOfKanjiWithItsLine() {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("song.kra"));
        // Code page 932 with tags, as the editor saves; an empty line and a line without kanji.
        QStringEncoder cp932("Shift_JIS");
        const QString text = QStringLiteral("[00:01:00]夜空[00:02:00]に光る\r\n\r\nらららLove\r\n"
                                            "二人の思い出[00:05:00]\r\n");
        QByteArray bytes = cp932.encode(text);
        utamark::test::writeAll(in, bytes);
        const auto r = runCli({QStringLiteral("readings"), in, QStringLiteral("--list")});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("1\t夜空\tよぞら\n1\t光\tひか\n4\t二人\tふたり\n"
                                       "4\t思\tおも\n4\t出\tで\n"));
    }

    // Code page 932 in, code page 932 out; the ruby the file had stays and its base is not
    // proposed again; the lyrics lines keep their bytes.
    void addsTheProposalsAsRubiesInTheFilesEncoding() {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("song.kra"));
        const QString out = dir.filePath(QStringLiteral("out.kra"));
        QStringEncoder cp932("Shift_JIS");
        const QString lyrics = QStringLiteral("[00:01:00]夜空[00:02:00]に光る\r\n"
                                              "[00:03:00]夜空の星[00:04:00]\r\n");
        utamark::test::writeAll(
            in, cp932.encode(lyrics + QStringLiteral("\r\n@Title=夜\r\n@Ruby1=星,せい\r\n")));
        const auto r = runCli({QStringLiteral("readings"), in, out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        const QByteArray written = utamark::test::readAll(out);
        QStringDecoder fromCp932("Shift_JIS");
        const QString text = fromCp932.decode(written);
        QVERIFY(!fromCp932.hasError());
        QCOMPARE(text, lyrics + QStringLiteral("\r\n@Title=夜\r\n@Ruby1=夜空,よぞら\r\n"
                                               "@Ruby2=光,ひか\r\n@Ruby3=星,せい\r\n"));
    }

    void unreadableFileOrBadArgumentsExitWith2() {
        QTemporaryDir dir;
        auto r = runCli({QStringLiteral("readings"), dir.filePath(QStringLiteral("none.kra")),
                         QStringLiteral("--list")});
        QCOMPARE(r.code, 2);
        QVERIFY(!r.err.isEmpty());
        r = runCli({QStringLiteral("readings"), dir.filePath(QStringLiteral("none.kra")),
                    QStringLiteral("--lists")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith(QStringLiteral("usage:")));
    }
};

QTEST_GUILESS_MAIN(TestReadingsCli)
#include "tst_readingscli.moc"
