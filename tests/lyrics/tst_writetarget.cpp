// Where a file may be written: the one rule every command and save goes through, and the
// pending file a long write grows in.

#include "common/testfiles.h"
#include "lyrics/textcodec.h"
#include "lyrics/writetarget.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace utamark;
using namespace utamark::test;
using namespace Qt::StringLiterals;

namespace {

// The exact refusal text expected for both the device and the fifo targets; it is compared
// verbatim by two tests.
const QString kNotRegular =
    u"通常のファイルではありません（デバイスやパイプには書き出せません）。"_s;

// Returns the permission bits, including setuid, setgid and sticky, or 0 when stat fails, so a
// missing file reads as mode 0.
unsigned ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Hidden entries are listed too, so dot-prefixed pending files such as ".video.mp4.<pid>.1.part"
// are counted.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class TestWriteTarget : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString at(const QString& name) const { return dir_.filePath(name); }

    // Shared data table, so each pending-file test runs once per Kind.
    static void kinds() {
        QTest::addColumn<PendingFile::Kind>("kind");
        QTest::newRow("nameless") << PendingFile::Kind::Nameless;
        QTest::newRow("named") << PendingFile::Kind::Named;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        writeAll(at(u"in.kra"_s), "[00:01:00]あ\r\n");
        writeAll(at(u"other.kra"_s), "old");
        QVERIFY(::mkfifo(QFile::encodeName(at(u"fifo"_s)).constData(), 0644) == 0);
        QVERIFY(QDir(dir_.path()).mkdir(u"folder"_s));
        QVERIFY(QFile::link(at(u"other.kra"_s), at(u"link.kra"_s)));
        // ::link needs an existing source, so in.kra must already be written; hard.kra then shares
        // its inode.
        QVERIFY(::link(QFile::encodeName(at(u"in.kra"_s)).constData(),
                       QFile::encodeName(at(u"hard.kra"_s)).constData()) == 0);
    }

