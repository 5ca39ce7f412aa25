/*
 * Drives the editor's file commands (new, open, save, save as, SAMI export, quit, close) through a
 * fully built window. Answers, picks and file names are queued on the fixture's prompts before
 * each command, and the boxes and dialogs those commands raise are recorded in order for checking.
 * Tests write lyrics files into the fixture's folder, usually as code page 932 bytes. After each
 * command they compare the cells text, the window title, the document state and the exact bytes on
 * disk. An answer or name must be queued before the command that consumes it, and entries are
 * taken from the front of each list.
 */
#include "common/testfiles.h"
#include "common/editorfixture.h"
#include "common/testmedia.h"
#include "editor/cellcanvas.h"
#include "ui/fonts.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/textview.h"
#include "files/filecommands.h"
#include "lyrics/textcodec.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace utamark;

namespace {

using test::readAll;

using test::writeAll;

// Both the files written before a test and the expected file contents go through this helper, so
// the comparisons are byte for byte in code page 932.
QByteArray cp932(const QString& text) { return EncodeText(text, TextEncoding::Cp932).bytes; }

struct Editor : test::EditorFixture {
    // Names are taken as UTF-8 and resolved inside the fixture's folder, so "lyrics/song.kra"
    // lands in a subfolder.
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Opens a lyrics file written with the given text in code page 932.
    void open(const QString& text, const char* name = "song.kra") {
        writeAll(path(name), cp932(text));
        // Opening goes through openLyricsFile, as a user's open would, so the path, the title and
        // the cells all come from the written file.
        QVERIFY(files->openLyricsFile(path(name)));
    }
};

// The tail of the unsaved-changes question. A titled document has its file name in front of it; an
// untitled one gets this text alone.
const QString kChanged = QStringLiteral("は変更されています。保存しますか？");

} // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutes(); }

    // Cancel on the single Yes/No/Cancel question leaves the cells, the Modified flag and the
    // title as they were. The trailing "↓" is the last cell in every cells() result, even for an
    // empty document.
    void newWithChangesAndCancelChangesNothing() {
        Editor e;
        e.open(QStringLiteral("[00:01:00]あ"));
        e.doc.state.Modified = true;
        e.prompts.answers = {PromptAnswer::Cancel};
        e.window->action("mnuNewFile")->trigger();
        QCOMPARE(e.prompts.boxes.size(), 1);
        const auto& box = e.prompts.boxes[0];
        QCOMPARE(box.title, QStringLiteral("内容が変更されています"));
        QCOMPARE(box.text, QStringLiteral("song.kra") + kChanged);
        QCOMPARE(box.icon, PromptIcon::Question);
        QCOMPARE(box.buttons, PromptButtons::YesNoCancel);
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | ↓"));
        QVERIFY(e.doc.state.Modified);
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - song.kra"));
    }

    // No discards the changes: the document becomes a single "↓" cell, the lyrics path and media
    // title are cleared, and the title shows the untitled name. The toolbar button checked here
    // ends up disabled.
    void newAnsweredNoStartsAnEmptyDocument() {
        Editor e;
        e.open(QStringLiteral("[00:01:00]あ\nい"));
        e.doc.state.Modified = true;
        e.doc.state.MediaTitle = QStringLiteral("song");
        e.prompts.answers = {PromptAnswer::No};
        e.files->newDocument();
        QCOMPARE(e.cells(), QStringLiteral("↓"));
        QCOMPARE(e.doc.state.LyricsPath, QString());
        QCOMPARE(e.doc.state.MediaTitle, QString());
        QVERIFY(!e.doc.state.Modified);
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - 無題.kra"));
        QVERIFY(!e.window->action("Toolbar1Button10")->isEnabled());
    }

    void yesOnAnUntitledDocumentGoesThroughSaveAs() {
        Editor e;
        writeAll(e.path("other.kra"), cp932(QStringLiteral("う")));
        e.views->selectView(ViewMode::Text);
        e.window->textBox()->setPlainText(QStringLiteral("あ"));
        e.doc.state.Modified = true;
        e.prompts.answers = {PromptAnswer::Yes};
        // The two names are taken in order: the first by the save-as dialog that Yes leads to, the
        // second by the open dialog that follows.
        e.prompts.fileNames = {e.path("first.kra"), e.path("other.kra")}; // save as, then open
        e.files->openLyrics();
        QCOMPARE(e.prompts.boxes[0].text, kChanged); // untitled: the text starts with "は"
        QCOMPARE(e.prompts.dialogs.size(), 2);
        QVERIFY(e.prompts.dialogs[0].save);
        QCOMPARE(e.prompts.dialogs[0].start, QStringLiteral("無題.kra"));
        QVERIFY(e.prompts.dialogs[0].askBeforeReplacing);
        QVERIFY(!e.prompts.dialogs[1].save);
        // Saved, the document has a folder: the open dialog starts there.
        QCOMPARE(e.prompts.dialogs[1].start, e.path("*.kra;*.lrc;*.txt"));
        QCOMPARE(e.prompts.dialogs[1].filter,
                 QStringLiteral("歌詞ファイル(*.kra;*.lrc;*.txt)|*.kra;*.lrc;*.txt|すべてのファイル(*.*)|*.*"));
        // Saving from the text view ends the text with one CRLF.
        QCOMPARE(readAll(e.path("first.kra")), cp932(QStringLiteral("あ\r\n")));
        QCOMPARE(e.window->textBox()->text(), QStringLiteral("う"));
        QVERIFY(!e.doc.state.Modified);
        QCOMPARE(e.doc.state.LyricsPath, e.path("other.kra"));
    }

    // "Yes, save" and then no name given: every way of replacing the document leaves it as it
    // was, with its history.
    void cancelledSaveAsKeepsTheDocument_data() {
        QTest::addColumn<QString>("how");
        // Five routes that replace the document: each must stop when the save-as dialog is
        // cancelled.
        for (const char* how : {"open", "drop", "command line", "new", "open with encoding"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void cancelledSaveAsKeepsTheDocument() {
        QFETCH(QString, how);
        Editor e;
        writeAll(e.path("other.kra"), cp932(QStringLiteral("う")));
        e.load(QStringLiteral("[00:01:00]あ"));
        // The Delete key makes a real edit, so canUndo afterwards shows the history survived
        // rather than being reset.
        QTest::keyClick(e.window->windowHandle(), Qt::Key_Delete); // one undoable change
        QVERIFY(e.doc.state.Modified);
        const QString before = e.cells();
        e.prompts.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        // The null first name cancels save-as. The second name is never used, because only the one
        // save dialog may appear.
        e.prompts.fileNames = {QString(), e.path("other.kra")};
        if (how == u"open")
            e.files->openLyrics();
        else if (how == u"drop")
            e.files->DragDoropOpenFile(e.path("other.kra"));
        else if (how == u"command line")
            e.context->openCommandLine({e.path("other.kra")});
        else if (how == u"new")
            e.files->newDocument();
        else
            e.window->action("mnuTextOpenAs")->trigger();
        // One question and one save dialog, with no open dialog after it, show the replacement
        // stopped at the cancelled save.
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.dialogs.size(), 1);
        QVERIFY(e.prompts.dialogs[0].save);
        QCOMPARE(e.cells(), before);
        QVERIFY(e.doc.state.Modified);
        QVERIFY(e.context->edits.canUndo());
        QCOMPARE(e.doc.state.LyricsPath, QString());
    }

    void savedBytesFromEachView_data() {
        QTest::addColumn<bool>("textView");
        QTest::newRow("cells") << false;
        QTest::newRow("text view") << true;
    }
    void savedBytesFromEachView() {
        QFETCH(bool, textView);
        Editor e;
        // From the cells or from the text view, the saved bytes are the loaded text plus one final
        // CRLF, keeping the empty line in the middle.
        e.open(QStringLiteral("[00:01:00]あい[00:02:00]\r\n\r\n[00:03:00]う[00:04:00]"));
        if (textView)
            e.views->selectView(ViewMode::Text);
        QCOMPARE(e.files->saveOver(), SaveResult::Saved);
        QCOMPARE(readAll(e.path("song.kra")),
                 cp932(QStringLiteral("[00:01:00]あい[00:02:00]\r\n\r\n[00:03:00]う[00:04:00]\r\n")));
    }

    void textViewSaveWritesTheBoxAndOneLineBreak() {
        Editor e;
        e.open(QStringLiteral("あ"));
        e.views->selectView(ViewMode::Text);
        // Full-width letters and double spaces pass through unchanged. Each "\n" in the box
        // becomes CRLF and one more is added: "x\n\n" is saved as "x\r\n\r\n\r\n".
        e.window->textBox()->setPlainText(QStringLiteral("ＡＢ  [00:01:00]x\n\n"));
        e.prompts.fileNames = {e.path("out.txt")};
        // Saving under a .txt name keeps that name. The title and the lyrics path follow the new
        // file.
        QCOMPARE(e.files->saveAsKra(), SaveResult::Saved);
        QCOMPARE(readAll(e.path("out.txt")), cp932(QStringLiteral("ＡＢ  [00:01:00]x\r\n\r\n\r\n")));
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - out.txt"));
        QCOMPARE(e.doc.state.LyricsPath, e.path("out.txt"));
    }

    void saveAsProposesTheMediaName() {
        Editor e;
        e.open(QStringLiteral("あ"));
        e.settings.LyricsFolder = QStringLiteral("/lyrics/");
        e.doc.state.MediaTitle = QStringLiteral("clip.");
        e.files->saveAsKra(); // cancelled
        // The proposal is the lyrics folder, then the media title, then ".kra", with the title's
        // trailing dot kept: "clip." gives "clip..kra".
        QCOMPARE(e.prompts.dialogs.last().start, QStringLiteral("/lyrics/clip..kra"));
        e.doc.state.MediaTitle.clear();
        e.files->saveAsKra();
        // Without a media title, the proposal falls back to the open lyrics file's own path.
        QCOMPARE(e.prompts.dialogs.last().start, e.path("song.kra"));
    }

    void fileDialogsStartInTheFolderOfTheOpenFiles() {
        Editor e;
        const QString lyricsPattern = QStringLiteral("*.kra;*.lrc;*.txt");
        e.files->openLyrics();
        // With nothing open and no folder set, the open dialog starts from the bare pattern.
        QCOMPARE(e.prompts.dialogs.last().start, lyricsPattern); // nothing open: nothing known

        QVERIFY(QDir(e.dir.path()).mkpath(QStringLiteral("lyrics")));
        e.open(QStringLiteral("あ"), "lyrics/song.kra");
        const QString lyricsFolder = e.path("lyrics/");
        e.files->openLyrics();
        // With lyrics open, the lyrics dialog, the media dialog, save-as and the SAMI export all
        // start in the lyrics file's folder. The last two name the file after the media title.
        QCOMPARE(e.prompts.dialogs.last().start, lyricsFolder + lyricsPattern);
        e.window->action("mnuMP3Open")->trigger();
        QCOMPARE(e.prompts.dialogs.last().start, lyricsFolder);
        e.doc.state.MediaTitle = QStringLiteral("clip");
        e.files->saveAsKra();
        QCOMPARE(e.prompts.dialogs.last().start, lyricsFolder + QStringLiteral("clip.kra"));
        e.files->exportSami();
        QCOMPARE(e.prompts.dialogs.last().start, lyricsFolder + QStringLiteral("clip.smi"));

        // The media file's folder serves when no lyrics file is open.
        e.files->newDocument();
        QVERIFY(QDir(e.dir.path()).mkpath(QStringLiteral("media")));
        const QString tone = test::makeTone(QDir(e.path("media")), QStringLiteral("tone.wav"), 1);
        QVERIFY(e.playback->openMediaFile(tone));
        e.files->openLyrics();
        QCOMPARE(e.prompts.dialogs.last().start, e.path("media/") + lyricsPattern);
        e.files->saveAsKra();
        // The media file's base name stands in for the title here: "tone.wav" proposes "tone.kra".
        QCOMPARE(e.prompts.dialogs.last().start, e.path("media/tone.kra"));
        e.window->action("mnuMP3Open")->trigger();
        QCOMPARE(e.prompts.dialogs.last().start, e.path("media/"));

        // A folder setting comes first.
        e.settings.LyricsFolder = QStringLiteral("/songs/");
        e.settings.MediaFolder = QStringLiteral("/music/");
        e.files->openLyrics();
        // Folder settings override both the lyrics and the media file folders. Each dialog uses
        // its own setting.
        QCOMPARE(e.prompts.dialogs.last().start, QStringLiteral("/songs/") + lyricsPattern);
        e.files->saveAsKra();
        QCOMPARE(e.prompts.dialogs.last().start, QStringLiteral("/songs/tone.kra"));
        e.window->action("mnuMP3Open")->trigger();
        QCOMPARE(e.prompts.dialogs.last().start, QStringLiteral("/music/"));
    }

    // The user asked to quit: saved, the window closes; not saved, it stays with the work.
    void closeAnsweredYesSavesAndQuits() {
        // Yes writes the text box to the open file, clears Modified and lets close() succeed,
        // after exactly one question.
        Editor e;
        e.open(QStringLiteral("あ"));
        e.views->selectView(ViewMode::Text);
        e.window->textBox()->setPlainText(QStringLiteral("い"));
        e.doc.state.Modified = true;
        e.prompts.answers = {PromptAnswer::Yes};
        QVERIFY(e.window->close());
        QVERIFY(!e.window->isVisible());
        QCOMPARE(readAll(e.path("song.kra")), cp932(QStringLiteral("い\r\n")));
        QVERIFY(!e.doc.state.Modified);
        QCOMPARE(e.prompts.boxes.size(), 1);

        Editor untitled;
        untitled.load(QStringLiteral("あ"));
        untitled.doc.state.Modified = true;
        untitled.prompts.answers = {PromptAnswer::Yes};
        untitled.prompts.fileNames = {QString()}; // the name dialog cancelled
        // For the untitled document, Yes leads to save-as; cancelling it makes close() return
        // false and keeps the window and the changes.
        QVERIFY(!untitled.window->close());
        QVERIFY(untitled.window->isVisible());
        QVERIFY(untitled.doc.state.Modified);
    }

    // The quit menu asks the same question as closing the window. Cancel keeps the window open; No
    // closes it without saving.
    void quitAsksLikeTheCloseBox() {
        Editor e;
        e.doc.state.Modified = true;
        e.prompts.answers = {PromptAnswer::Cancel};
        e.window->action("mnuQuit")->trigger();
        QCOMPARE(e.prompts.boxes.size(), 1);
        QVERIFY(e.window->isVisible());
        e.prompts.answers = {PromptAnswer::No};
        e.window->action("mnuQuit")->trigger();
        QVERIFY(!e.window->isVisible());
    }

    void exitSizeIsWrittenAtShutdown() {
        Editor e;
        e.settings.StartupSize = kStartupSizeAtExit;
        // The client area is resized, but the value written is the outer frame size read after
        // close, which includes the window frame.
        e.window->resize(900, 500);
        QVERIFY(e.window->close());
        const QString text = DecodeText(readAll(e.path("utamark.ini"))).text;
        const QSize outer = e.window->frameGeometry().size();
        // The settings file is split on CRLF, and the line at index 21 must hold "@" followed by
        // width x height.
        QCOMPARE(text.split(QStringLiteral("\r\n")).value(21),
                 QStringLiteral("@%1x%2").arg(outer.width()).arg(outer.height()));
    }

    void failedSaveTellsWhyAndKeepsTheDocument() {
        Editor e;
        e.open(QStringLiteral("[00:01:00]あ"));
        QDir(e.dir.path()).mkdir(QStringLiteral("folder"));
        // The document's path is set to an existing folder, so writing a file there must fail.
        e.doc.state.LyricsPath = e.path("folder"); // a folder cannot be replaced by a file
        e.doc.state.Modified = true;
        QCOMPARE(e.files->saveOver(), SaveResult::Failed);
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].icon, PromptIcon::Critical);
        // The Critical message begins with the path that failed, and the document stays modified.
        QVERIFY(e.prompts.boxes[0].text.startsWith(e.path("folder")));
        QVERIFY(e.doc.state.Modified);

        // Yes in the prompt with a save that fails: the new document is not started.
        e.prompts.answers = {PromptAnswer::Yes};
        // Yes is answered, but the save fails, so the new document is not started and the old
        // cells remain.
        e.files->newDocument();
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | ↓"));
        QVERIFY(e.doc.state.Modified);
    }

    void saveIntoAFolderThatCannotBeWrittenLeavesNothing() {
        Editor e;
        e.open(QStringLiteral("あ"));
        // /proc takes no new files, whoever runs the test.
        e.prompts.fileNames = {QStringLiteral("/proc/utamark-test.kra")};
        // The save fails, no file is left behind, and the path and title still name the earlier
        // file.
        QCOMPARE(e.files->saveAsKra(), SaveResult::Failed);
        QVERIFY(!QFile::exists(QStringLiteral("/proc/utamark-test.kra")));
        QCOMPARE(e.doc.state.LyricsPath, e.path("song.kra"));
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - song.kra"));
    }

    void characterOutsideCodePage932AsksForUtf8() {
        Editor e;
        e.open(QStringLiteral("あ"));
        e.views->selectView(ViewMode::Text);
        // The emoji has no code page 932 form. The question quotes it, and No leaves the file and
        // the Modified flag untouched.
        e.window->textBox()->setPlainText(QStringLiteral("🎤あ"));
        e.doc.state.Modified = true;
        e.prompts.answers = {PromptAnswer::No};
        QCOMPARE(e.files->saveOver(), SaveResult::Failed);
        QCOMPARE(readAll(e.path("song.kra")), cp932(QStringLiteral("あ"))); // as it was
        QVERIFY(e.prompts.boxes[0].text.contains(QStringLiteral("🎤")));
        QVERIFY(e.doc.state.Modified);

        e.prompts.answers = {PromptAnswer::Yes};
        QCOMPARE(e.files->saveOver(), SaveResult::Saved);
        // Yes writes plain UTF-8 with no byte-order mark (exactly toUtf8 plus CRLF), and the
        // document's encoding switches to Utf8.
        QCOMPARE(readAll(e.path("song.kra")), QStringLiteral("🎤あ\r\n").toUtf8());
        QCOMPARE(e.doc.encoding, TextEncoding::Utf8);
        QVERIFY(!e.doc.state.Modified);
    }

    void utf8DocumentIsSavedAsUtf8() {
        Editor e;
        // A lone "é" would read as the half-width katakana "ﾃｩ" of code page 932; in a word it is
        // UTF-8.
        writeAll(e.path("u.kra"), QStringLiteral("[00:01:00]Café").toUtf8());
        QVERIFY(e.files->openLyricsFile(e.path("u.kra")));
        QCOMPARE(e.files->saveOver(), SaveResult::Saved);
        QCOMPARE(readAll(e.path("u.kra")), QStringLiteral("[00:01:00]Café\r\n").toUtf8());
        // Reading the file back as UTF-8 means the save writes UTF-8 without asking, so no box
        // appears.
        QVERIFY(e.prompts.boxes.isEmpty());
    }

    void binaryFileAsksBeforeShowing() {
        Editor e;
        e.open(QStringLiteral("[00:01:00]あ"));
        // The question reports counts taken from these bytes: three NUL characters and one
        // unreadable character.
        writeAll(e.path("program.kra"), QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\x85\x40", 12));
        // No refuses the open, leaving the previous cells and path in place. Yes opens the file
        // anyway and yields more than three cells.
        e.prompts.answers = {PromptAnswer::No};
        QVERIFY(!e.files->openLyricsFile(e.path("program.kra")));
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].text,
                 QStringLiteral("テキストファイルではないようです（NUL文字 3 個、読めない文字 1 個）。\n"
                                "このまま開きますか？"));
        QCOMPARE(e.prompts.boxes[0].buttons, PromptButtons::YesNo);
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | ↓"));
        QCOMPARE(e.doc.state.LyricsPath, e.path("song.kra"));

        e.prompts.answers = {PromptAnswer::Yes};
        QVERIFY(e.files->openLyricsFile(e.path("program.kra")));
        QCOMPARE(e.doc.state.LyricsPath, e.path("program.kra"));
        QVERIFY(e.doc.state.LastCell > 3);
    }

    // Bytes that the detection reads as UTF-8 "あい", opened as code page 932 on request; saved,
    // they must not come back as "あい", so the save writes UTF-8 with a byte-order mark.
    void fileReopenedInAChosenEncodingSavesReadably() {
        Editor e;
        const QByteArray bytes("\xe3\x81\x82\xe3\x81\x84");
        writeAll(e.path("song.kra"), bytes);
        QVERIFY(e.files->openLyricsFile(e.path("song.kra")));
        QCOMPARE(e.cells(), QStringLiteral("あ | い | ↓"));

        // Pick 0 is the first choice offered, code page 932. The open-as dialog starts at the
        // current file.
        e.prompts.picks = {0};
        e.prompts.fileNames = {e.path("song.kra")};
        e.window->action("mnuTextOpenAs")->trigger();
        QCOMPARE(e.prompts.boxes.last().title, QStringLiteral("文字コードを指定して開く"));
        QCOMPARE(e.prompts.boxes.last().text, QStringLiteral("どの文字コードとして開きますか？"));
        QCOMPARE(e.prompts.boxes.last().choices,
                 (QStringList{QStringLiteral("Shift-JIS(コードページ932)"), QStringLiteral("UTF-8")}));
        QCOMPARE(e.prompts.dialogs.last().start, e.path("song.kra"));
        const QString asCp932 = DecodeCp932(bytes).text;
        QCOMPARE(e.doc.encoding, TextEncoding::Cp932);
        QCOMPARE(e.window->textBox()->text(), asCp932);

        QCOMPARE(e.files->saveOver(), SaveResult::Saved);
        QCOMPARE(e.doc.encoding, TextEncoding::Utf8Bom);
        // After the save, reading the file back gives the code page 932 text plus CRLF, because
        // the byte-order mark fixes how it is read.
        QCOMPARE(ReadTextFile(e.path("song.kra")).decoded.text, asCp932 + QStringLiteral("\r\n"));

        // The file now starts with a byte-order mark, so even the UTF-8 choice reports Utf8Bom.
        e.prompts.picks = {1};
        e.prompts.fileNames = {e.path("song.kra")};
        e.window->action("mnuTextOpenAs")->trigger();
        QCOMPARE(e.doc.encoding, TextEncoding::Utf8Bom);
    }

    // Invisible characters are no less unencodable: the save asks.
    void invisibleCharacterAsksForUtf8() {
        Editor e;
        e.open(QStringLiteral("あ"));
        e.views->selectView(ViewMode::Text);
        // U+200B is a zero-width space. The question quotes it, and No leaves the file as it was.
        e.window->textBox()->setPlainText(QStringLiteral("a\u200Bb"));
        e.doc.state.Modified = true;
        e.prompts.answers = {PromptAnswer::No};
        QCOMPARE(e.files->saveOver(), SaveResult::Failed);
        QCOMPARE(e.prompts.boxes.size(), 1);
        QVERIFY(e.prompts.boxes[0].text.contains(QChar(0x200B)));
        QCOMPARE(readAll(e.path("song.kra")), cp932(QStringLiteral("あ")));
    }

    void missingLyricsFileSaysSoAndKeepsTheDocument() {
        Editor e;
        e.open(QStringLiteral("あ"));
        // A missing file gives one box: the path, a newline, then the reason. The open document
        // stays.
        QVERIFY(!e.files->openLyricsFile(e.path("missing.kra")));
        QCOMPARE(e.prompts.boxes[0].title, QStringLiteral("ファイルを開けませんでした"));
        QCOMPARE(e.prompts.boxes[0].text,
                 e.path("missing.kra") +
                     QStringLiteral("\nファイルが存在しないか、対応していないファイル形式です。"));
        QCOMPARE(e.cells(), QStringLiteral("あ | ↓"));
        QCOMPARE(e.doc.state.LyricsPath, e.path("song.kra"));
    }

    void namedFileOpensByItsExtension() {
        Editor e;
        writeAll(e.path("named.kra"), cp932(QStringLiteral("[00:01:00]あ")));
        writeAll(e.path("named.KRA"), cp932(QStringLiteral("い")));
        // The upper-case drop opens nothing and raises no box; the only box counted comes from the
        // missing .mp3 below.
        e.files->DragDoropOpenFile(e.path("named.KRA")); // upper-case lyrics names are not taken
        QCOMPARE(e.cells(), QStringLiteral("↓"));
        e.files->DragDoropOpenFile(e.path("named.kra"));
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | ↓"));
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - named.kra"));
        e.files->DragDoropOpenFile(e.path("missing.mp3"));
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].title, QStringLiteral("ファイルを開けませんでした"));
    }

    void samiExportWritesTheFileAndLeavesTheDocument() {
        Editor e;
        writeAll(e.path("example.kra"), readAll(QStringLiteral(UTAMARK_TEST_DATA "/example.kra")));
        QVERIFY(e.files->openLyricsFile(e.path("example.kra")));
        // An unsaved change that the exported text does not show: a new-tag colour.
        e.context->edits.setTag(1, e.doc.obj[1].ToolTipText, CellMark::NewTag);
        QVERIFY(e.doc.state.Modified);
        e.views->selectView(ViewMode::Text);
        e.doc.state.MediaTitle = QStringLiteral("song"); // the fixture's title
        e.prompts.fileNames = {e.path("example.smi")};
        QVERIFY(e.files->exportSami());
        // The export dialog proposes the media title with ".smi" in the lyrics folder. The written
        // file must match the reference file byte for byte.
        QCOMPARE(e.prompts.dialogs.last().start, e.path("song.smi")); // beside the lyrics
        QCOMPARE(e.prompts.dialogs.last().filter,
                 QStringLiteral("歌詞ファイル(*.smi;*.sami)|*.smi;*.sami|すべてのファイル(*.*)|*.*"));
        QCOMPARE(readAll(e.path("example.smi")), readAll(QStringLiteral(UTAMARK_TEST_DATA "/example.smi")));
        QCOMPARE(e.doc.state.LyricsPath, e.path("example.kra"));
        QVERIFY(e.doc.state.Modified);
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - example.kra*"));
        QCOMPARE(e.views->activeView(), ViewMode::Text);
    }
};

QTEST_MAIN(FileCommandsTest)
#include "tst_filecommands.moc"
