// The Tools menu's sync to another recording: every tag carried onto the other file's time as
// one undo step, the other file opened; other music refused with nothing changed.

#include "common/editorfixture.h"
#include "common/songmedia.h"
#include "common/testmedia.h"
#include "editor/commandtable.h"
#include "files/synccommand.h"
#include "lyrics/timetag.h"

#include <QDir>
#include <QTest>

#include <cmath>

using namespace utamark;

class SyncCommandTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Built once in initTestCase and shared by both tests; dir_ keeps its files for the lifetime
    // of the test object.
    test::GeneratedSong song_;

private slots:
    void initTestCase() {
        InstallFontSubstitutes();
        // Makes the vocal and accompaniment files in dir_.
        song_ = test::makeSong(QDir(dir_.path()), QStringLiteral("song"), 11, 16.0);
        QVERIFY(!song_.vocal.isEmpty());
    }

    void everyTagMovesOntoTheOtherRecordingAsOneStep() {
        // The off-vocal, 1.5 % slower and 0.75 s later: a tag at t sounds at 750 + t / 0.985.
        const QString other = QDir(dir_.path()).filePath(QStringLiteral("other.mp3"));
        // asetrate 43438.5 then aresample to 44100 plays the accompaniment at 43438.5 / 44100 =
        // 0.985 speed, and adelay adds 750 ms on every channel.
        QVERIFY(test::ffmpeg({"-i", song_.accompaniment, "-af",
                              "asetrate=43438.5,aresample=44100,adelay=750:all=1", "-c:a",
                              "libmp3lame", other}));
        test::EditorFixture e;
        // Tags read minutes, seconds and hundredths, so the four tags are 1000, 3500, 12340 and
        // 14000 ms, as in was[].
        e.load(QStringLiteral("[00:01:00]あ[00:03:50]い[00:12:34]\n[00:14:00]う"));
        QVERIFY(e.playback->openMediaFile(song_.vocal));
        CommandTable& commands = e.context->commands;
        QVERIFY(commands.isEnabled(QStringLiteral("mnuSyncToOther")));
        e.prompts.fileNames = {other};
        // The file dialog answers with other.
        QVERIFY(commands.run(QStringLiteral("mnuSyncToOther")));

        const auto truth = [](double ms) { return 750.0 + ms / 0.985; };
        const double was[] = {1000, 3500, 12340, 14000};
        const int cells[] = {1, 2, 3, 4};
        // Example: the tag at 3500 ms should land at 750 + 3500 / 0.985 ≈ 4303 ms, and any tag
        // within 10 ms passes.
        for (int i = 0; i < 4; ++i) {
            const double ms = TagToMsec(e.doc.obj[std::size_t(cells[i])].ToolTipText);
            QVERIFY2(std::abs(ms - truth(was[i])) <= 10.0,
                     qPrintable(QStringLiteral("%1 / %2").arg(ms).arg(truth(was[i]))));
        }
        // The other recording is now the open media.
        QCOMPARE(e.playback->mediaPath(), other);
        QCOMPARE(e.prompts.boxes.size(), 1);
        QVERIFY(e.prompts.boxes[0].text.startsWith(QStringLiteral("すべてのタグを移しました")));

        // One undo restores the first and last tags, so all four moves were one step.
        e.context->edits.undo();
        QCOMPARE(e.doc.obj[1].ToolTipText, QStringLiteral("[00:01:00]"));
        QCOMPARE(e.doc.obj[4].ToolTipText, QStringLiteral("[00:14:00]"));
    }

    void otherMusicChangesNothing() {
        const QDir dir(dir_.path());
        const test::GeneratedSong different = test::makeSong(dir, QStringLiteral("b"), 99, 16.0);
        test::EditorFixture e;
        e.load(QStringLiteral("[00:01:00]あ[00:03:50]い"));
        QVERIFY(e.playback->openMediaFile(song_.vocal));
        // syncTo is called directly, without the file dialog.
        QVERIFY(!e.context->sync().syncTo(different.vocal));
        QCOMPARE(e.doc.obj[1].ToolTipText, QStringLiteral("[00:01:00]"));
        // No undo step: nothing was recorded as an edit.
        QVERIFY(!e.context->edits.canUndo());
        QCOMPARE(e.playback->mediaPath(), song_.vocal);
        QCOMPARE(e.prompts.boxes.size(), 1);
        QVERIFY(e.prompts.boxes[0].text.startsWith(kNotSameMusicText));
        // And without media, or in the text view, there is nothing to sync from.
        e.views->selectView(ViewMode::Text);
        // With the text view selected, the command is disabled.
        QVERIFY(!e.context->commands.isEnabled(QStringLiteral("mnuSyncToOther")));
    }
};

QTEST_MAIN(SyncCommandTest)
#include "tst_synccommand.moc"
