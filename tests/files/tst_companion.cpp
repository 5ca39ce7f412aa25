// Same-name companion files in the editor, with real files in fresh folders: the AutoLoad modes
// with their questions, the unsaved-changes prompt before an automatic load, what happens when a
// companion cannot be read or played, every way of opening media, the command line and the
// example song. The search itself is tst_companionsearch's.

#include "common/testfiles.h"
#include "common/editorfixture.h"
#include "common/testmedia.h"
#include "files/filecommands.h"
#include "lyrics/textcodec.h"
#include "lyrics/timetag.h"
#include "player/dragtipslider.h"
#include "player/transportpanel.h"
#include "player/videowindow.h"
#include "waveform/decoder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace utamark;

namespace {

// Created once for the whole run, so the media files made in initTestCase stay on disk for every
// test that copies or opens them.
QTemporaryDir mediaDir;
// Filled in by initTestCase; it is the default source that Editor::media copies from.
QString mp3;  // 1 s tone
QString clip; // 1.5 s with picture

using test::writeAll;

using test::readAll;

// Lyrics files are written as CP932 bytes, and on-disk contents are compared against the same
// encoding of the expected text.
QByteArray cp932(const QString& text) {
    return EncodeText(text, TextEncoding::Cp932).bytes;
}

// Adds to the shared fixture the helpers these tests need to lay out companion files in the
// fixture's fresh folder and to read back the transport panel.
struct Editor : test::EditorFixture {
    // The lyrics file `name` with `text`, and a playable copy of the test tone as each media
    // name given.
    void lyrics(const QString& name, const QString& text) { writeAll(path(name), cp932(text)); }
    // The old file is removed first because QFile::copy does not overwrite an existing
    // destination, so the copy would fail when a name is reused.
    void media(const QString& name, const QString& from = mp3) {
        QFile::remove(path(name));
        QVERIFY(QFile::copy(from, path(name)));
    }
    TransportPanel* panel() const { return window->transportPanel(); }
    // 1 gives the current time, 2 the total time, and any other number the media name; the tests
    // pass 4 for the name.
    QString label(int n) const {
        switch (n) {
        case 1:
            return panel()->currentTimeLabel()->text();
        case 2:
            return panel()->totalTimeLabel()->text();
        default:
            return panel()->mediaNameLabel()->text();
        }
    }
    // The queued file name is what the open dialog shown by the menu action returns, so the action
    // opens exactly that file.
    void openMediaByMenu(const QString& file) {
        prompts.fileNames = {file};
        window->action("mnuMP3Open")->trigger();
    }
    // A change through the editing path, as a tag key makes it.
    void change() {
        // Sets a tag on cell 1, so the document afterwards reads "[00:00:10]" before its first
        // character, and a saved file carries that tag.
        context->edits.setTag(1, QStringLiteral("[00:00:10]"), CellMark::NewTag);
        QVERIFY(doc.state.Modified);
    }
    // Titles of every message box shown so far, in the order they appeared, for comparing whole
    // prompt sequences.
    QStringList boxTitles() const {
        QStringList t;
        for (const auto& b : prompts.boxes)
            t += b.title;
        return t;
    }
};

// Title of the unsaved-changes prompt; kLyricsFoundTitle is the title of the AutoLoad question
// shown for found lyrics.
const QString kSaveTitle = QStringLiteral("内容が変更されています");
const QString kLyricsFoundTitle = QStringLiteral("歌詞ファイルを見つけました");

} // namespace

