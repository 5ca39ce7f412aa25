// The settings dialog on the whole editor: what OK stores and applies, what Cancel and Default
// leave alone, the spins' limits, and the values refused before they reach the settings file.

#include "common/testfiles.h"
#include "common/editorfixture.h"
#include "editor/cellcanvas.h"
#include "helpabout/helpcommands.h"
#include "editor/playback.h"
#include "settings/settingsfile.h"
#include "settings/timingstate.h"
#include "settingsui/settingscommands.h"
#include "settingsui/settingsdialog.h"
#include "settingsui/settingssamples.h"
#include "ui/colors.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

using namespace utamark;
using namespace utamark::test;

namespace {

using test::readAll;

// Finds a child by type and object name; a miss logs the name before returning null, so the lookup
// that failed can be told apart.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

void click(QWidget* dialog, const char* button) {
    child<QPushButton>(dialog, button)->click();
}

// A whole editor on EditorFixture, with an optional settings path and help pages taken from the
// source tree. The help opener records each page's contents in opened instead of showing it.
struct Editor : EditorFixture {
    QStringList opened; // pages the browser was asked to show
    HelpCommands* help = nullptr;

    explicit Editor(QString settingsPath = QString())
        : EditorFixture([this, &settingsPath](EditorContext::Options& o) {
              if (!settingsPath.isEmpty())
                  o.settingsPath = settingsPath;
              // The pages are read when asked for: `opened` exists by then.
              o.helpOpener = [this](const QUrl& url) {
                  opened.append(QString::fromUtf8(readAll(url.toLocalFile())));
                  return true;
              };
              o.helpFolder = QStringLiteral(UTAMARK_SOURCE_DIR "/help");
          }) {
        help = &context->help();
        // Three lines: two tagged cells, then two untagged lines; with line ends they make the 16
        // cells checked later.
        load(QStringLiteral("[00:01:00]あ[00:02:00]い\nかきくけこ\nさしすせそ\n"));
    }

    // Opens the dialog from the menu and runs `act` while it is showing; a dialog still open
    // afterwards is cancelled.
    void withDialog(const std::function<void(SettingsDialog*)>& act) {
        bool ran = false;
        // The zero-delay timer fires inside the modal loop that trigger starts, so the dialog is
        // the active modal widget when act runs.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            ran = true;
            act(d);
            // Rejecting lets trigger's modal loop return so the test can go on.
            if (d->isVisible())
                d->reject();
        });
        window->action("mnuSet")->trigger();
        // ran stays false when the timer found no settings dialog as the active modal widget.
        QVERIFY2(ran, "the settings dialog did not show");
    }
};

