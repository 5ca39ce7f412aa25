// Every command of utamark-cli that writes a file applies one rule to its OUT: a FIFO or a
// folder is refused, as is a name of its own input (however spelt); a symbolic link is written
// through and stays a link.

#include "common/clirun.h"
#include "common/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace utamark::test;
using namespace Qt::StringLiterals;

namespace {

// The bytes written as IN; every refused run must leave the input holding exactly these, so a
// write that went through to it would be caught.
const QByteArray kLyrics = "\xEF\xBB\xBF[00:01:00]\xE6\x97\xA5[00:01:50]\xE6\x9C\xAC[00:02:00]\r\n";

// The command's arguments with IN and OUT put in.
QStringList Command(const QString& name, const QString& in, const QString& out) {
    // `export` takes its format before IN and OUT, and `shift` gets a `--ms` value because without
    // one it stops at usage before looking at OUT.
    if (name == u"export")
        return {u"export"_s, u"lrc"_s, in, out};
    if (name == u"shift")
        return {u"shift"_s, in, out, u"--ms"_s, u"10"_s};
    return {name, in, out}; // sami, import, readings
}

} // namespace

// One temporary folder, input, FIFO, folder and hard link serve every row; `initTestCase` makes
// them once before the first row runs.
class TestWriteTargetCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Path of the input as first spelt; the same-file message is expected to quote this spelling,
    // whatever spelling OUT used.
    QString in_;

    QString at(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        in_ = at(u"in.kra"_s);
        writeAll(in_, kLyrics);
        // Nothing ever opens this FIFO for reading, so a command that opened it for writing would
        // block.
        QVERIFY(::mkfifo(QFile::encodeName(at(u"fifo"_s)).constData(), 0666) == 0);
        QVERIFY(QDir(dir_.path()).mkdir(u"folder"_s));
        // A second name for the input's own file: a comparison of path text alone would miss it,
        // yet it must get the same-file message.
        QVERIFY(::link(QFile::encodeName(in_).constData(),
                       QFile::encodeName(at(u"hard.kra"_s)).constData()) == 0);
    }

    void aTargetThatMayNotBeReplacedIsRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("message");
        // Built once with the input's own path, for both the "/./" spelling and the hard link,
        // since both name the same file.
        const QString same = u"読み込むファイル（%1）と同じファイルです。"_s.arg(in_);
        for (const QString& c : {u"export"_s, u"sami"_s, u"shift"_s, u"import"_s, u"readings"_s}) {
            QTest::addRow("%s fifo", qPrintable(c))
                << c << at(u"fifo"_s)
                << u"通常のファイルではありません（デバイスやパイプには書き出せません）。"_s;
            QTest::addRow("%s folder", qPrintable(c))
                << c << at(u"folder"_s) << u"フォルダーです。"_s;
            // Differs from `in_` as text but resolves to the same file.
            QTest::addRow("%s input", qPrintable(c)) << c << dir_.path() + u"/./in.kra"_s << same;
            QTest::addRow("%s hard link", qPrintable(c)) << c << at(u"hard.kra"_s) << same;
        }
    }
    void aTargetThatMayNotBeReplacedIsRefused() {
        QFETCH(QString, command);
        QFETCH(QString, out);
        QFETCH(QString, message);
        const CliRun r = runCli(Command(command, in_, out));
        QCOMPARE(r.code, 2);
        // The message must start with OUT exactly as passed, then ": ".
        QVERIFY2(r.err.startsWith(out + u": "_s) && r.err.contains(message), qPrintable(r.err));
        // After a refusal nothing was replaced: the input keeps its bytes, the FIFO is still not a
        // regular file and the folder is still a folder.
        QCOMPARE(readAll(in_), kLyrics);
        QFileInfo fifo(at(u"fifo"_s));
        QVERIFY(fifo.exists() && !fifo.isFile());
        QVERIFY(QFileInfo(at(u"folder"_s)).isDir());
    }

    // The file the link points at is replaced (its mode kept); the link stays a link.
    void aSymlinkIsWrittenThrough_data() {
        QTest::addColumn<QString>("command");
        for (const QString& c : {u"export"_s, u"sami"_s, u"shift"_s, u"import"_s, u"readings"_s})
            QTest::newRow(qPrintable(c)) << c;
    }
    void aSymlinkIsWrittenThrough() {
        QFETCH(QString, command);
        // A fresh folder for each row, so the entry list at the end sees only this row's files.
        QTemporaryDir out;
        const QString file = out.filePath(u"real.out"_s);
        const QString link = out.filePath(u"link.out"_s);
        writeAll(file, "old");
        // Mode 0600 is set here so that the check below shows the command kept the target's mode.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // A relative target, resolved against the link's own folder.
        QVERIFY(QFile::link(u"real.out"_s, link));
        const CliRun r = runCli(Command(command, in_, link));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(readAll(file) != "old" && !readAll(file).isEmpty());
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        // Masking with 07777 keeps only the permission, set-id and sticky bits; 0600 is the owner
        // read/write set above.
        QCOMPARE(st.st_mode & 07777, 0600u);
        // Only the link and its target are left, hidden entries included, so nothing else was
        // created in the folder.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{u"link.out"_s, u"real.out"_s}));
    }
};

// A core application only; no widgets are needed to run the tool as a process.
QTEST_GUILESS_MAIN(TestWriteTargetCli)
#include "tst_writetargetcli.moc"