class CompanionTest : public QObject {
    Q_OBJECT
private slots:
    // Builds the shared media once with ffmpeg: a 1 s 440 Hz tone as mp3 and a 1.5 s clip with a
    // picture.
    void initTestCase() {
        InstallFontSubstitutes();
        const QDir dir(mediaDir.path());
        mp3 = dir.filePath(QStringLiteral("tone.mp3"));
        QVERIFY(test::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", mp3}));
        clip = test::makeClip(dir, QStringLiteral("clip.avi"), 1.5);
        QVERIFY(QFile::exists(clip));
    }

    // One row per AutoLoad mode, with mode 2 split by the answer given; answer is only used where
    // asked is true.
    void openedLyricsTakeTheirMediaByAutoLoad_data() {
        QTest::addColumn<int>("autoLoad");
        QTest::addColumn<int>("answer"); // to the question, when asked
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opened");
        QTest::newRow("0: never") << 0 << 0 << false << false;
        QTest::newRow("1: without asking") << 1 << 0 << false << true;
        QTest::newRow("2: asked, yes") << 2 << int(PromptAnswer::Yes) << true << true;
        QTest::newRow("2: asked, no") << 2 << int(PromptAnswer::No) << true << false;
    }
    // song.wav is a 2 s tone made in place, and song.wma is a playable copy of the shared tone
    // that must still be passed over for song.wav.
    void openedLyricsTakeTheirMediaByAutoLoad() {
        QFETCH(int, autoLoad);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, opened);
        Editor e;
        // AutoLoad is a 16-bit setting, so the row's int is narrowed here.
        e.settings.AutoLoad = std::int16_t(autoLoad);
        e.lyrics("song.kra", QStringLiteral("[00:00:50]あい"));
        test::makeTone(QDir(e.dir.path()), "song.wav", 2);
        e.media("song.wma"); // later in the order: not taken
        // No answer is queued when no question is expected, so the box count below catches any
        // prompt that should not appear.
        if (asked)
            e.prompts.answers = {PromptAnswer(answer)};
        e.prompts.fileNames = {e.path("song.kra")};
        e.window->action("mnuTextOpen")->trigger();

        // The lyrics open in every mode; only whether the media comes with them depends on the
        // row.
        QCOMPARE(e.doc.state.LyricsPath, e.path("song.kra"));
        QCOMPARE(e.prompts.boxes.size(), asked ? 1 : 0);
        if (asked) {
            const auto& box = e.prompts.boxes[0];
            QCOMPARE(box.title, QStringLiteral(".wavファイルを見つけました"));
            QCOMPARE(box.text,
                     QStringLiteral(".wavファイル「song.wav」を見つけました。開きますか？"));
            QCOMPARE(box.icon, PromptIcon::Question);
            QCOMPARE(box.buttons, PromptButtons::YesNo);
        }
        QCOMPARE(e.playback->mediaPath(), opened ? e.path("song.wav") : QString());
        QCOMPARE(e.label(4), opened ? QStringLiteral("song.wav") : QString());
        QCOMPARE(e.panel()->mediaNameLabel()->toolTip(), e.label(4));
        // The 2 s tone gives the total label "00:02:00" and a seek bar maximum of 2000; with
        // nothing open both stand at zero.
        QCOMPARE(e.label(2), opened ? QStringLiteral("00:02:00") : QStringLiteral("00:00:00"));
        // The player stands at its start, whatever the current cell's tag says.
        QCOMPARE(e.label(1), QStringLiteral("00:00:00"));
        QCOMPARE(e.panel()->seekBar()->maximum(), opened ? 2000 : 0);
        QCOMPARE(e.doc.state.MediaTitle, opened ? QStringLiteral("song") : QString());
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - song.kra"));
        // Taking a companion does not mark the document as changed.
        QVERIFY(!e.doc.state.Modified);
    }