    // An empty refusal means the target may be written. "written" is the path CheckWriteTarget
    // resolves to, compared after cleanPath: a symlink resolves to its target, while a hard link
    // keeps its own name.
    void refusesWhatMayNotBeReplaced_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal"); // "" when the target may be written
        QTest::addColumn<QString>("written"); // the file that would be replaced
        const QString sameAsInput =
            u"読み込むファイル（%1）と同じファイルです。別のファイル名を指定してください。"_s.arg(
                at(u"in.kra"_s));
        QTest::newRow("device") << u"/dev/null"_s << kNotRegular << u"/dev/null"_s;
        QTest::newRow("fifo") << at(u"fifo"_s) << kNotRegular << at(u"fifo"_s);
        QTest::newRow("folder") << at(u"folder"_s)
                                << u"フォルダーです。書き出し先にはファイル名を指定してください。"_s
                                << at(u"folder"_s);
        QTest::newRow("input itself") << at(u"in.kra"_s) << sameAsInput << at(u"in.kra"_s);
        // "folder/../in.kra" cleans to in.kra, so it is caught as the input.
        QTest::newRow("input spelt otherwise")
            << dir_.path() + u"/folder/../in.kra"_s << sameAsInput << at(u"in.kra"_s);
        // The name differs from in.kra, so the refusal can only come from the two names being one
        // file.
        QTest::newRow("hard link to the input")
            << at(u"hard.kra"_s) << sameAsInput << at(u"hard.kra"_s);
        // The refusal names the missing folder, not the file.
        QTest::newRow("missing folder")
            << at(u"none/out.kra"_s) << u"フォルダー %1 がありません。"_s.arg(at(u"none"_s))
            << at(u"none/out.kra"_s);
        QTest::newRow("symlink followed") << at(u"link.kra"_s) << QString() << at(u"other.kra"_s);
        QTest::newRow("new file") << at(u"new.kra"_s) << QString() << at(u"new.kra"_s);
    }
    void refusesWhatMayNotBeReplaced() {
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        QFETCH(QString, written);
        // The second argument lists the files being read; only in.kra here.
        const WriteTarget t = CheckWriteTarget(target, {at(u"in.kra"_s)});
        QCOMPARE(t.refusal, refusal);
        QCOMPARE(t.path, QDir::cleanPath(written));
    }

    // The editor's saves and the text commands all end in WriteFileAtomically.
    void atomicWritesFollowTheRule() {
        // Returns the refusal text, and an empty string on success; the fifo must still exist
        // afterwards.
        QCOMPARE(WriteFileAtomically(at(u"fifo"_s), "x"), kNotRegular);
        QFileInfo fifo(at(u"fifo"_s));
        QVERIFY(!fifo.isFile() && fifo.exists());

        // Writing through a symlink replaces the file it points to and leaves the link itself in
        // place.
        QCOMPARE(WriteFileAtomically(at(u"link.kra"_s), "through"), QString());
        QVERIFY(QFileInfo(at(u"link.kra"_s)).isSymLink());
        QCOMPARE(readAll(at(u"other.kra"_s)), QByteArray("through"));
    }

    // Two writers to one target each have their own file; the last to commit wins, the file
    // written over keeps its mode, and nothing is left beside it.
    void pendingFilesAreTheirOwnAndTakeTheModeOfTheReplacedFile_data() { kinds(); }
    void pendingFilesAreTheirOwnAndTakeTheModeOfTheReplacedFile() {
        QFETCH(PendingFile::Kind, kind);
        QTemporaryDir folder;
        const QString target = folder.filePath(u"video.mp4"_s);
        writeAll(target, "earlier");
        // Mode 0600 is set here and checked after commit, so the new file must take over the mode
        // of the file it replaces.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const WriteTarget t = CheckWriteTarget(target);
        QVERIFY(t.ok());
        PendingFile first(t, kind), second(t, kind);
        QVERIFY(!first.writePath().isEmpty() && first.writePath() != second.writePath());
        writeAll(first.writePath(), "first");
        writeAll(second.writePath(), "second");
        // A nameless file shows nowhere while it grows.
        QCOMPARE(Entries(folder.path()).size(), kind == PendingFile::Kind::Nameless ? 1 : 3);
        // Second commits before first, so the file ends up holding "first": the last commit wins.
        QCOMPARE(second.commit(), QString());
        QCOMPARE(first.commit(), QString());
        QCOMPARE(readAll(target), QByteArray("first"));
        QCOMPARE(ModeOf(target), 0600u);
        QCOMPARE(Entries(folder.path()), QStringList{u"video.mp4"_s});
    }

    void anUncommittedFileLeavesNothing_data() { kinds(); }
    void anUncommittedFileLeavesNothing() {
        QFETCH(PendingFile::Kind, kind);
        QTemporaryDir folder;
        const QString target = folder.filePath(u"video.mp4"_s);
        {
            PendingFile file(CheckWriteTarget(target), kind);
            // The file goes out of scope without commit, and the target was never created, so the
            // folder must end up empty.
            writeAll(file.writePath(), "half a video");
        }
        QCOMPARE(Entries(folder.path()), QStringList());
    }

    // Files a killed writer left under its own name go when the next writer starts; those of a
    // writer still running stay.
    void theNextWriterRemovesWhatDeadWritersLeft() {
        QTemporaryDir folder;
        QProcess done;
        // A process that has started and finished gives a PID that no longer runs.
        done.start(u"true"_s);
        QVERIFY(done.waitForStarted());
        const qint64 deadPid = done.processId();
        QVERIFY(done.waitForFinished());
        const QString stale = folder.filePath(u".video.mp4.%1.1.part"_s.arg(deadPid));
        const QString alive = folder.filePath(u".video.mp4.%1.1.part"_s.arg(qint64(::getpid())));
        writeAll(stale, "killed midway");
        writeAll(alive, "still writing");
        // Construction alone, with the default kind, triggers the cleanup. It removes the part
        // file of the dead PID and keeps the one carrying this process's own PID.
        PendingFile file(CheckWriteTarget(folder.filePath(u"video.mp4"_s)));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(alive));
    }
};

QTEST_GUILESS_MAIN(TestWriteTarget)
#include "tst_writetarget.moc"