// Non-default values, each one checked against its control in controlsShowTheStoredValues.
Settings someSettings() {
    Settings s = DefaultSettings();
    s.LineSpacing = 20;
    s.LeftMargin = 12;
    s.EditFontSize = 20;
    s.TextFontSize = 18;
    s.NoTagColor = 0x00123456;
    s.MediaFolder = QStringLiteral("/media/");
    s.InputCorrection = -120;
    s.AutoLoad = 2;
    s.StartupSize = QStringLiteral("800x600");
    s.RewindSeconds = 3;
    s.ForwardSeconds = 9;
    s.WideSymbols = QStringLiteral("!?");
    return s;
}

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The timing state (beside utamark.ini, not in it) goes to the test folder of the user.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanupTestCase() { QFile::remove(TimingStatePath()); }

    // The choice is kept beside utamark.ini, whose 25 lines stay as they were; Default offers
    // none again, and the tag keys pass what is chosen at once.
    void tagSkipIsStoredOutsideTheSettingsFile() {
        // Starts with no timing file, so the list shows its first entry.
        QFile::remove(TimingStatePath());
        Editor e;
        const Settings stored = someSettings();
        // Writes the file and sets the values in force separately; after OK, the file bytes show
        // that OK left utamark.ini as written.
        QVERIFY(SaveSettingsFile(e.window->settingsPath(), stored));
        e.settings = stored;
        e.withDialog([](SettingsDialog* d) {
            auto* list = child<QComboBox>(d, "TagSkipList");
            // Three choices; index 2 reads back as SmallKanaPunctuation.
            QCOMPARE(list->count(), 3);
            QCOMPARE(list->currentIndex(), 0);
            list->setCurrentIndex(2);
            // Command3 is OK in every test here; Command4 is Cancel and Command5 is Default.
            click(d, "Command3");
        });
        QCOMPARE(e.playback->tagSkip(), TagSkip::SmallKanaPunctuation);
        QCOMPARE(LoadTagSkip(), TagSkip::SmallKanaPunctuation);
        QCOMPARE(readAll(e.window->settingsPath()), SettingsFileBytes(stored, stored.StartupSize));

        // With the chosen skip in force, Space takes the cursor to index 4, past the cells the
        // skip passes over.
        e.load(QStringLiteral("きゃ、う"));
        QTest::keyClick(e.window->windowHandle(), Qt::Key_Space);
        QCOMPARE(e.doc.state.CursorIndex, 4);

        e.withDialog([](SettingsDialog* d) {
            QCOMPARE(child<QComboBox>(d, "TagSkipList")->currentIndex(), 2);
            // Default sets the list back to index 0, but Cancel follows, so the skip in force is
            // kept.
            click(d, "Command5");
            QCOMPARE(child<QComboBox>(d, "TagSkipList")->currentIndex(), 0);
            click(d, "Command4");
        });
        QCOMPARE(e.playback->tagSkip(), TagSkip::SmallKanaPunctuation);
        QFile::remove(TimingStatePath());
    }

    void okWithoutChangesStoresTheSameValuesAndKeepsTheCell() {
        Editor e;
        const Settings stored = someSettings();
        QVERIFY(SaveSettingsFile(e.window->settingsPath(), stored));
        e.settings = stored;
        // Puts the stored values in force before the cursor is placed, so OK with the same values
        // can be checked not to move it.
        e.window->applySettings();
        e.views->goToCellAndPlace(7);
        e.withDialog([](SettingsDialog* d) {
            QVERIFY(d->isModal());
            QCOMPARE(d->objectName(), QStringLiteral("Form3"));
            QCOMPARE(d->windowTitle(), QStringLiteral("設定"));
            QCOMPARE(child<QTabWidget>(d, "TabStrip1")->currentIndex(), 0);
            click(d, "Command3");
        });
        QCOMPARE(e.settings, stored);
        QCOMPARE(readAll(e.window->settingsPath()), SettingsFileBytes(stored, stored.StartupSize));
        // OK with unchanged values keeps the cursor on cell 7.
        QCOMPARE(e.doc.state.CursorIndex, 7);
    }

    void controlsShowTheStoredValues() {
        Editor e;
        e.settings = someSettings();
        e.withDialog([](SettingsDialog* d) {
            QCOMPARE(child<QLineEdit>(d, "Text1")->text(), QStringLiteral("20"));
            // The scroll bars run against their numbers: spacing 20 shows as bar value 30, and the
            // correction -120 shows as 620 on VScroll5.
            QCOMPARE(child<QScrollBar>(d, "VScroll1")->value(), 30);
            QCOMPARE(child<QLineEdit>(d, "Text2")->text(), QStringLiteral("12"));
            QCOMPARE(child<QLineEdit>(d, "Text3")->text(), QStringLiteral("20"));
            QCOMPARE(child<QLineEdit>(d, "Text4")->text(), QStringLiteral("18"));
            QCOMPARE(child<QLineEdit>(d, "Text9")->text(), QStringLiteral("-120"));
            QCOMPARE(child<QScrollBar>(d, "VScroll5")->value(), 620);
            QCOMPARE(child<QLineEdit>(d, "Text5")->text(), QStringLiteral("/media/"));
            // AutoLoad 2 selects the third entry.
            QCOMPARE(child<QComboBox>(d, "Combo3")->currentIndex(), 2);
            QCOMPARE(child<QComboBox>(d, "Combo4")->currentText(), QStringLiteral("800x600"));
            QCOMPARE(child<QComboBox>(d, "Combo5")->currentText(), QStringLiteral("3"));
            QCOMPARE(child<QComboBox>(d, "Combo6")->currentText(), QStringLiteral("9"));
            QCOMPARE(child<QLineEdit>(d, "Text7")->text(), QStringLiteral("!?"));
            // someSettings sets no cell font, so the default one is shown.
            QCOMPARE(child<QComboBox>(d, "Combo1")->currentText(), QStringLiteral("ＭＳ ゴシック"));
        });
    }

    void defaultThenCancelChangesNothingDefaultThenOkStoresTheDefaults() {
        Editor e;
        const Settings stored = someSettings();
        QVERIFY(SaveSettingsFile(e.window->settingsPath(), stored));
        e.settings = stored;
        e.withDialog([](SettingsDialog* d) {
            // Default only fills the controls; nothing is stored or written unless OK follows.
            click(d, "Command5");
            QCOMPARE(child<QLineEdit>(d, "Text1")->text(), QStringLiteral("10"));
            QCOMPARE(child<QComboBox>(d, "Combo4")->currentText(), QStringLiteral("640x480"));
            click(d, "Command4");
        });
        QCOMPARE(e.settings, stored);
        QCOMPARE(readAll(e.window->settingsPath()), SettingsFileBytes(stored, stored.StartupSize));

        e.withDialog([](SettingsDialog* d) {
            click(d, "Command5");
            click(d, "Command3");
        });
        // back starts from the stored values, so the comparison passes only if reading the file
        // overwrote every field that differs from the defaults.
        QCOMPARE(e.settings, DefaultSettings());
        Settings back = stored;
        QCOMPARE(ReadSettingsFile(e.window->settingsPath(), back), SettingsRead::Read);
        QCOMPARE(back, DefaultSettings());
    }

    // The up arrow of a spin lowers the scroll bar's value and raises the number shown.
    void spinsStepWithinTheirLimits_data() {
        QTest::addColumn<QString>("spin");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("shown");
        // Each row gives the bar, its box, the starting number, the direction and the number shown
        // after one step; at a limit the step changes nothing.
        QTest::newRow("spacing up") << "VScroll1"
                                    << "Text1" << 10 << true << "11";
        QTest::newRow("spacing at 50") << "VScroll1"
                                       << "Text1" << 50 << true << "50";
        QTest::newRow("spacing at 0") << "VScroll1"
                                      << "Text1" << 0 << false << "0";
        QTest::newRow("margin at 50") << "VScroll2"
                                      << "Text2" << 50 << true << "50";
        QTest::newRow("cell font at 32") << "VScroll3"
                                         << "Text3" << 32 << true << "32";
        QTest::newRow("cell font at 10") << "VScroll3"
                                         << "Text3" << 10 << false << "10";
        QTest::newRow("text font down") << "VScroll4"
                                        << "Text4" << 14 << false << "13";
        // The correction moves in steps of 10.
        QTest::newRow("correction up") << "VScroll5"
                                       << "Text9" << 0 << true << "10";
        QTest::newRow("correction at 500") << "VScroll5"
                                           << "Text9" << 500 << true << "500";
        QTest::newRow("correction at -500") << "VScroll5"
                                            << "Text9" << -500 << false << "-500";
    }
    void spinsStepWithinTheirLimits() {
        QFETCH(QString, spin);
        QFETCH(QString, box);
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(QString, shown);
        Editor e;
        Settings s = DefaultSettings();
        // Only the field of this row's box gets the start value; the others keep their defaults.
        if (box == "Text1")
            s.LineSpacing = std::int16_t(start);
        if (box == "Text2")
            s.LeftMargin = std::int16_t(start);
        if (box == "Text3")
            s.EditFontSize = std::int16_t(start);
        if (box == "Text4")
            s.TextFontSize = std::int16_t(start);
        if (box == "Text9")
            s.InputCorrection = std::int16_t(start);
        e.settings = s;
        e.withDialog([&](SettingsDialog* d) {
            auto* bar = d->findChild<QScrollBar*>(spin);
            // SingleStepSub lowers the bar's value, which raises the number shown, because the
            // bars run against their numbers.
            bar->triggerAction(up ? QAbstractSlider::SliderSingleStepSub
                                  : QAbstractSlider::SliderSingleStepAdd);
            QCOMPARE(d->findChild<QLineEdit*>(box)->text(), shown);
        });
    }

    void okLaysTheCellsOutAgainWithTheNewSpacingAndMargin() {
        Editor e;
        e.views->goToCellAndPlace(9);
        const int rowPitch = e.doc.RowPitch();
        const int left = e.doc.obj[1].Left;
        e.withDialog([](SettingsDialog* d) {
            // Five steps up take the default spacing from 10 to 15; one margin step raises the
            // margin by 1.
            for (int i = 0; i < 5; ++i)
                child<QScrollBar>(d, "VScroll1")
                    ->triggerAction(QAbstractSlider::SliderSingleStepSub);
            child<QScrollBar>(d, "VScroll2")->triggerAction(QAbstractSlider::SliderSingleStepSub);
            click(d, "Command3");
        });
        QCOMPARE(e.settings.LineSpacing, 15);
        QCOMPARE(e.doc.layout().LineSpacing, 15);
        // The row pitch grows by the 5 added to the spacing, and the second cell's left edge moves
        // by the 1 added to the margin.
        QCOMPARE(e.doc.RowPitch(), rowPitch + 5);
        QCOMPARE(e.doc.obj[1].Left, left + 1);
        QCOMPARE(e.doc.state.CursorIndex, 9);
        // The cells are the same, and the cursor stays on cell 9; ↓ marks a line end.
        QCOMPARE(e.cells(),
                 QStringLiteral("[00:01:00]あ | [00:02:00]い | ↓ | か | き | く | け | こ | ↓ | "
                                "さ | し | す | せ | そ | ↓ | ↓"));
    }

    // The reader widens the symbols of the list: OK with another list reads the cells again, so
    // that they, the tag check and its marking agree with what a file would read as.
    void okReadsTheCellsAgainWhenTheSymbolsToWidenChange() {
        Editor e;
        // While ! is in the list of symbols to widen, "Yeah!" is read as "Yeah" plus a full-width
        // ！ cell.
        e.load(QStringLiteral("[00:01:00]Yeah![00:02:00]あ[00:01:50]い"));
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]Yeah | ！ | [00:02:00]あ | [00:01:50]い | ↓"));
        e.views->goToCellAndPlace(3);
        e.withDialog([](SettingsDialog* d) {
            auto* symbols = child<QLineEdit>(d, "Text7");
            // With ! taken out of the list, OK reads the text again, and ! stays inside the Yeah
            // cell.
            symbols->setText(symbols->text().remove(u'!'));
            click(d, "Command3");
        });
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]Yeah! | [00:02:00]あ | [00:01:50]い | ↓"));
        // Index 3 is kept as a number, though it now names the line end; reading the cells again
        // leaves the document unmodified.
        QCOMPARE(e.doc.state.CursorIndex, 3);
        QVERIFY(!e.context->edits.isModified());
        e.window->action("mnuTagChk")->trigger();
        QCOMPARE(e.prompts.boxes.last().text,
                 QStringLiteral("1 行目、ブロック 3のタイムタグが直前のタグよりも値が小さいです。"));
        QCOMPARE(e.doc.obj[e.doc.state.CursorIndex].Caption, QStringLiteral("い"));
        QCOMPARE(e.doc.obj[e.doc.state.CursorIndex].Mark, CellMark::ErrorTag);
    }

    // The cells cut again are one undo step: undo gives back the cells and readings as they
    // were, with the step before the OK still in the history; redo cuts them again.
    void okThatCutsTheCellsAgainIsOneUndoStep() {
        Editor e;
        // The @Ruby1 line gives 夜空 a reading; the reading's first cell is 3 before the cells are
        // cut again and 2 after, because the ！ cell is gone.
        e.load(QStringLiteral("[00:01:00]Yeah![00:02:00]夜空\nい\n\n@Ruby1=夜空,よ[00:00:50]ぞら"));
        const QString loaded = e.cells();
        QCOMPARE(loaded, QStringLiteral("[00:01:00]Yeah | ！ | [00:02:00]夜 | 空 | ↓ | い | ↓"));
        // Tagging cell 6 (い) makes one undo step before the dialog opens.
        e.context->edits.setTag(6, QStringLiteral("[00:03:00]"), CellMark::Tag);
        const QString tagged = e.cells();
        e.withDialog([](SettingsDialog* d) {
            auto* symbols = child<QLineEdit>(d, "Text7");
            symbols->setText(symbols->text().remove(u'!'));
            click(d, "Command3");
        });
        const QString cut = QStringLiteral("[00:01:00]Yeah! | [00:02:00]夜 | 空 | ↓ | [00:03:00]い | ↓");
        QCOMPARE(e.cells(), cut);
        QCOMPARE(e.doc.rubies.size(), std::size_t(1));
        QCOMPARE(e.doc.rubies[0].firstCell, 2);
        QCOMPARE(e.doc.rubies[0].morae[1].tag, QStringLiteral("[00:02:50]"));

        // The first undo takes back only the new cut, so the tag and the old first cell of the
        // reading return.
        e.window->action("mnuEditUndo")->trigger();
        QCOMPARE(e.cells(), tagged);
        QCOMPARE(e.doc.rubies[0].firstCell, 3);
        QCOMPARE(e.doc.rubies[0].morae[1].tag, QStringLiteral("[00:02:50]"));
        e.window->action("mnuEditUndo")->trigger();
        QCOMPARE(e.cells(), loaded);
        // Loading is not an undo step, so after two undos nothing is left to undo.
        QVERIFY(!e.context->edits.canUndo());
        e.window->action("mnuEditRedo")->trigger();
        e.window->action("mnuEditRedo")->trigger();
        QCOMPARE(e.cells(), cut);
        QCOMPARE(e.doc.rubies[0].firstCell, 2);
        // After both redos the document counts as modified.
        QVERIFY(e.context->edits.isModified());
    }

    // The cell font's size and the input correction take typed digits as well as their spins.
    void sizeAndCorrectionTakeTypedNumbers() {
        Editor e;
        e.withDialog([](SettingsDialog* d) {
            auto* size = child<QLineEdit>(d, "Text3");
            // Deletes the two default digits from the end, then types 20.
            QTest::keyClick(size, Qt::Key_End);
            QTest::keyClick(size, Qt::Key_Backspace);
            QTest::keyClick(size, Qt::Key_Backspace);
            QTest::keyClicks(size, QStringLiteral("20"));
            QCOMPARE(size->text(), QStringLiteral("20"));
            // The bar follows the typed number: 20 shows as bar value 22.
            QCOMPARE(child<QScrollBar>(d, "VScroll3")->value(), 22);
            auto* correction = child<QLineEdit>(d, "Text9");
            correction->selectAll();
            // The box drops the x, leaving -30.
            QTest::keyClicks(correction, QStringLiteral("-3x0"));
            QCOMPARE(correction->text(), QStringLiteral("-30"));
            // Out of range: the spin keeps its value and the box shows it again when left.
            size->selectAll();
            QTest::keyClicks(size, QStringLiteral("99"));
            // Emitting editingFinished stands for leaving the box; 99 is out of range, so the box
            // shows the last valid value, 20, again.
            emit size->editingFinished();
            QCOMPARE(size->text(), QStringLiteral("20"));
            click(d, "Command3");
        });
        QCOMPARE(e.settings.EditFontSize, 20);
        QCOMPARE(e.settings.InputCorrection, -30);
    }

    void inTheTextViewOkChangesTheFontAndLeavesTheCells() {
        Editor e;
        e.views->selectView(ViewMode::Text);
        const auto before = e.cells();
        // Cell 12's top in the standard view, compared after switching back to it.
        const int top = e.doc.obj[12].Top;
        e.withDialog([](SettingsDialog* d) {
            // Text font from the default 14 up to 15, spacing from 10 up to 11.
            child<QScrollBar>(d, "VScroll4")->triggerAction(QAbstractSlider::SliderSingleStepSub);
            child<QScrollBar>(d, "VScroll1")->triggerAction(QAbstractSlider::SliderSingleStepSub);
            click(d, "Command3");
        });
        QCOMPARE(e.window->textBox()->font().pointSize(), 15);
        QCOMPARE(e.cells(), before);
        QCOMPARE(e.views->activeView(), ViewMode::Text);
        e.views->selectView(ViewMode::Standard);
        // Cell 12 is on the third line, so two rows, each 1 taller, move it down by 2.
        QCOMPARE(e.doc.obj[12].Top, top + 2);
    }

    void typedTextFontSizeMustBeAWholeNumberInRange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("in range") << "20" << 20;
        // Out of range or not a whole number: the stored size stays the default 14.
        QTest::newRow("too large") << "40" << 14;
        QTest::newRow("too small") << "9" << 14;
        QTest::newRow("not a number") << "1x" << 14;
        QTest::newRow("fraction") << "12.5" << 14;
    }
    void typedTextFontSizeMustBeAWholeNumberInRange() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        Editor e;
        e.withDialog([&](SettingsDialog* d) {
            child<QLineEdit>(d, "Text4")->setText(typed);
            click(d, "Command3");
        });
        QCOMPARE(int(e.settings.TextFontSize), stored);
    }

    // Values that would break the file or the reader are refused with a box; the dialog stays
    // open and nothing is stored.
    void refusedValuesKeepTheDialogOpen_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The message lists each offending character once, in the order typed: "1:a1]" gives 1:].
        QTest::newRow("bracket") << "Text7"
                                 << "!["
                                 << "全角にする記号に「[」は使えません。\n"
                                    "「[」「]」「:」と数字はタイムタグに使われる文字です。";
        QTest::newRow("digits and colon")
            << "Text7"
            << "1:a1]"
            << "全角にする記号に「1:]」は使えません。\n"
               "「[」「]」「:」と数字はタイムタグに使われる文字です。";
        QTest::newRow("size with comma") << "Combo4"
                                         << "800,600"
                                         << "起動時サイズに「,」は使えません。";
        QTest::newRow("folder quote comma")
            << "Text5"
            << "/a\",b/"
            << "「\",」を含むフォルダは設定ファイルに保存できません。";
    }
    void refusedValuesKeepTheDialogOpen() {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Editor e;
        // The file as the fixture left it, to show the refused OK writes nothing.
        const QByteArray file = readAll(e.window->settingsPath());
        e.withDialog([&](SettingsDialog* d) {
            // Line edits take the value with setText and editable combos with setEditText, so a
            // line edit is tried first.
            if (auto* box = d->findChild<QLineEdit*>(control))
                box->setText(value);
            else
                d->findChild<QComboBox*>(control)->setEditText(value);
            click(d, "Command3");
            QVERIFY(d->isVisible());
            // The tab with the refused control is made current; every control in these rows sits
            // on tab index 3.
            QCOMPARE(child<QTabWidget>(d, "TabStrip1")->currentIndex(), 3);
        });
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].text, message);
        QCOMPARE(e.prompts.boxes[0].title, QStringLiteral("設定"));
        QCOMPARE(e.settings, DefaultSettings());
        QCOMPARE(readAll(e.window->settingsPath()), file);
    }

    void folderWithACommaIsStoredAndReadBack() {
        Editor e;
        // The picker returns this folder; a comma alone is accepted, unlike the quote-and-comma
        // pair refused above, and a separator is added.
        e.prompts.fileNames.push_back(QStringLiteral("/music/a,b"));
        e.withDialog([](SettingsDialog* d) {
            child<QPushButton>(d, "Command1")->click();
            click(d, "Command3");
        });
        QCOMPARE(e.settings.MediaFolder, QStringLiteral("/music/a,b/"));
        Settings back = DefaultSettings();
        QCOMPARE(ReadSettingsFile(e.window->settingsPath(), back), SettingsRead::Read);
        QCOMPARE(back, e.settings);
    }

    void unwritableSettingsFileWarnsAndStillApplies() {
        // A path under /proc, where the folder cannot be created, so writing the file fails.
        Editor e(QStringLiteral("/proc/utamark-no-such-folder/utamark.ini"));
        e.prompts.boxes.clear();
        e.withDialog([](SettingsDialog* d) {
            child<QScrollBar>(d, "VScroll1")->triggerAction(QAbstractSlider::SliderSingleStepSub);
            click(d, "Command3");
        });
        // One warning box naming the path, and the new spacing of 11 is still in force and laid
        // out.
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].icon, PromptIcon::Warning);
        QVERIFY2(e.prompts.boxes[0].text.contains(
                     QStringLiteral("/proc/utamark-no-such-folder/utamark.ini")),
                 qPrintable(e.prompts.boxes[0].text));
        QCOMPARE(e.settings.LineSpacing, 11);
        QCOMPARE(e.doc.layout().LineSpacing, 11);
    }

    // Rows give the folder in force, the picker's answer, the box text afterwards and the folder
    // the picker opens at. An empty answer is a cancel, and an empty start opens at /.
    void folderPickingAddsTheSeparatorAndCancelKeepsTheBox_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("openedAt");
        QTest::newRow("folder") << "/old/"
                                << "/home/u/Music"
                                << "/home/u/Music/"
                                << "/old/";
        QTest::newRow("root") << "/old/"
                              << "/"
                              << "/"
                              << "/old/";
        QTest::newRow("cancel") << "/old/"
                                << ""
                                << "/old/"
                                << "/old/";
        QTest::newRow("empty start") << ""
                                     << "/x"
                                     << "/x/"
                                     << "/";
    }
    void folderPickingAddsTheSeparatorAndCancelKeepsTheBox() {
        QFETCH(QString, start);
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        QFETCH(QString, openedAt);
        Editor e;
        e.settings.LyricsFolder = start;
        e.prompts.fileNames.push_back(chosen);
        e.withDialog([&](SettingsDialog* d) {
            // Command2 picks the lyrics folder into Text6; Command1 picks the media folder.
            child<QPushButton>(d, "Command2")->click();
            QCOMPARE(child<QLineEdit>(d, "Text6")->text(), shown);
        });
        QCOMPARE(e.prompts.folderStarts, QStringList{openedAt});
        QCOMPARE(e.prompts.folderTitles, QStringList{QStringLiteral("フォルダを選択してください")});
    }

    void storedFontThatIsNotInstalledIsKept() {
        Editor e;
        e.settings.EditFontName = QStringLiteral("Utamark Missing Font");
        e.withDialog([](SettingsDialog* d) {
            auto* list = child<QComboBox>(d, "Combo1");
            QCOMPARE(list->currentText(), QStringLiteral("Utamark Missing Font"));
            // A font that is not installed stays selected by name, and the label shows the font
            // actually used for display.
            QVERIFY(child<QLabel>(d, "FontUsed1")->text().startsWith(QStringLiteral("（表示：")));
            // Every installed font is offered, the one sorting last included.
            QStringList families = QFontDatabase::families();
            families.sort();
            // Finding the family that sorts last shows the list was filled to its end.
            QVERIFY(list->findText(families.last()) >= 0);
            click(d, "Command3");
        });
        QCOMPARE(e.settings.EditFontName, QStringLiteral("Utamark Missing Font"));
    }

    void colourPickingRedrawsTheSamples() {
        Editor e;
        e.load(QStringLiteral("あ[00:01:00]い"));
        // Answers for the colour picker, in order; the third click gets none and counts as a
        // cancel.
        e.prompts.colors.push_back(QColor(0x12, 0x34, 0x56));
        e.prompts.colors.push_back(QColor(0xAB, 0xCD, 0xEF));
        e.withDialog([&](SettingsDialog* d) {
            // Col8 sets the active line colour and Col0 the colour of cells without a tag.
            // Settings hold colours as BGR, so 12 34 56 is stored as 0x00563412.
            QTest::mouseClick(child<QWidget>(d, "Col8"), Qt::LeftButton);
            QTest::mouseClick(child<QWidget>(d, "Col0"), Qt::LeftButton);
            // Cancelling leaves the colour as it was.
            QTest::mouseClick(child<QWidget>(d, "Col4"), Qt::LeftButton);
            // The samples are redrawn before OK: some sample cells take each new colour, and
            // others keep their own.
            QVERIFY(child<QLabel>(d, "PrevObj0")->styleSheet().contains("#123456"));
            QVERIFY(!child<QLabel>(d, "PrevObj12")->styleSheet().contains("#123456"));
            QVERIFY(child<QLabel>(d, "PreObj17")->styleSheet().contains("#abcdef"));
            QVERIFY(!child<QLabel>(d, "PreObj18")->styleSheet().contains("#abcdef"));
            click(d, "Command3");
        });
        QCOMPARE(e.prompts.colorStarts.size(), 3);
        // The first picker opens at the colour in force, converted from BGR.
        QCOMPARE(e.prompts.colorStarts[0], BgrToColor(DefaultSettings().ActiveLineColor));
        QCOMPARE(e.settings.ActiveLineColor, 0x00563412);
        QCOMPARE(e.settings.NoTagColor, 0x00EFCDAB);
        QCOMPARE(e.settings.CursorColor, DefaultSettings().CursorColor);
        // The cell without a tag shows the new colour, the tagged one keeps its own.
        QCOMPARE(e.window->canvas()->cellBackColor(1), BgrToColor(0x00EFCDAB));
        QCOMPARE(e.window->canvas()->cellBackColor(2), BgrToColor(e.settings.TagColor));
    }

    void cellSampleIsPlacedAsTheStandardView() {
        Editor e;
        e.withDialog([](SettingsDialog* d) {
            auto* c0 = child<QLabel>(d, "PreObj0");
            auto* c1 = child<QLabel>(d, "PreObj1");
            auto* c12 = child<QLabel>(d, "PreObj12");
            auto* c24 = child<QLabel>(d, "PreObj24");
            // The cell sample follows the standard view: a 5-pixel left edge, neighbours
            // overlapping by 2, and 12 cells per row with 10 pixels between rows.
            QCOMPARE(c0->x(), 5);
            QCOMPARE(c1->x(), c0->x() + c0->width() - 2);
            QCOMPARE(c12->x(), 5);
            QCOMPARE(c12->y(), c0->height() + 10);
            QCOMPARE(c24->y(), c12->y() + c12->height() + 10);
            // Shape1 covers cell 0 exactly.
            QCOMPARE(child<QWidget>(d, "Shape1")->geometry(), c0->geometry());
            // The preview sample never shows line ends; its first line is sung to 61.234 %.
            QVERIFY(child<QLabel>(d, "PrevObj11")->isHidden());
            QVERIFY(!child<QLabel>(d, "PrevObj10")->isHidden());
            auto* prev10 = child<QLabel>(d, "PrevObj10");
            // The line label's width is 61.234 % of the span from x 5 to the right edge of cell
            // 10, truncated by int.
            QCOMPARE(child<QWidget>(d, "LineLabel")->width(),
                     int((prev10->geometry().right() + 1 - 5) * 0.61234));
        });
    }

    void helpOpensThePageOfTheSelectedTab() {
        Editor e;
        e.withDialog([](SettingsDialog* d) {
            child<QTabWidget>(d, "TabStrip1")->setCurrentIndex(2);
            // Command6 is Help; with tab index 2 selected it opens the page whose frame loads
            // set03.htm.
            click(d, "Command6");
        });
        QCOMPARE(e.opened.size(), 1);
        QVERIFY2(e.opened[0].contains(QStringLiteral("set03.htm\" name=\"main\"")),
                 qPrintable(e.opened[0]));
    }

    void toolbarButtonOpensTheDialog() {
        Editor e;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget())) {
                shown = true;
                d->reject();
            }
        });
        // The toolbar button opens the same dialog as mnuSet; the timer rejects it so that trigger
        // returns.
        e.window->action("Toolbar1Button12")->trigger();
        QVERIFY(shown);
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "tst_settingsdialog.moc"