    // The answers are consumed in order by the boxes as they appear, and boxes lists the titles
    // expected in that same order.
    void openedMediaTakesItsLyricsByAutoLoad_data() {
        QTest::addColumn<int>("autoLoad");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes"); // their titles, in order
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("loaded");
        using A = QList<int>;
        const int yes = int(PromptAnswer::Yes);
        const int no = int(PromptAnswer::No);
        const int cancel = int(PromptAnswer::Cancel);
        const QStringList none;
        const QStringList save{kSaveTitle};
        QTest::newRow("0, unchanged") << 0 << false << A{} << none << false << false;
        // The prompt comes before the mode is looked at, in every mode.
        QTest::newRow("0, changed, save") << 0 << true << A{yes} << save << true << false;
        QTest::newRow("1, unchanged") << 1 << false << A{} << none << false << true;
        QTest::newRow("1, changed, save") << 1 << true << A{yes} << save << true << true;
        QTest::newRow("1, changed, don't save") << 1 << true << A{no} << save << false << true;
        QTest::newRow("1, changed, cancel") << 1 << true << A{cancel} << save << false << false;
        QTest::newRow("2, yes") << 2 << false << A{yes} << QStringList{kLyricsFoundTitle} << false
                                << true;
        QTest::newRow("2, no") << 2 << false << A{no} << QStringList{kLyricsFoundTitle} << false
                               << false;
        // Mode 2 with unsaved changes: the first Yes saves other.kra, then the second Yes accepts
        // song.kra.
        QTest::newRow("2, changed: saved first, then asked")
            << 2 << true << A{yes, yes} << QStringList{kSaveTitle, kLyricsFoundTitle} << true
            << true;
    }
    // other.kra is open first, so each row can show whether it was saved, kept or replaced;
    // song.txt is also present but must lose to song.kra.
    void openedMediaTakesItsLyricsByAutoLoad() {
        QFETCH(int, autoLoad);
        QFETCH(bool, changed);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(bool, saved);
        QFETCH(bool, loaded);
        Editor e;
        e.settings.AutoLoad = std::int16_t(autoLoad);
        e.lyrics("other.kra", QStringLiteral("か"));
        e.lyrics("song.kra", QStringLiteral("[00:00:20]さ"));
        e.lyrics("song.txt", QStringLiteral("た")); // later in the order: not taken
        QVERIFY(e.files->openLyricsFile(e.path("other.kra")));
        if (changed)
            e.change();
        for (int a : answers)
            e.prompts.answers.push_back(PromptAnswer(a));
        e.media("song.mp3");
        e.openMediaByMenu(e.path("song.mp3"));

        QCOMPARE(e.playback->mediaPath(), e.path("song.mp3"));
        QCOMPARE(e.boxTitles(), boxes);
        // Only mode 2 asks, so only there is the last box the lyrics question naming song.kra.
        if (autoLoad == 2)
            QCOMPARE(e.prompts.boxes.last().text,
                     QStringLiteral("歌詞ファイル「song.kra」を見つけました。開きますか？"));
        // Only a saved file is rewritten, with the tag from change() and a CRLF ending; otherwise
        // the bytes written by lyrics() are still there.
        QCOMPARE(readAll(e.path("other.kra")),
                 cp932(saved ? QStringLiteral("[00:00:10]か\r\n") : QStringLiteral("か")));
        if (loaded) {
            QCOMPARE(e.cells(), QStringLiteral("[00:00:20]さ | ↓"));
            QCOMPARE(e.doc.state.LyricsPath, e.path("song.kra"));
            QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - song.kra"));
            QVERIFY(!e.doc.state.Modified);
        } else {
            QCOMPARE(e.doc.state.LyricsPath, e.path("other.kra"));
            // The document stays marked as changed only when there were changes and they were not
            // saved, including the cancel row.
            QCOMPARE(e.doc.state.Modified, changed && !saved);
        }
        // The media opens in every row, whatever happens to the lyrics.
        QCOMPARE(e.doc.state.MediaTitle, QStringLiteral("song"));
        QCOMPARE(e.label(4), QStringLiteral("song.mp3"));
    }

    // No unsaved edit is lost to a load nobody asked for.
    void saveAsCancelledInThePromptKeepsTheDocument() {
        // The document loaded here is untitled, so answering Yes to save has to ask for a file
        // name.
        Editor e;
        e.settings.AutoLoad = 1;
        e.load(QStringLiteral("あ"));
        e.change();
        e.lyrics("song.kra", QStringLiteral("さ"));
        e.media("song.mp3");
        e.prompts.answers = {PromptAnswer::Yes}; // save: the untitled document asks for a name
        e.openMediaByMenu(e.path("song.mp3"));   // and that dialog is cancelled
        // The first dialog is the menu's open dialog, which takes the only queued file name; the
        // second is the save dialog, which gets none and is cancelled.
        QCOMPARE(e.prompts.dialogs.size(), 2);
        QVERIFY(e.prompts.dialogs[1].save);
        QCOMPARE(e.cells(), QStringLiteral("[00:00:10]あ | ↓"));
        QVERIFY(e.doc.state.LyricsPath.isEmpty());
        QVERIFY(e.doc.state.Modified);
        // The cancelled save stops only the lyrics load; the media still opens.
        QCOMPARE(e.playback->mediaPath(), e.path("song.mp3"));
    }

