/*
 * Drives the whole editor through test::EditorFixture. Tests load lyrics, switch between the cell
 * view and the text view, and click or type on the real widgets. They then check the document's
 * state, the canvas geometry, the settings file, the bytes saved to disk and the prompts and
 * dialogs recorded by the fixture's scripted prompts. Each test builds its own Editor, and so its
 * own settings file and window. Tests that press shortcuts make the window active first and send
 * the keys to its window handle, so the keys reach the window's shortcuts.
 */
#include "common/testfiles.h"
#include "common/editorfixture.h"
#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "ui/colors.h"
#include "ui/fonts.h"
#include "editor/mainwindow.h"
#include "ui/qttranslation.h"
#include "editor/textview.h"
#include "lyrics/writer.h"

#include <QAction>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace utamark;

namespace {

// Adds the centre of a cell's rectangle in canvas coordinates, as the point for mouse clicks.
struct Editor : test::EditorFixture {
    using EditorFixture::EditorFixture;
    QPoint centreOf(int cell) const { return window->canvas()->cellRect(cell).center(); }
};

using test::readAll;

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Installed once, before any window is built, so every test lays out text with the same fonts.
    void initTestCase() { InstallFontSubstitutes(); }

    // An empty document has one line holding only its line-end cell at index 1, with the cursor on
    // it. The settings file written at start-up must match the default file byte for byte.
    void startsWithOneEmptyLine() {
        Editor e;
        QCOMPARE(e.doc.state.LastCell, 1);
        QCOMPARE(e.doc.state.LineCount, 1);
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QCOMPARE(e.doc.obj[1].Caption, QStringLiteral("↓"));
        QCOMPARE(e.window->canvas()->cursorFrame()->geometry(), e.window->canvas()->cellRect(1));
        QVERIFY(e.window->canvas()->cursorFrame()->isVisible());
        QVERIFY(!e.window->textBox()->isVisible());
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - 無題.kra"));
        QVERIFY(e.window->findChild<QPushButton*>("Option1")->isChecked());
        QVERIFY(!e.window->action("Toolbar1Button10")->isEnabled());
        QVERIFY(!e.doc.state.Modified);
        QCOMPARE(readAll(e.dir.filePath("utamark.ini")),
                 readAll(QStringLiteral(UTAMARK_SOURCE_DIR "/tests/settings/data/default-utamark.ini")));
        QCOMPARE(e.settings, DefaultSettings());
    }

    void unreadableSettingsFileStillGivesUsableSettings() {
        // Passing a folder where the settings file is expected makes it unreadable and impossible
        // to create; defaults must still fill every field.
        QTemporaryDir folder; // a folder where the file should be: neither read nor created
        Editor e(folder.path());
        QCOMPARE(e.settings.EditFontSize, std::int16_t(16));
        QCOMPARE(e.settings.ViewBackColor, DefaultSettings().ViewBackColor);
        QVERIFY(e.metrics.cellHeight() > 10);
    }

    void settingsFromTheFileStyleTheViews() {
        QTemporaryDir dir;
        const QString path = dir.filePath("utamark.ini");
        Settings s = DefaultSettings();
        s.ViewBackColor = 0x00FF00;  // green
        s.CursorColor = 0xFF0000;    // blue
        s.TextFontSize = 20;
        s.StartupSize = QStringLiteral("800x600");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file holds the first 13 lines of the settings in order, with CR LF endings. Fields
        // past them keep their defaults, as StartupSize shows below.
        f.write(QByteArray("10\r\n5\r\nx\r\n16\r\n1\r\n2\r\n3\r\n4\r\n16711680\r\n0\r\n65280\r\n"
                           "y\r\n20\r\n"));
        f.close();
        Editor e(path);
        QCOMPARE(e.window->canvas()->palette().color(QPalette::Window), QColor(0, 255, 0));
        QCOMPARE(e.window->textBox()->font().pointSize(), 20);
        QCOMPARE(e.settings.NoTagColor, 1);
        // Colours are kept as BGR integers, so the expected colour goes through BgrToColor as
        // well.
        QCOMPARE(e.window->canvas()->cellBackColor(1), BgrToColor(1)); // the file's colour
        QCOMPARE(e.settings.StartupSize, QStringLiteral("640x480")); // line 22 was not in the file
    }

