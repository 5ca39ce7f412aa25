// The tag tools in the editor: the check's box and marking, the removals with their questions,
// and the tag-adjust dialog over the cells and over the text view.

#include "common/editorfixture.h"
#include "editor/cellcanvas.h"
#include "editor/tagadjustdialog.h"
#include "editor/tagtools.h"
#include "lyrics/tagcheck.h"
#include "lyrics/timetag.h"
#include "ui/qtprompts.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace utamark;

namespace {

// Test fixture with helpers that drive the tag-adjust dialog by its controls' object names; every
// helper reaches the dialog through tags->adjustDialog(), so it acts on whatever dialog that call
// returns at that moment.
struct Editor : test::EditorFixture {
    void trigger(const char* name) { window->action(name)->trigger(); }
    DocumentEditor& edits() { return context->edits; }
    TagAdjustDialog& dialog() { return tags->adjustDialog(); }
    // Looks a control up by object name inside the dialog and stops the whole run with qFatal when
    // none matches, so a renamed control fails at once instead of through a null pointer.
    template <typename T> T* control(const char* name) {
        T* w = dialog().findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Joins the three boxes adjN, adjN+1 and adjN+2 with colons inside brackets. The tests read
    // row(0) as the base tag, row(3) as the shifted tag and row(6) as the single tag's fields,
    // which are minutes, seconds and hundredths in adj6, adj7 and adj8.
    QString row(int first) {
        QStringList parts;
        for (int i = first; i < first + 3; ++i)
            parts << control<QLineEdit>(qPrintable(QStringLiteral("adj%1").arg(i)))->text();
        return u'[' + parts.join(u':') + u']';
    }
    // One click on an arrow of a spin: up raises the shift (or the unit) by one step.
    void spin(const char* name, bool up, int times = 1) {
        // A vertical scroll bar's upper arrow lowers its value, so "up" sends SliderSingleStepSub.
        // Each step moves the shift in Text1 by 10 milliseconds, one hundredth in a tag.
        for (int i = 0; i < times; ++i)
            control<QScrollBar>(name)->triggerAction(up ? QAbstractSlider::SliderSingleStepSub
                                                        : QAbstractSlider::SliderSingleStepAdd);
    }
    // Picks the scope radio button OptionN. In these tests 1 works on the current tag through
    // VScroll1, 2 on the current line and 3 on every tag, the last two through VScroll2.
    void scope(int option) {
        control<QRadioButton>(qPrintable(QStringLiteral("Option%1").arg(option)))->click();
    }
    // The shift typed or spun so far, in milliseconds: three steps up read "30" and move a tag
    // from [00:02:00] to [00:02:03].
    QString shiftText() { return control<QLineEdit>("Text1")->text(); }
    QString selected() const { return window->textBox()->textCursor().selectedText(); }
    // Moves the cursor, then syncs the dialog straight away, so the base and the enabled state
    // match the new cell before the test reads them.
    void click(int cell) {
        views->goToCellAndPlace(cell);
        views->SyncAdjustDialog();
    }
};

} // namespace

// Each slot builds its own fixture and works through the window's actions, the scripted prompts
// and the dialog's controls.
class TagToolsViewTest : public QObject {
    Q_OBJECT
private slots:
    void checkMarksTheFindingInTheStandardView() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]い\n[00:03:00]う[00:01:50]え[00:00:10]お"));
        e.trigger("mnuTagChk");
        QCOMPARE(e.prompts.boxes.size(), 1);
        const auto& box = e.prompts.boxes.first();
        QCOMPARE(box.icon, PromptIcon::Critical);
        QCOMPARE(box.title, QStringLiteral("タグチェック - ミスがあります"));
        QCOMPARE(box.text, QStringLiteral(
                               "2 行目、ブロック 5のタイムタグが直前のタグよりも値が小さいです。"));
        // The check moves the cursor to the fault and makes its line current; it changes no text
        // and adds no undo step.
        QCOMPARE(e.doc.state.CursorIndex, 5);
        QCOMPARE(e.doc.state.CurrentLine, 2);
        QCOMPARE(e.doc.obj[5].Mark, CellMark::ErrorTag);
        QCOMPARE(e.doc.obj[6].Mark, CellMark::Tag); // only the first finding
        QVERIFY(!e.edits().isModified());
        QVERIFY(!e.edits().canUndo());
        QCOMPARE(e.row(0), QStringLiteral("[00:01:50]"));