    // An empty reason marks the row where the editor asks a question instead of reporting a
    // failure, so the box text is not checked there.
    void companionLyricsThatCannotBeReadLeaveTheDocument_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason"); // the box's second line; "" when it asks instead
        QTest::newRow("too large to read") << "large"
                                           << "ファイルが大きすぎます（4 MiB まで読み込めます）。";
        QTest::newRow("not text, not opened") << "binary"
                                              << "";
    }
    // Two No answers are queued: the first declines saving other.kra, the second declines the
    // question about the unreadable companion.
    void companionLyricsThatCannotBeReadLeaveTheDocument() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        Editor e;
        e.settings.AutoLoad = 1;
        e.lyrics("other.kra", QStringLiteral("か"));
        QVERIFY(e.files->openLyricsFile(e.path("other.kra")));
        e.change();
        const QString bad = e.path("song.kra");
        if (how == u"large") {
            QFile f(bad);
            // One byte past kMaxTextFileSize, so the size alone makes the companion unreadable.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(kMaxTextFileSize + 1));
        } else {
            // 200 NUL bytes are not taken as text, which leads to the question rather than the
            // failure box.
            writeAll(bad, QByteArray(200, '\0'));
        }
        e.media("song.mp3");
        e.prompts.answers = {PromptAnswer::No, PromptAnswer::No}; // don't save; don't open it
        e.openMediaByMenu(e.path("song.mp3"));

        // In both rows the unsaved-changes prompt comes first and the box about song.kra second.
        QCOMPARE(e.prompts.boxes.size(), 2);
        if (!reason.isEmpty()) {
            QCOMPARE(e.prompts.boxes[1].title, QStringLiteral("ファイルを開けませんでした"));
            QCOMPARE(e.prompts.boxes[1].text, bad + u'\n' + reason);
        }
        QCOMPARE(e.cells(), QStringLiteral("[00:00:10]か | ↓"));
        QCOMPARE(e.doc.state.LyricsPath, e.path("other.kra"));
        // The trailing asterisk in the title shows the edits from change() are still unsaved.
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - other.kra*"));
        QVERIFY(e.doc.state.Modified);
    }

    void droppedLyricsThatCannotBeReadLeaveTheDocument_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder"
                                  << "フォルダーです。";
        QTest::newRow("missing") << "missing"
                                 << "ファイルが存在しないか、対応していないファイル形式です。";
    }
    // In the missing row nothing is created, so x.kra does not exist at all; in the folder row it
    // is a directory.
    void droppedLyricsThatCannotBeReadLeaveTheDocument() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        Editor e;
        e.lyrics("other.kra", QStringLiteral("か"));
        QVERIFY(e.files->openLyricsFile(e.path("other.kra")));
        e.change();
        const QString bad = e.path("x.kra");
        if (how == u"folder")
            QVERIFY(QDir(e.dir.path()).mkdir("x.kra"));
        e.prompts.answers = {PromptAnswer::No}; // don't save
        // A drop is tried directly, so only the unsaved-changes prompt and the failure box are
        // expected.
        e.files->DragDoropOpenFile(bad);
        QCOMPARE(e.boxTitles(),
                 (QStringList{kSaveTitle, QStringLiteral("ファイルを開けませんでした")}));
        QCOMPARE(e.prompts.boxes[1].text, bad + u'\n' + reason);
        QCOMPARE(e.cells(), QStringLiteral("[00:00:10]か | ↓"));
        QCOMPARE(e.doc.state.LyricsPath, e.path("other.kra"));
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - other.kra*"));
        QVERIFY(e.doc.state.Modified);
    }

    // A clip with its video window open is the state that must survive a companion that fails to
    // play.
    void unplayableCompanionMediaIsNotTaken() {
        Editor e;
        e.settings.AutoLoad = 1;
        QVERIFY(e.playback->openMediaFile(clip));
        // This toolbar action shows the video window; it is triggered so the checks below can see
        // it stays shown and checked.
        QAction* video = e.window->action("Toolbar1Button10");
        video->trigger();
        // Kept to prove that the total time shown is unchanged after the failed companion.
        const QString total = e.label(2);
        e.lyrics("song.kra", QStringLiteral("さ"));
        // A text file under an .mp3 name is found as the companion but cannot be played.
        writeAll(e.path("song.mp3"), "this is text, not MPEG audio\n");
        QVERIFY(e.files->openLyricsFile(e.path("song.kra")));

        // The only box is the failure report for song.mp3; no question is asked because AutoLoad
        // is 1.
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].text,
                 e.path("song.mp3") +
                     QStringLiteral("\nファイルが存在しないか、対応していないファイル形式です。"));
        QCOMPARE(e.playback->mediaPath(), clip);
        QCOMPARE(e.label(4), QStringLiteral("clip.avi"));
        QCOMPARE(e.label(2), total);
        QCOMPARE(e.doc.state.MediaTitle, QStringLiteral("clip"));
        QVERIFY(e.playback->videoWindow().isVisible());
        QVERIFY(video->isEnabled() && video->isChecked());
        QCOMPARE(e.playback->videoWindow().windowTitle(), QStringLiteral("clip.avi"));
        // The lyrics still open even though their companion media did not.
        QCOMPARE(e.doc.state.LyricsPath, e.path("song.kra")); // the lyrics themselves opened
    }

    // Whichever way media opens, the lyrics beside it are looked for and the volume slider
    // holds for the new file.
    void everyMediaOpenLooksForLyricsAndTakesTheVolume_data() {
        // menu, drop and command line open the media and find the lyrics; companion opens the
        // lyrics and finds the media.
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << "menu";
        QTest::newRow("drop") << "drop";
        QTest::newRow("command line") << "command line";
        QTest::newRow("companion of lyrics") << "companion";
    }
    void everyMediaOpenLooksForLyricsAndTakesTheVolume() {
        QFETCH(QString, how);
        Editor e;
        e.settings.AutoLoad = 1;
        QSlider* volume = e.panel()->volumeSlider();
        // Set before any media is open, so the check below shows the slider's level carried into
        // the newly opened player.
        volume->setValue(6);
        e.lyrics("song.kra", QStringLiteral("[00:00:20]さ"));
        e.media("song.mp3");
        // Counts media opens to prove the file is opened exactly once by each route.
        QSignalSpy opened(e.playback, &PlaybackController::mediaOpened);
        if (how == u"menu")
            e.openMediaByMenu(e.path("song.mp3"));
        else if (how == u"drop")
            e.files->DragDoropOpenFile(e.path("song.mp3"));
        else if (how == u"command line")
            e.context->openCommandLine({e.path("song.mp3")});
        else
            QVERIFY(e.files->openLyricsFile(e.path("song.kra")));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(e.playback->mediaPath(), e.path("song.mp3"));
        QCOMPARE(e.doc.state.LyricsPath, e.path("song.kra"));
        // The player's volume must match what the panel maps level 6 to.
        QCOMPARE(e.playback->player()->Volume(), TransportPanel::VolumeForLevel(6));
        QVERIFY(e.prompts.boxes.isEmpty());
    }

    // Paths are resolved against the working directory, which is switched to sub for the call.
    void commandLineOpensItsFilesOnce() {
        Editor e;
        e.settings.AutoLoad = 1;
        QVERIFY(QDir(e.dir.path()).mkdir("sub"));
        e.lyrics("sub/song.kra", QStringLiteral("さ"));
        e.media("sub/song.mp3");
        e.lyrics("sub/song.doc", QStringLiteral("x"));
        // The working directory is restored right after the call, before any check can return
        // early and leave it changed for later tests.
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(e.path("sub")));
        QSignalSpy opened(e.playback, &PlaybackController::mediaOpened);
        // Named relatively, with an empty argument and a file of another kind; the media
        // named second came already as the lyrics' companion.
        e.context->openCommandLine({"", "../sub/song.kra", "song.doc", "song.mp3"});
        QDir::setCurrent(cwd);
        // The relative "../sub/song.kra" resolves to the file in sub; the empty argument and
        // song.doc open nothing.
        QCOMPARE(e.doc.state.LyricsPath, e.path("sub/song.kra"));
        QCOMPARE(e.playback->mediaPath(), e.path("sub/song.mp3"));
        // song.mp3 already came as the lyrics' companion, so naming it again on the command line
        // does not open it a second time.
        QCOMPARE(opened.count(), 1);
        QVERIFY(e.prompts.boxes.isEmpty());
    }

    // Each row gives the ffmpeg codec arguments for one container; -vn drops the picture for the
    // audio-only ones.
    void newerFormatsPlayAndComeAsCompanions_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("codec");
        QTest::addColumn<bool>("video");
        using L = QStringList;
        QTest::newRow("mp4") << ".mp4" << L{"-c:v", "libx264", "-c:a", "aac"} << true;
        QTest::newRow("m4a") << ".m4a" << L{"-vn", "-c:a", "aac"} << false;
        QTest::newRow("mkv") << ".mkv" << L{"-c:v", "mpeg4", "-c:a", "flac"} << true;
        QTest::newRow("webm") << ".webm" << L{"-c:v", "libvpx", "-c:a", "libopus"} << true;
        QTest::newRow("flac") << ".flac" << L{"-vn", "-c:a", "flac"} << false;
        QTest::newRow("ogg") << ".ogg" << L{"-vn", "-c:a", "libvorbis"} << false;
        QTest::newRow("opus") << ".opus" << L{"-vn", "-c:a", "libopus"} << false;
    }
    void newerFormatsPlayAndComeAsCompanions() {
        QFETCH(QString, extension);
        QFETCH(QStringList, codec);
        QFETCH(bool, video);
        Editor e;
        e.settings.AutoLoad = 1;
        const QString file = e.path("song" + extension);
        // A test picture and a sine tone are muxed for 1 s, with -shortest cutting both inputs to
        // the shorter one.
        QVERIFY(
            test::ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25",
                                     "-f", "lavfi", "-i", "sine=frequency=440:duration=1"} +
                         codec + QStringList{"-shortest", file}));
        e.lyrics("song.kra", QStringLiteral("さ"));
        QVERIFY(e.files->openLyricsFile(e.path("song.kra")));
        QCOMPARE(e.playback->mediaPath(), file);
        QCOMPARE(e.label(4), "song" + extension);
        QCOMPARE(e.doc.state.MediaTitle, QStringLiteral("song"));
        // The decoded duration must be within 0.1 s of the 1 s that was written.
        QVERIFY(std::abs(e.playback->player()->DurationTime() - 1.0) < 0.1);
        // The video action is enabled only for the rows that carry a picture stream.
        QCOMPARE(e.window->action("Toolbar1Button10")->isEnabled(), video);
        // And the other way, by a drop of the media.
        e.files->newDocument();
        e.files->DragDoropOpenFile(file);
        QCOMPARE(e.doc.state.LyricsPath, e.path("song.kra"));
        QVERIFY(e.prompts.boxes.isEmpty());
    }

    // What ./run.sh opens when it is given no file, with the settings of a first run.
    void exampleSongOpensWithItsHalfTaggedLyrics() {
        Editor e;
        const QString song = e.path("sample.mp3");
        QProcess make;
        // The shell script builds the song into the test folder; up to 120 s is allowed and its
        // stderr is shown on failure.
        make.start(QStringLiteral("bash"),
                   {QStringLiteral(UTAMARK_SOURCE_DIR "/examples/make-sample-song.sh"), song});
        QVERIFY(make.waitForFinished(120000));
        QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
        QVERIFY(QFile::copy(QStringLiteral(UTAMARK_SOURCE_DIR "/examples/sample.kra"),
                            e.path("sample.kra")));
        e.context->openCommandLine({e.path("sample.kra"), song});
        QVERIFY(e.prompts.boxes.isEmpty());
        QCOMPARE(e.doc.state.LyricsPath, e.path("sample.kra"));
        QCOMPARE(e.playback->mediaPath(), song);
        QCOMPARE(e.doc.state.MediaTitle, QStringLiteral("sample"));
        // A sanity range of 10 to 20 s for the built song, printing the actual value on failure.
        const double duration = e.playback->player()->DurationTime();
        QVERIFY2(duration > 10 && duration < 20, qPrintable(QString::number(duration)));
        // Tagged to the song: a note begins at every character's tag.
        const DecodeResult sound = DecodeWaveform(song);
        QCOMPARE(sound.status, DecodeResult::Status::Ok);
        int tagged = 0;
        int last = -1;
        // Cells run from 1 to LastCell; each tag must be strictly later than the previous one and
        // inside the song.
        for (int i = 1; i <= e.doc.state.LastCell; ++i) {
            const QString tag = e.doc.obj[i].ToolTipText;
            if (tag.isEmpty())
                continue;
            ++tagged;
            const int ms = TagToMsec(tag);
            QVERIFY(ms > last && ms < duration * 1000);
            last = ms;
            // Line-end cells are skipped for the onset check, since only a character's tag has to
            // sit on a note.
            if (e.doc.obj[i].Caption == u"↓")
                continue;
            const auto& onsets = sound.waveform.onsetsMs;
            // A character's tag counts as on a note when some onset is within 40 ms of it.
            QVERIFY2(std::any_of(onsets.begin(), onsets.end(),
                                 [ms](auto onset) { return std::abs(int(onset) - ms) <= 40; }),
                     qPrintable(tag));
        }
        // Half tagged: some to look at, the rest to tag.
        QVERIFY2(tagged > e.doc.state.LastCell / 3 && tagged < e.doc.state.LastCell * 2 / 3,
                 qPrintable(e.cells()));
    }
};

// Creates the application object the editor fixture needs and runs every private slot as a test.
QTEST_MAIN(CompanionTest)
#include "tst_companion.moc"