    // A hand-edited file that widens "[", ":" and digits would turn the tags into text and save
    // them full-width: the editor takes the default symbols, says so once, and saves tags as tags.
    void settingsFileWideningTagCharactersLeavesTheTags() {
        QTemporaryDir dir;
        const QString path = dir.filePath("utamark.ini");
        QByteArray ini =
            readAll(QStringLiteral(UTAMARK_SOURCE_DIR "/tests/settings/data/default-utamark.ini"));
        // The search starts at size - 3, skipping the file's own final CR LF, so it finds the
        // break before the last line. The +2 keeps that break, which drops only the last line, and
        // the write below puts the widened line in its place.
        ini.truncate(ini.lastIndexOf("\r\n", ini.size() - 3) + 2);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini + "!?[]:0123456789\r\n");
        f.close();
        Editor e(path);
        QCOMPARE(e.settings.WideSymbols, DefaultSettings().WideSymbols);
        // Exactly one box, so the complaint is shown once and not once per symbol.
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].title, QStringLiteral("設定"));
        QVERIFY(e.prompts.boxes[0].text.contains(QStringLiteral("「[]:0123456789」")));
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]"));
        e.doc.state.LyricsPath = dir.filePath("song.kra");
        QCOMPARE(e.files->saveOver(), SaveResult::Saved);
        // The tags are saved as ASCII, あ as the two bytes 82 A0, and the line ends with CR LF.
        QCOMPARE(readAll(dir.filePath("song.kra")), QByteArray("[00:01:00]\x82\xa0[00:02:00]\r\n"));
    }

    void typedCharacterBecomesItsOwnCellAndTagsStay() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]"));
        e.views->selectView(ViewMode::Text);
        LyricsTextEdit* text = e.window->textBox();
        QTextCursor c = text->textCursor();
        // Offset 11 is past the 10-character tag and あ.
        c.setPosition(11); // after あ
        text->setTextCursor(c);
        QTest::keyClicks(text, QStringLiteral("x"));
        QVERIFY(e.doc.state.Modified);
        e.views->selectView(ViewMode::Standard);
        // The typed x becomes its own untagged cell between あ and い, and both tags stay on their
        // cells.
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | x | [00:02:00]い | [00:03:00]↓"));
        // The caret stood after "x": its line is line 1, so the first cell of it is current.
        QCOMPARE(e.doc.state.CurrentLine, 1);
    }

    // Cells carry what their colour means, not the colour: a new colour for tagged cells reaches
    // exactly the tagged ones, even where two marks had one colour before.
    void newTagColoursReachTheCellsThatCarryTheirMark() {
        Editor e;
        // All three mark colours start equal, so the colours shown afterwards can only come from
        // the cells' marks.
        e.settings.NoTagColor = 0x00FF00;
        e.settings.TagColor = 0x00FF00;
        e.settings.NewTagColor = 0x00FF00;
        e.window->applySettings();
        e.load(QStringLiteral("[00:01:00]あい[00:02:00]"));
        // Cell 2 (い) gets a new-tag mark, while cells 1 and 3 keep their loaded tags.
        e.context->edits.setTag(2, QStringLiteral("[00:01:50]"), CellMark::NewTag);
        e.settings.TagColor = 0x0000FF;
        e.settings.NewTagColor = 0xFF0000;
        e.window->applySettings();
        const QList<QColor> shown{e.window->canvas()->cellBackColor(1),
                                   e.window->canvas()->cellBackColor(2),
                                   e.window->canvas()->cellBackColor(3)};
        QCOMPARE(shown, (QList<QColor>{BgrToColor(0x0000FF), BgrToColor(0xFF0000),
                                        BgrToColor(0x0000FF)}));
        // Also reads a painted pixel from the grabbed canvas, so the new colour has been drawn and
        // not only stored.
        QCOMPARE(e.window->canvas()->grab().toImage().pixelColor(
                     e.window->canvas()->cellRect(2).center() + QPoint(0, 8)),
                 BgrToColor(0xFF0000));
    }

    void roundTripKeepsCellsAndResetsColours() {
        Editor e;
        // The full-width ＡＢＣ comes back half-width in the text view (row 868) yet keeps the same
        // cells. Leaving the text view resets the marks to Tag and NoTag.
        e.load(QStringLiteral("[00:01:00]あい[00:02:00]\n\nＡＢＣ[00:03:00]う"));
        const QString before = e.cells();
        e.doc.obj[1].Mark = CellMark::NewTag;
        e.doc.obj[3].Mark = CellMark::ErrorTag;
        e.views->selectView(ViewMode::Text);
        QCOMPARE(e.window->textBox()->text(), QStringLiteral("[00:01:00]あい[00:02:00]\n\nABC[00:03:00]う"));
        e.views->selectView(ViewMode::Standard);
        QCOMPARE(e.cells(), before);
        QCOMPARE(e.doc.obj[1].Mark, CellMark::Tag);
        QCOMPARE(e.doc.obj[3].Mark, CellMark::Tag);
        QCOMPARE(e.doc.obj[2].Mark, CellMark::NoTag);
    }

    void currentCellSurvivesTheRoundTrip() {
        Editor e;
        e.load(QStringLiteral("あ[00:01:00]い\nう[00:02:00]え\nお"));
        // Cells are あ1 い2 ↓3 う4 え5, and え carries the tag [00:02:00].
        e.views->goToCellAndPlace(5); // え, tagged, in line 2
        e.views->selectView(ViewMode::Text);
        // A tagged current cell shows up in the text view as its tag, selected.
        QCOMPARE(e.window->textBox()->textCursor().selectedText(), QStringLiteral("[00:02:00]"));
        e.views->selectView(ViewMode::Standard);
        QCOMPARE(e.doc.state.CursorIndex, 5);
        QCOMPARE(e.doc.state.CurrentLine, 2);
    }

    void choosingTheActiveViewAgainDoesNothing() {
        Editor e;
        e.load(QStringLiteral("あい"));
        e.views->selectView(ViewMode::Text);
        e.window->textBox()->setPlainText(QStringLiteral("edited"));
        // Choosing the active view again must not rebuild the text from the cells, which would
        // discard "edited".
        e.window->action("mnuTextView")->trigger();
        QCOMPARE(e.window->textBox()->text(), QStringLiteral("edited"));
        QCOMPARE(e.views->activeView(), ViewMode::Text);
        e.window->findChild<QPushButton*>("Option2")->click();
        QCOMPARE(e.window->textBox()->text(), QStringLiteral("edited"));
        QVERIFY(e.window->findChild<QPushButton*>("Option2")->isChecked());
    }

    void viewShortcutsSwitch() {
        Editor e;
        QApplication::setActiveWindow(e.window);
        QTest::keyClick(e.window->windowHandle(), Qt::Key_F2, Qt::ControlModifier);
        QCOMPARE(e.views->activeView(), ViewMode::Text);
        QTest::keyClick(e.window->windowHandle(), Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(e.views->activeView(), ViewMode::Standard);
    }

    // The file keys every desktop editor has, shown in the menus; no key belongs to two items.
    void fileKeysAreShownAndRun() {
        Editor e;
        const std::pair<const char*, QKeySequence> keys[] = {
            {"mnuTextOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"mnuSaveAs", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"mnuSaveKra", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}};
        for (const auto& [name, key] : keys)
            QCOMPARE(e.window->action(name)->shortcut(), key);
        // Collects every shortcut of every action; a key already owned fails with the key and both
        // action names.
        QHash<QKeySequence, QString> owner;
        for (QAction* a : e.window->findChildren<QAction*>()) {
            for (const QKeySequence& k : a->shortcuts()) {
                QVERIFY2(!owner.contains(k), qPrintable(k.toString() + u' ' + owner.value(k) +
                                                        u' ' + a->objectName()));
                owner.insert(k, a->objectName());
            }
        }

        QApplication::setActiveWindow(e.window);
        e.load(QStringLiteral("[00:01:00]あ"));
        // Delete removes the current cell's tag, so the saved file holds only あ.
        QTest::keyClick(e.window->windowHandle(), Qt::Key_Delete);
        e.prompts.fileNames = {e.path(QStringLiteral("keys.kra"))};
        // An untitled document asks for a name on Ctrl+S, and the scripted file name answers that
        // dialog.
        QTest::keyClick(e.window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(e.prompts.dialogs.size(), 1);
        QVERIFY(e.prompts.dialogs[0].save); // untitled: the name is asked
        QCOMPARE(readAll(e.path(QStringLiteral("keys.kra"))), QByteArray("\x82\xa0\r\n"));
        QVERIFY(!e.doc.state.Modified);
        // Ctrl+Shift+S opens a save dialog even when a name is known. With no names left in the
        // script, the dialog is cancelled.
        QTest::keyClick(e.window->windowHandle(), Qt::Key_S,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(e.prompts.dialogs.size(), 2);
        QVERIFY(e.prompts.dialogs[1].save);
        QTest::keyClick(e.window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(e.prompts.dialogs.size(), 3);
        QVERIFY(!e.prompts.dialogs[2].save);
    }

    // Within one menu (and along the menu bar) a key letter opens one item; two items with the
    // same letter would only take turns being selected.
    void noMenuHasTwoItemsWithOneKeyLetter() {
        Editor e;
        // QKeySequence::mnemonic gives the Alt+letter of an "&" in the text. Separators and items
        // without a letter are skipped.
        auto checkLetters = [](const QString& where, const QList<QAction*>& actions) {
            QHash<QKeySequence, QString> owner;
            for (QAction* a : actions) {
                if (a->isSeparator())
                    continue;
                const QKeySequence letter = QKeySequence::mnemonic(a->text());
                if (letter.isEmpty())
                    continue;
                QVERIFY2(!owner.contains(letter),
                         qPrintable(where + QStringLiteral(": ") + owner.value(letter) +
                                    QStringLiteral(" / ") + a->text()));
                owner.insert(letter, a->text());
            }
        };
        checkLetters(QStringLiteral("menu bar"), e.window->menuBar()->actions());
        const QList<QMenu*> menus = e.window->findChildren<QMenu*>();
        // Six or more menus, so the loop below checks something.
        QVERIFY(menus.size() >= 6);
        for (QMenu* menu : menus) {
            // The text view's pop-up keeps the letters its users know, 切り取り and
            // タイムタグ調整 both on T; it is opened with the pointer, not from the keyboard.
            if (menu->objectName() != QStringLiteral("mnuTextmenu"))
                checkLetters(menu->title(), menu->actions());
        }
    }

    // A command with a caption that the menu table leaves out could only be reached by its key,
    // if it has one; every item of the menus and the toolbar runs a registered command.
    void everyCommandWithACaptionHasItsMenuItem() {
        // The waveform is turned on, and a recent-files path is set next to the settings file.
        Editor e([&](EditorContext::Options& o) {
            o.waveform = true;
            o.recentFilesPath = o.settingsPath + QStringLiteral(".recent");
        });
        QSet<QString> inMenus;
        // The object names of every action under the menu bar, plus every action placed in any of
        // its menus.
        for (QAction* a : e.window->menuBar()->findChildren<QAction*>())
            inMenus.insert(a->objectName());
        for (QMenu* m : e.window->menuBar()->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                inMenus.insert(a->objectName());
        const CommandTable& commands = e.context->commands;
        QVERIFY(commands.ids().size() > 50); // the check below is not vacuous
        for (const QString& id : commands.ids())
            if (!commands.command(id).caption.isEmpty())
                QVERIFY2(inMenus.contains(id), qPrintable(id));
    }

    void clickThreeLinesBelowMovesTheRowsThreePitches() {
        Editor e;
        e.load(QStringLiteral("あ\nい\nう\nえ[00:04:00]お\nか"));
        QSignalSpy seeks(e.views, &ViewSwitcher::seekToTagRequested);
        CellCanvas* canvas = e.window->canvas();
        const int top = canvas->y();
        // The distance between the tops of neighbouring rows.
        const int pitch = e.doc.RowPitch();
        const int cell = 8; // お, tagged, line 4
        QTest::mouseClick(canvas, Qt::LeftButton, {}, e.centreOf(cell));
        QCOMPARE(e.doc.state.CursorIndex, cell);
        QCOMPARE(e.doc.state.CurrentLine, 4);
        QCOMPARE(canvas->y(), top - 3 * pitch);
        QCOMPARE(canvas->cursorFrame()->geometry(), canvas->cellRect(cell));
        QCOMPARE(seeks.count(), 1);
        QCOMPARE(seeks.at(0).at(0).toString(), QStringLiteral("[00:04:00]"));
        // The clicked row is centred in the viewport.
        const int rowMiddle = canvas->y() + e.doc.obj[cell].Top + e.doc.obj[cell].Height / 2;
        // Allows 1 px for the integer halving of both heights.
        QVERIFY(std::abs(rowMiddle - canvas->parentWidget()->height() / 2) <= 1);

        // A right click makes a cell current without moving the player; same line, same rows.
        QTest::mouseClick(canvas, Qt::RightButton, {}, e.centreOf(7));
        QCOMPARE(e.doc.state.CursorIndex, 7);
        QCOMPARE(canvas->y(), top - 3 * pitch);
        QCOMPARE(seeks.count(), 1);
    }

    void resizingKeepsTheCurrentRowCentred() {
        Editor e;
        e.load(QStringLiteral("あ\nい\nう"));
        e.views->goToCellAndPlace(5);
        e.window->resize(e.window->width(), e.window->height() + 100);
        // Polls until the canvas settles, since the new size reaches it through resize events.
        QTRY_COMPARE(e.window->canvas()->y(), e.window->viewport()->placedCanvasTop());
    }

    void windowCannotBeMadeTooSmall() {
        Editor e;
        e.window->resize(100, 100);
        // The window keeps a minimum size of 620 × 237 whatever size is asked for.
        QVERIFY(e.window->width() >= 620);
        QVERIFY(e.window->height() >= 237);
    }

    void clickInATagSelectsItAndAsksToSeek() {
        Editor e;
        e.load(QStringLiteral("あ[00:12:34]い"));
        e.views->selectView(ViewMode::Text);
        QSignalSpy seeks(e.views, &ViewSwitcher::seekToTagRequested);
        LyricsTextEdit* text = e.window->textBox();
        QTextCursor c = text->textCursor();
        // Offset 4 lies inside the tag, which spans offsets 1 to 11.
        c.setPosition(4);
        const QPoint at = text->cursorRect(c).center();
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(text->textCursor().selectedText(), QStringLiteral("[00:12:34]"));
        QCOMPARE(seeks.count(), 1);
        QCOMPARE(seeks.at(0).at(0).toString(), QStringLiteral("[00:12:34]"));
    }

    void popupMenuFollowsTheSelectionAndItsChangesMarkModified() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あい"));
        e.views->selectView(ViewMode::Text);
        LyricsTextEdit* text = e.window->textBox();
        QMenu* menu = text->popupMenu();
        const auto enabled = [menu](const char* name) {
            return menu->findChild<QAction*>(QString::fromLatin1(name))->isEnabled();
        };
        // The selection {0, 10} is the whole tag, so every item is enabled; {10, 0} is a bare
        // caret.
        text->setSelection({0, 10});
        text->updatePopupMenu();
        for (const char* name : {"mnuRightAdjTag", "mnuCut", "mnuCopy", "mnuDelete", "mnuPaste", "mnuAllSelect"})
            QVERIFY2(enabled(name), name);
        text->setSelection({10, 0});
        text->updatePopupMenu();
        QVERIFY(!enabled("mnuRightAdjTag") && !enabled("mnuCut") && !enabled("mnuCopy"));
        QVERIFY(enabled("mnuPaste") && enabled("mnuAllSelect"));
        // Undo is there and has nothing to undo yet.
        QVERIFY(menu->findChild<QAction*>("mnuUndo")->isVisible());
        QVERIFY(!enabled("mnuUndo"));

        e.doc.state.Modified = false;
        text->setSelection({0, 10});
        // The cut takes the tag, and the paste replaces い at {1, 1}, leaving the caret after the
        // pasted tag at 11.
        text->cutToClipboard();
        QCOMPARE(text->text(), QStringLiteral("あい"));
        text->setSelection({1, 1});
        text->pasteFromClipboard();
        QCOMPARE(text->text(), QStringLiteral("あ[00:01:00]"));
        QCOMPARE(text->selection(), (TextSelection{11, 0}));
        QVERIFY(e.doc.state.Modified);
        text->updatePopupMenu();
        QVERIFY(enabled("mnuUndo"));
        // Two undos bring back the loaded text exactly, so Modified is cleared.
        menu->findChild<QAction*>("mnuUndo")->trigger(); // the paste
        menu->findChild<QAction*>("mnuUndo")->trigger(); // the cut
        QCOMPARE(text->text(), QStringLiteral("[00:01:00]あい"));
        QVERIFY(!e.doc.state.Modified);
    }

    // Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) in the cell view walk the document's history: a tag
    // key press is one step, the text edited in the text view is one step, the current cell comes
    // back with each, and the title's unsaved mark follows.
    void undoAndRedoInTheCellView() {
        Editor e;
        e.load(QStringLiteral("あい\nう"));
        QWindow* w = e.window->windowHandle();
        QAction* undo = e.window->action("mnuEditUndo");
        QAction* redo = e.window->action("mnuEditRedo");
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());

        // Space tags the current cell with the player's time, 00:00:00 here, and makes the next
        // cell current.
        QTest::keyClick(w, Qt::Key_Space);
        QCOMPARE(e.doc.obj[1].ToolTipText, QStringLiteral("[00:00:00]"));
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QVERIFY(e.shownTitle().endsWith(u'*'));
        QVERIFY(undo->isEnabled());

        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.doc.obj[1].ToolTipText, QString());
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QVERIFY(!e.doc.state.Modified);
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - 無題.kra"));
        QVERIFY(!undo->isEnabled() && redo->isEnabled());

        // Ctrl+Shift+Z redoes, like Ctrl+Y. The Ctrl+Z after it returns to the loaded text before
        // the text-view edit.
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(e.doc.obj[1].ToolTipText, QStringLiteral("[00:00:00]"));
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);

        // A run of edits in the text view comes back as one step.
        e.views->selectView(ViewMode::Text);
        e.window->textBox()->setSelection({0, 0});
        test::typeText(e.window->textBox(), QStringLiteral("かき"));
        e.views->selectView(ViewMode::Standard);
        // The typed かき becomes two cells before あ, and one undo removes both.
        QCOMPARE(e.cells(), QStringLiteral("か | き | あ | い | ↓ | う | ↓"));
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.cells(), QStringLiteral("あ | い | ↓ | う | ↓"));
        QVERIFY(!e.doc.state.Modified);
        QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(e.cells(), QStringLiteral("か | き | あ | い | ↓ | う | ↓"));
        QVERIFY(e.doc.state.Modified);
    }

    // Modified follows the text itself: a key that only moves the caret changes nothing, typing
    // does, and the text view's own undo back to where it started changes it back.
    void textViewEditsMarkModifiedExactlyWhileTheTextDiffers() {
        Editor e;
        e.load(QStringLiteral("あい"));
        e.views->selectView(ViewMode::Text);
        QVERIFY(!e.doc.state.Modified);
        // Moving the caret leaves the text, and so Modified, unchanged.
        QTest::keyClick(e.window->textBox(), Qt::Key_Left);
        QVERIFY(!e.doc.state.Modified);
        QTest::keyClick(e.window->textBox(), Qt::Key_X);
        QVERIFY(e.doc.state.Modified);
        // The text view's own undo restores the loaded text, which clears Modified.
        QTest::keyClick(e.window->textBox(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.window->textBox()->text(), QStringLiteral("あい"));
        QVERIFY(!e.doc.state.Modified);
    }

    void qtsOwnButtonsSpeakJapanese() {
        // Qt's translations must load. The regex then strips mnemonic markers, either "(&X)" or a
        // bare "&", before comparing captions.
        QVERIFY(InstallQtTranslations());
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        const auto caption = [&box](QMessageBox::StandardButton b) {
            return box.button(b)->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
        };
        QCOMPARE(caption(QMessageBox::Yes), QStringLiteral("はい"));
        QCOMPARE(caption(QMessageBox::No), QStringLiteral("いいえ"));
        QCOMPARE(caption(QMessageBox::Cancel), QStringLiteral("キャンセル"));
    }

    void tagToolsAreEnabledInBothViews() {
        Editor e;
        for (ViewMode v : {ViewMode::Text, ViewMode::Standard}) {
            e.views->selectView(v);
            // Every tag tool is enabled in both views, even with no lyrics loaded.
            for (const char* name : {"Toolbar1Button6", "Toolbar1Button7", "Toolbar1Button8",
                                     "mnuTagDel", "mnuTagChk", "mnuTagAdj"})
                QVERIFY2(e.window->action(name)->isEnabled(), name);
        }
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
