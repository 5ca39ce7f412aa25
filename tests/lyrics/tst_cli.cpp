// The command-line tool, run as a process on real files.

#include "common/clirun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using Run = utamark::test::CliRun;

Run cli(const QStringList& args) { return utamark::test::runCli(args); }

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
        for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
            const Run r = cli({"cells", path});
            QCOMPARE(r.code, 2);
            QCOMPARE(r.err, path + QStringLiteral(": 通常のファイルではありません（パイプやデバイスは開けません）。\n"));
        }
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
