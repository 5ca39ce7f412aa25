// Recovery copies: written while there are unsaved changes, gone after a save or a clean exit,
// offered after a crash (a real SIGKILL of a running editor), never taken from a running one.

#include "common/editorfixture.h"
#include "ui/fonts.h"
#include "common/testfiles.h"
#include "common/testmedia.h"
#include "files/autosave.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;

namespace {

struct Editor : test::EditorFixture {
    Autosave* autosave;
    explicit Editor(const QString& folder, int intervalMs = 50)
        : autosave(new Autosave(context->parts(), *files, folder, intervalMs)) {}
    void type(const QString& text) {
        views->selectView(ViewMode::Text);
        test::typeText(window->textBox(), text);
    }
};

QStringList copiesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files);
}

} // namespace

class AutosaveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutes(); }

    void workLeftByAKilledEditorIsRestored() {
        QTemporaryDir folder;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(UTAMARK_AUTOSAVE_CHILD), {folder.path()});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 30000);
        const QString ready = QString::fromUtf8(child.readLine()).trimmed();
        QVERIFY2(ready.startsWith(QStringLiteral("ready ")), qPrintable(ready));
        child.kill(); // SIGKILL: nothing of the editor's own shutdown runs
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(copiesIn(folder.path()).size(), 1);

        Editor e(folder.path());
        e.prompts.answers = {PromptAnswer::Yes};
        QVERIFY(e.autosave->offerRecovery());
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].title, QStringLiteral("編集内容の復元"));
        QVERIFY(e.prompts.boxes[0].text.contains(QStringLiteral("無題.kra")));
        QCOMPARE(e.prompts.boxes[0].buttons, PromptButtons::YesNo);
        QCOMPARE(e.files->documentText(), QStringLiteral("[00:01:00]あいう\r\nえお\r\n"));
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | い | う | ↓ | え | お | ↓"));
        QVERIFY(e.doc.state.Modified);
        // The killed editor's copy is gone; the restored work has this editor's copy now.
        QCOMPARE(copiesIn(folder.path()),
                 QStringList{QFileInfo(e.autosave->copyPath()).fileName()});

        Editor next(folder.path());
        QVERIFY(!next.autosave->offerRecovery()); // e is running: its copy is not offered
        QVERIFY(next.prompts.boxes.isEmpty());
    }

    // A killed editor that left no copy left its lock for good; a running editor's lock stays.
    // The unsaved text of a private file was readable by every local user.
    void copiesArePrivateAndLocksOfGoneEditorsGo() {
        QTemporaryDir top;
        const QString folder = top.filePath(QStringLiteral("recovery"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(UTAMARK_AUTOSAVE_CHILD), {folder});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 30000);
        const QString copy = QString::fromUtf8(child.readLine()).trimmed().mid(6);
        child.kill();
        QVERIFY(child.waitForFinished());
        QVERIFY(QFile::remove(copy));
        const QStringList locks{QStringLiteral("*.lock")};
        QCOMPARE(QDir(folder).entryList(locks, QDir::Files).size(), 1);

        Editor running(folder);
        Editor e(folder);
        QCOMPARE(QDir(folder).entryList(locks, QDir::Files).size(), 2); // the two running ones
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QCOMPARE(QFileInfo(folder).permissions() & 0x7077, owner | QFileDevice::ExeOwner);
        e.type(QStringLiteral("あ"));
        QTRY_VERIFY(QFile::exists(e.autosave->copyPath()));
        QCOMPARE(QFileInfo(e.autosave->copyPath()).permissions() & 0x7077, owner);

        const QString fresh = top.filePath(QStringLiteral("state/utamark/recovery"));
        Editor first(fresh);
        QCOMPARE(QFileInfo(fresh).permissions() & 0x7077, owner | QFileDevice::ExeOwner);
    }

    void declinedCopyIsDeletedAndTheDocumentStays() {
        QTemporaryDir folder;
        {
            Editor crashed(folder.path());
            crashed.type(QStringLiteral("あ"));
            QTRY_VERIFY(QFile::exists(crashed.autosave->copyPath()));
            // Keep the copy as a crash would, with no editor holding it.
            QFile::copy(crashed.autosave->copyPath(),
                        folder.filePath(QStringLiteral("1-1.recovery")));
        }
        Editor e(folder.path());
        e.load(QStringLiteral("い"));
        e.prompts.answers = {PromptAnswer::No};
        QVERIFY(!e.autosave->offerRecovery());
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.files->documentText(), QStringLiteral("い\r\n"));
        QVERIFY(copiesIn(folder.path()).isEmpty());
    }

    // Restored work stays: the lyrics named on the command line are not opened over it, and the
    // media named there opens without its companion lyrics.
    void commandLineAfterARestoreOpensOnlyItsMedia() {
        QTemporaryDir folder;
        {
            Editor crashed(folder.path());
            crashed.type(QStringLiteral("あ"));
            QTRY_VERIFY(QFile::exists(crashed.autosave->copyPath()));
            QFile::copy(crashed.autosave->copyPath(),
                        folder.filePath(QStringLiteral("1-1.recovery")));
        }
        Editor e(folder.path());
        e.settings.AutoLoad = 1;
        const QString song = test::makeTone(QDir(e.dir.path()), "song.wav", 1);
        const QString lyrics = e.path(QStringLiteral("song.kra"));
        test::writeAll(lyrics, "[00:00:10]x");
        e.prompts.answers = {PromptAnswer::Yes};
        QVERIFY(e.autosave->offerRecovery());
        e.context->openCommandLine({lyrics, song}, true);
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.files->documentText(), QStringLiteral("あ\r\n"));
        QVERIFY(e.doc.state.Modified);
        QCOMPARE(e.playback->mediaPath(), song);
        QCOMPARE(e.doc.state.LyricsPath, QString());
    }

    void copyExistsOnlyWhileThereAreUnsavedChanges() {
        QTemporaryDir folder;
        Editor e(folder.path());
        QTest::qWait(200);
        QVERIFY(!QFile::exists(e.autosave->copyPath())); // nothing changed: nothing written

        e.type(QStringLiteral("あい"));
        QTRY_VERIFY(QFile::exists(e.autosave->copyPath()));
        e.prompts.fileNames = {e.path(QStringLiteral("song.kra"))};
        QCOMPARE(e.files->saveAsKra(), SaveResult::Saved);
        QVERIFY(!QFile::exists(e.autosave->copyPath()));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(e.autosave->copyPath()));

        e.type(QStringLiteral("う"));
        QTRY_VERIFY(QFile::exists(e.autosave->copyPath()));
        e.prompts.answers = {PromptAnswer::No}; // close without saving: a clean exit
        QVERIFY(e.window->close());
        QVERIFY(copiesIn(folder.path()).isEmpty());
    }
};

QTEST_MAIN(AutosaveTest)
#include "tst_autosave.moc"