        // Equal neighbouring tags pass, so the check accepts tags that do not decrease.
        // Toolbar1Button7 runs the same check as the menu entry.
        e.load(QStringLiteral("[00:01:00]あ[00:01:00]い"));
        e.trigger("Toolbar1Button7");
        QCOMPARE(e.prompts.boxes.last().icon, PromptIcon::Information);
        QCOMPARE(e.prompts.boxes.last().title,
                 QStringLiteral("タグチェック - ミスは見つかりませんでした"));
        QCOMPARE(e.prompts.boxes.last().text, QStringLiteral("ミスは見つかりませんでした"));
    }

    // The error colour shows while the fault does: an undo that puts the tags in order takes it
    // away, a change elsewhere leaves it. A mora at fault gets the frame, not the mora after it.
    void theErrorMarkLastsAsLongAsTheFault() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]う"));
        const CellMark tagged = CellMark::Tag;
        // Setting cell 2 to [00:04:00] puts it after cell 3's [00:03:00], so the check marks cell
        // 3. The later change to cell 1 does not touch that fault, and the mark stays.
        e.edits().setTag(2, QStringLiteral("[00:04:00]"), CellMark::NewTag);
        e.trigger("mnuTagChk");
        QCOMPARE(e.doc.obj[3].Mark, CellMark::ErrorTag);
        e.edits().setTag(1, QStringLiteral("[00:00:50]"), CellMark::NewTag);
        QCOMPARE(e.doc.obj[3].Mark, CellMark::ErrorTag);
        e.window->canvas()->setFocus();
        // Two undos remove both setTag calls; with cell 2 back at [00:02:00] the order holds
        // again, and cell 3 drops to the plain tag mark.
        QTest::keyClick(e.window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(e.window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.doc.obj[2].ToolTipText, QStringLiteral("[00:02:00]"));
        QCOMPARE(e.doc.obj[3].Mark, tagged);

        // The mora tags in the ruby line come out as stored values offset by the cell's
        // [00:05:00]: after the undo ま holds [00:06:50], which is 05:00 plus the line's 01:50.
        e.load(QStringLiteral("[00:05:00]承[00:08:00]る\n\n"
                              "@Ruby1=承,う[00:00:50]け[00:01:00]た[00:01:50]ま[00:02:00]わ\n"));
        // Giving ま (mora 3) [00:05:20] puts it before た's stored tag, so ま is at fault. The check
        // moves CursorMora back from 4 to 3 and frames the base cell.
        e.edits().setMoraTag(1, 3, QStringLiteral("[00:05:20]"));
        e.doc.state.CursorMora = 4; // as after tagging ま with Space
        e.trigger("mnuTagChk");
        QVERIFY(e.prompts.boxes.last().text.contains(QStringLiteral("「ま」")));
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QCOMPARE(e.doc.state.CursorMora, 3);
        QCOMPARE(e.doc.obj[1].Mark, CellMark::ErrorTag);
        e.views->undo();
        QCOMPARE(e.doc.rubies[0].morae[3].tag, QStringLiteral("[00:06:50]"));
        QCOMPARE(e.doc.obj[1].Mark, tagged);
    }

    // A box is as wide as its title: the window manager would cut a longer one off.
    void checkBoxesShowTheirWholeTitle() {
        QWidget parent;
        QtPrompts prompts(&parent);
        int width = 0, needed = 0;
        // A zero-time timer runs inside the message box's own event loop. It measures the visible
        // box against the width its title needs, then closes the box with done(0) so message() can
        // return.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    width = box->width();
                    needed = TitleFitWidth(box->windowTitle(), box->font());
                    box->done(0);
                }
        });
        // The test passes when the box's width is at least TitleFitWidth for its title in the
        // box's own font.
        prompts.message(PromptIcon::Information, kCheckOkTitle, kCheckOkText, PromptButtons::Ok);
        QVERIFY(needed > 0);
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    void checkSelectsTheTagAsTypedInTheTextView() {
        Editor e;
        e.views->selectView(ViewMode::Text);
        // Voiced katakana narrow into two characters each; the tag is typed in full width.
        const QString text = QStringLiteral("[00:02:00]ガパ\nヴ［００：０１：００］い");
        e.window->textBox()->setPlainText(text);
        e.trigger("mnuTagChk");
        QCOMPARE(
            e.prompts.boxes.last().text,
            QStringLiteral("2 行目、ブロック 5のタイムタグが直前のタグよりも値が小さいです。"));
        QCOMPARE(e.selected(), QStringLiteral("［００：０１：００］"));
        QCOMPARE(e.views->activeView(), ViewMode::Text);
        QCOMPARE(e.window->textBox()->text(), text);
    }

    // The same removals run once from the cell view and once from the text view. Each question is
    // answered from the scripted prompts.answers in turn.
    void removalAsksAndRemovesInBothViews() {
        const QString lyrics =
            QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]\n[00:04:00]\nう[00:05:00]");
        for (const bool textView : {false, true}) {
            Editor e;
            e.load(lyrics);
            e.views->goToCellAndPlace(4);
            if (textView)
                e.views->selectView(ViewMode::Text);
            const QString before = e.cells();
            // Answering No to the question leaves both the cells and the modified flag as they
            // were.
            e.prompts.answers = {PromptAnswer::No};
            e.trigger("AllDelTag");
            QCOMPARE(e.prompts.boxes.last().icon, PromptIcon::Question);
            QCOMPARE(e.prompts.boxes.last().buttons, PromptButtons::YesNo);
            QCOMPARE(e.prompts.boxes.last().title, QStringLiteral("すべてのタイムタグを除去"));
            QCOMPARE(e.cells(), before);
            QVERIFY(!e.edits().isModified());

            e.prompts.answers = {PromptAnswer::Yes};
            e.trigger("Toolbar1Button6Item2");
            QCOMPARE(e.prompts.boxes.last().title,
                     QStringLiteral("行頭タイムタグを残して他を除去"));
            QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | い | ↓ | [00:04:00]↓ | う | ↓"));
            QVERIFY(e.edits().isModified());
            if (textView) {
                QCOMPARE(e.views->activeView(), ViewMode::Text);
                QVERIFY(e.window->textBox()->isVisible());
                QCOMPARE(e.window->textBox()->text(),
                         QStringLiteral("[00:01:00]あい\n[00:04:00]\nう"));
            }
            e.prompts.answers = {PromptAnswer::Yes};
            e.trigger("Toolbar1Button6");
            QCOMPARE(e.cells(), QStringLiteral("あ | い | ↓ | ↓ | う | ↓"));
            if (textView) {
                QCOMPARE(e.window->textBox()->text(), QStringLiteral("あい\n\nう"));
            } else {
                // In the cell view, removing every tag also puts the cursor on cell 1 and clears
                // every mark. One undo then brings back the state from before this removal only.
                QCOMPARE(e.doc.state.CursorIndex, 1);
                for (int i = 1; i <= e.doc.state.LastCell; ++i)
                    QCOMPARE(e.doc.obj[i].Mark, CellMark::NoTag);
                e.edits().undo();
                QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | い | ↓ | [00:04:00]↓ | う | ↓"));
            }
        }
    }

    void lineShiftMovesTheLineAndComesBack() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]い↓う[00:03:00]\n[00:04:00]え"));
        e.click(2);
        e.scope(2);
        QCOMPARE(e.row(0), QStringLiteral("[00:02:00]"));
        e.spin("VScroll2", true, 3);
        QCOMPARE(e.shiftText(), QStringLiteral("30"));
        QCOMPARE(e.row(3), QStringLiteral("[00:02:03]"));
        // The lyric "↓" in the middle does not end the line; the line-end tag moves with it.
        QCOMPARE(e.cells(),
                 QStringLiteral(
                     "[00:01:03]あ | [00:02:03]い | ↓ | う | [00:03:03]↓ | [00:04:00]え | ↓"));
        QVERIFY(e.edits().isModified());
        e.spin("VScroll2", false, 3);
        QCOMPARE(e.cells(),
                 QStringLiteral(
                     "[00:01:00]あ | [00:02:00]い | ↓ | う | [00:03:00]↓ | [00:04:00]え | ↓"));
        // Every tag the shift moved is marked as a new tag, even after shifting back to zero; the
        // untagged う keeps no mark.
        for (int i : {1, 2, 5})
            QCOMPARE(e.doc.obj[i].Mark, CellMark::NewTag);
        QCOMPARE(e.doc.obj[4].Mark, CellMark::NoTag);
        // Each step is one undo step.
        e.edits().undo();
        QCOMPARE(e.cells(),
                 QStringLiteral(
                     "[00:01:01]あ | [00:02:01]い | ↓ | う | [00:03:01]↓ | [00:04:00]え | ↓"));
    }

    void guardsStopTheShiftAtBothEndsOfTheRange() {
        Editor e;
        e.load(QStringLiteral("[00:00:50]あ[00:01:00]い"));
        e.click(1);
        e.scope(3);
        // The earliest tag is [00:00:50], 500 ms, so sixty steps down, which would be -600, stop
        // at -500 and put it on [00:00:00].
        e.spin("VScroll2", false, 60);
        QCOMPARE(e.shiftText(), QStringLiteral("-500"));
        QCOMPARE(e.row(3), QStringLiteral("[00:00:00]"));
        QCOMPARE(e.cells(), QStringLiteral("[00:00:00]あ | [00:00:50]い | ↓"));

        e.load(QStringLiteral("[99:59:50]あ[99:50:00]い"));
        e.click(1);
        e.scope(3);
        // [99:59:50] can rise by at most 490 ms to [99:59:99]. Asking for +1000 or +990 both give
        // 490, and [99:50:00] rises by the same amount.
        e.control<QScrollBar>("VScroll2")->setValue(0); // +1000
        QCOMPARE(e.shiftText(), QStringLiteral("490"));
        e.control<QScrollBar>("VScroll2")->setValue(10); // +990
        QCOMPARE(e.shiftText(), QStringLiteral("490"));
        QCOMPARE(e.cells(), QStringLiteral("[99:59:99]あ | [99:50:49]い | ↓"));
        // Fifty steps down from +490 give -10, and both tags move back by that one hundredth.
        e.spin("VScroll2", false, 50);
        QCOMPARE(e.shiftText(), QStringLiteral("-10"));
        QCOMPARE(e.cells(), QStringLiteral("[99:59:49]あ | [99:49:99]い | ↓"));
    }

    // A shift session starts from the tags as they were: a tag clamped on the way comes back
    // exactly, by the reset button or by shifting back, in both views.
    void clampedTagsComeBackWithTheShift() {
        Editor e;
        const QString lyrics = QStringLiteral("[00:00:20]あ[00:00:50]い[01:00:00]う");
        e.load(lyrics);
        const QString before = e.cells();
        e.click(3);
        e.scope(3);
        // At -1000 ms the tags at 200 and 500 ms clamp to zero, while [01:00:00] becomes
        // [00:59:00]. Command1 then resets the session to the tags as they were.
        e.spin("VScroll2", false, 100);
        QCOMPARE(e.shiftText(), QStringLiteral("-1000"));
        QCOMPARE(e.cells(), QStringLiteral("[00:00:00]あ | [00:00:00]い | [00:59:00]う | ↓"));
        QTest::mouseClick(e.control<QToolButton>("Command1"), Qt::LeftButton);
        QCOMPARE(e.cells(), before);
        e.spin("VScroll2", false, 100);
        // A net shift of -300 is worked out from the original tags: 200-300 clamps to 0, 500-300
        // gives [00:00:20] and 60000-300 gives [00:59:70]. Another +300 then restores every tag
        // exactly.
        e.spin("VScroll2", true, 70);
        QCOMPARE(e.cells(), QStringLiteral("[00:00:00]あ | [00:00:20]い | [00:59:70]う | ↓"));
        e.spin("VScroll2", true, 30);
        QCOMPARE(e.cells(), before);

        e.views->selectView(ViewMode::Text);
        // The third tag starts at offset 22, since each "[mm:ss:cc]" plus its kana is 11
        // characters; the selection is ten characters long.
        e.window->textBox()->setSelection({22, 10});
        QCOMPARE(e.selected(), QStringLiteral("[01:00:00]"));
        e.scope(3);
        e.spin("VScroll2", false, 100);
        QCOMPARE(e.window->textBox()->text(),
                 QStringLiteral("[00:00:00]あ[00:00:00]い[00:59:00]う"));
        QTest::mouseClick(e.control<QToolButton>("Command1"), Qt::LeftButton);
        QCOMPARE(e.window->textBox()->text(), lyrics);
        QCOMPARE(e.selected(), QStringLiteral("[01:00:00]"));
    }

    // Whatever moves the current cell or changes its tag makes that tag the base: a step of the
    // shift then moves every tag by exactly the step.
    void everyChangeOfTheCurrentTagTakesANewBase() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]う\n[00:04:00]え[00:05:00]お"));
        e.trigger("mnuTagAdj");
        e.click(3);
        e.scope(3);
        // Checks that the base row shows the current cell's tag. It then notes every tag in
        // milliseconds (cells count from 1, hence i - 1), steps the spin once and wants every
        // tagged cell exactly 10 ms later. It returns an empty string on success or a message
        // naming the path taken. Each call leaves every tag 10 ms later than before, so the next
        // call starts from those tags.
        const auto baseFollows = [&](const char* path) {
            const int c = e.doc.state.CursorIndex;
            if (e.row(0) != e.doc.obj[c].ToolTipText)
                return QStringLiteral("%1: base %2, cell %3 holds %4")
                    .arg(QLatin1String(path), e.row(0), QString::number(c), e.doc.obj[c].ToolTipText);
            std::vector<int> was;
            for (int i = 1; i <= e.doc.state.LastCell; ++i)
                was.push_back(TagToMsec(e.doc.obj[i].ToolTipText));
            e.spin("VScroll2", true);
            for (int i = 1; i <= e.doc.state.LastCell; ++i) {
                const QString& tag = e.doc.obj[i].ToolTipText;
                if (!tag.isEmpty() && TagToMsec(tag) != was[std::size_t(i - 1)] + 10)
                    return QStringLiteral("%1: cell %2 moved from %3 to %4")
                        .arg(QLatin1String(path), QString::number(i),
                             MsecToTag(was[std::size_t(i - 1)]), tag);
            }
            return QString();
        };
        QCOMPARE(baseFollows("click"), QString());
        // Stopping puts the cursor back on cell 1, and the base must follow it.
        e.playback->stop();
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QCOMPARE(baseFollows("stop"), QString());
        QTest::keyClick(e.window->windowHandle(), Qt::Key_Right);
        QCOMPARE(baseFollows("key"), QString());
        // The lane's snap and a marker drag set the current cell's tag through the editor.
        e.edits().setTag(e.doc.state.CursorIndex, QStringLiteral("[00:01:50]"), CellMark::NewTag);
        QCOMPARE(baseFollows("snap"), QString());
        e.edits().undo();
        QCOMPARE(baseFollows("undo"), QString());
        e.edits().undo();
        e.edits().redo();
        QCOMPARE(baseFollows("redo"), QString());
        // Played to its end (no media: both times show the same), play starts from cell 1.
        e.doc.GoToCell(4);
        e.window->canvas()->PlaceCursor();
        e.playback->play();
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QCOMPARE(baseFollows("play"), QString());
        e.views->selectView(ViewMode::Text);
        e.views->selectView(ViewMode::Standard);
        QCOMPARE(baseFollows("view switch"), QString());
    }

    // After a line shift the single-tag spin steps the tag as it now is.
    void singleTagScopeReadsTheShiftedTag() {
        Editor e;
        e.load(QStringLiteral("[00:03:50]え[00:04:00]お"));
        e.click(1);
        e.scope(2);
        e.spin("VScroll2", true, 3);
        QCOMPARE(e.cells(), QStringLiteral("[00:03:53]え | [00:04:03]お | ↓"));
        e.scope(1);
        QCOMPARE(e.row(6), QStringLiteral("[00:03:53]"));
        e.spin("VScroll1", true);
        QCOMPARE(e.cells(), QStringLiteral("[00:03:54]え | [00:04:03]お | ↓"));
    }

    // Typed values go into the dialog's boxes; Enter applies them and never reaches the cells.
    void typedValuesStayInTheDialog() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]う"));
        e.trigger("mnuTagAdj");
        e.click(2);
        e.scope(3);
        TagAdjustDialog& d = e.dialog();
        // The dialog is activated and waited on so that the typed keys go to its window. The cells
        // stay unchanged until Return applies the value.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* text1 = e.control<QLineEdit>("Text1");
        QTest::mouseClick(text1, Qt::LeftButton);
        QCOMPARE(d.focusWidget(), text1);
        text1->selectAll();
        for (Qt::Key k : {Qt::Key_1, Qt::Key_0, Qt::Key_0})
            QTest::keyClick(d.windowHandle(), k);
        QCOMPARE(text1->text(), QStringLiteral("100"));
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | [00:02:00]い | [00:03:00]う | ↓"));
        // Return applies +100 ms, that is +10 hundredths, to every tag and leaves the cursor on
        // cell 2.
        QTest::keyClick(d.windowHandle(), Qt::Key_Return);
        QCOMPARE(e.shiftText(), QStringLiteral("100"));
        QCOMPARE(e.row(3), QStringLiteral("[00:02:10]"));
        QCOMPARE(e.cells(), QStringLiteral("[00:01:10]あ | [00:02:10]い | [00:03:10]う | ↓"));
        QCOMPARE(e.doc.state.CursorIndex, 2);
        // The spin goes on from the typed value.
        // A spin click gives the keyboard back to the cells.
        e.spin("VScroll2", true);
        QCOMPARE(e.shiftText(), QStringLiteral("110"));
        QCOMPARE(e.cells(), QStringLiteral("[00:01:11]あ | [00:02:11]い | [00:03:11]う | ↓"));
        QTRY_COMPARE(QApplication::activeWindow(), e.window);

        e.scope(1);
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // adj7 is the seconds box: typing 42 and Return sets い's seconds to 42 without closing the
        // dialog. A VScroll1 step afterwards then steps seconds.
        auto* seconds = e.control<QLineEdit>("adj7");
        QTest::mouseClick(seconds, Qt::LeftButton);
        QCOMPARE(d.focusWidget(), seconds);
        for (Qt::Key k : {Qt::Key_4, Qt::Key_2, Qt::Key_Return})
            QTest::keyClick(d.windowHandle(), k);
        QCOMPARE(e.cells(), QStringLiteral("[00:01:11]あ | [00:42:11]い | [00:03:11]う | ↓"));
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QVERIFY(d.isVisible());
        e.spin("VScroll1", true);
        QTRY_COMPARE(QApplication::activeWindow(), e.window);
        // The unit is the box typed into.
        QCOMPARE(e.cells(), QStringLiteral("[00:01:11]あ | [00:43:11]い | [00:03:11]う | ↓"));
    }

    void movingToAnotherCellTakesANewBaseOrDisables() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]いう"));
        e.click(1);
        e.scope(2);
        e.spin("VScroll2", true, 2);
        e.click(2);
        QCOMPARE(e.row(0), QStringLiteral("[00:02:02]"));
        QCOMPARE(e.shiftText(), QStringLiteral("0"));
        QCOMPARE(e.cells(), QStringLiteral("[00:01:02]あ | [00:02:02]い | う | ↓"));
        // Cell 3 has no tag, so the single-tag scope and the spin are disabled until a tagged cell
        // is current again.
        e.click(3);
        QVERIFY(!e.control<QRadioButton>("Option1")->isEnabled());
        QVERIFY(!e.control<QScrollBar>("VScroll2")->isEnabled());
        e.click(1);
        QVERIFY(e.control<QRadioButton>("Option1")->isEnabled());
        QVERIFY(!e.dialog().findChild<QWidget*>(QStringLiteral("Picture1"))->isEnabled());
    }

    void singleTagSpinStepsTheSelectedUnit() {
        Editor e;
        e.load(QStringLiteral("[00:59:50]あ[00:00:00]い"));
        e.trigger("mnuTagAdj");
        e.click(1);
        // Clicking a field makes it the unit for VScroll1. adj6 is minutes, so [00:59:50] becomes
        // [01:59:50].
        QTest::mouseClick(e.control<QLineEdit>("adj6"), Qt::LeftButton);
        QCOMPARE(e.dialog().SelectedField, 6);
        e.spin("VScroll1", true);
        QCOMPARE(e.control<QScrollBar>("VScroll1")->value(), 1);
        QCOMPARE(e.cells(), QStringLiteral("[01:59:50]あ | [00:00:00]い | ↓"));
        QCOMPARE(e.doc.obj[1].Mark, CellMark::NewTag);
        e.click(2);
        // Stepping seconds down on [00:00:00] changes nothing; the tag does not go below zero.
        QTest::mouseClick(e.control<QLineEdit>("adj7"), Qt::LeftButton);
        e.spin("VScroll1", false);
        QCOMPARE(e.cells(), QStringLiteral("[01:59:50]あ | [00:00:00]い | ↓"));
        e.click(1);
        QTest::mouseClick(e.control<QLineEdit>("adj8"), Qt::LeftButton);
        e.spin("VScroll1", true);
        QCOMPARE(e.cells(), QStringLiteral("[01:59:51]あ | [00:00:00]い | ↓"));
        // One undo takes back only the last single step, the hundredths one.
        e.edits().undo();
        QCOMPARE(e.cells(), QStringLiteral("[01:59:50]あ | [00:00:00]い | ↓"));
    }

    void textViewLineShiftKeepsPositionsAndSelection() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]い\n[00:03:00]う[00:04:00]"));
        e.views->selectView(ViewMode::Text);
        // The selection {11, 10} starts at offset 11, on the second tag. A line shift keeps each
        // tag ten characters long, so the same offsets still select the shifted tag.
        e.window->textBox()->setSelection({11, 10});
        QCOMPARE(e.selected(), QStringLiteral("[00:02:00]"));
        e.scope(2);
        e.spin("VScroll2", true, 5);
        QCOMPARE(e.window->textBox()->text(),
                 QStringLiteral("[00:01:05]あ[00:02:05]い\n[00:03:00]う[00:04:00]"));
        QCOMPARE(e.selected(), QStringLiteral("[00:02:05]"));
        QCOMPARE(e.window->textBox()->selection(), (TextSelection{11, 10}));
        e.scope(3);
        e.spin("VScroll2", false);
        QCOMPARE(e.window->textBox()->text(),
                 QStringLiteral("[00:01:04]あ[00:02:04]い\n[00:02:99]う[00:03:99]"));
        // The caret moved by key: the selection is no tag, the dialog is disabled and a spin
        // changes nothing.
        QTest::keyClick(e.window->textBox(), Qt::Key_Right);
        QVERIFY(!e.control<QScrollBar>("VScroll2")->isEnabled());
        const QString before = e.window->textBox()->text();
        e.spin("VScroll2", false);
        QCOMPARE(e.window->textBox()->text(), before);
        // The shift counts as an edit of the text, taken in as the cells on leaving.
        e.views->selectView(ViewMode::Standard);
        QCOMPARE(e.cells(),
                 QStringLiteral("[00:01:04]あ | [00:02:04]い | ↓ | [00:02:99]う | [00:03:99]↓"));
        QVERIFY(e.edits().isModified());
    }

    void toggleKeepsThePressedStateInStep() {
        Editor e;
        // The menu entry and toolbar button share the dialog's shown state: triggering either one
        // updates the checked state of both.
        QAction* menu = e.window->action("mnuTagAdj");
        QAction* button = e.window->action("Toolbar1Button8");
        button->trigger();
        QVERIFY(e.tags->adjustDialogVisible());
        QVERIFY(menu->isChecked());
        QVERIFY(button->isChecked());
        const Qt::WindowFlags flags = e.dialog().windowFlags();
        QVERIFY(flags.testFlag(Qt::Tool));
        QCOMPARE(e.dialog().windowTitle(), QStringLiteral("タイムタグ調整"));
        menu->trigger();
        QVERIFY(!e.tags->adjustDialogVisible());
        QVERIFY(!button->isChecked());
        QVERIFY(!menu->isChecked());
        menu->trigger();
        QVERIFY(button->isChecked());
        // The close box destroys the dialog and releases the button; the next use makes a new one.
        QPointer<TagAdjustDialog> first = &e.dialog();
        // Closing is checked through a QPointer, since the close box deletes the dialog;
        // afterwards both actions are unchecked.
        first->close();
        QTRY_VERIFY(first.isNull());
        QVERIFY(!button->isChecked());
        QVERIFY(!menu->isChecked());
        // A tag-adjust request from the text box makes a new dialog and checks the button again.
        e.window->textBox()->adjustTagRequested();
        QVERIFY(e.tags->adjustDialogVisible());
        QVERIFY(button->isChecked());
    }
    // On a desktop the dialog shows beside the editor without taking the keyboard: the keys of
    // tag entry still reach the cells.
    void dialogLeavesTheKeyboardWithTheCells() {
        // The offscreen platform activates every window it shows, whatever the window asks.
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("activation is decided by a window manager");
        // Runs only on xcb, where a window manager decides activation. After the dialog shows, the
        // editor must still be active, and → must reach the cells and update the base row.
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]い"));
        QTRY_COMPARE(QApplication::activeWindow(), e.window);
        e.trigger("mnuTagAdj");
        QVERIFY(QTest::qWaitForWindowExposed(&e.dialog()));
        QTest::qWait(200);
        QCOMPARE(QApplication::activeWindow(), e.window);
        QTest::keyClick(e.window->windowHandle(), Qt::Key_Right);
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QCOMPARE(e.row(0), QStringLiteral("[00:02:00]"));
    }
};

QTEST_MAIN(TagToolsViewTest)
#include "tst_tagtoolsview.moc"
