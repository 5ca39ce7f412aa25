/*
 * Tests TagKeys, which turns key codes into tag edits and cursor moves on a LyricsDocument through
 * a DocumentEditor, and which asks the player for the current time and for seeks through
 * callbacks. The Keys fixture connects those callbacks to a settable position and to a list that
 * records every seek. Each test then sets a position, presses keys with HandleTagKey, and reads
 * back cell tags, marks, the cursor, the current line and the seeks. Further tests cover
 * IsPassedCell and the skip levels that let Space and Enter pass unsung cells, as well as the
 * mapping from Qt key codes.
 */
#include "lyrics/tagkeys.h"
#include "lyrics/reader.h"
#include "lyrics/timetag.h"
#include "settings/corevalues.h"

#include <QTest>

using namespace utamark;

namespace {

// A document, the position the read-out shows and a record of what the keys asked of the player.
struct Keys {
    // Members are initialised in declaration order, and each one needs the ones before it: doc
    // uses metrics and the layout from settings, edits wraps doc, and keys wraps edits. Reordering
    // them would hand over an object that is not yet built.
    Settings settings = DefaultSettings();
    FixedCellMetrics metrics;
    LyricsDocument doc{metrics, CellLayoutFrom(settings)};
    DocumentEditor edits{doc};
    TagKeys keys{edits};
    // Returned by currentTimeMsec, so a test sets the player time simply by assigning it.
    std::int64_t position = 0; // ms
    QStringList seeks; // tags, or "0" for a seek to the start

    explicit Keys(const QString& text) {
        LoadLyricsText(doc, text);
        // The lambdas capture this, so they read and record through this very object; a copy of a
        // Keys would still point at the original.
        keys.currentTimeMsec = [this] { return position; };
        keys.seekToTag = [this](const QString& tag) { seeks << tag; };
        // seekTo takes seconds, and QString::number(0.0) gives "0", which is how tests recognise a
        // seek to the start.
        keys.seekTo = [this](double s) { seeks << QString::number(s); };
    }
    void at(int cell) { doc.GoToCell(cell); }
    const Cell& cell(int i) const { return doc.obj[i]; }
};

} // namespace

class TagKeysTest : public QObject {
    Q_OBJECT
private slots:
    // The tag is the time the read-out shows (to the hundredth, rounded down) plus the
    // correction, clamped to what a tag can hold.
    void spaceStoresTheShownTimeWithTheCorrection_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("correction");
        QTest::addColumn<QString>("tag");
        // The shown time is truncated to hundredths before the correction is added: 12345 becomes
        // 12340, minus 200 is 12140, which gives [00:12:14]. In the second row 83459 becomes
        // 83450, minus 7 is 83443, which gives [01:23:44]; applying the correction first would
        // give 45.
        QTest::newRow("earlier by 200 ms") << qint64(12345) << -200 << "[00:12:14]";
        QTest::newRow("the shown hundredth, then the correction") << qint64(83459) << -7 << "[01:23:44]";
        QTest::newRow("clamped at zero") << qint64(100) << -500 << "[00:00:00]";
        // 5999900 + 500 is past the largest tag, so the tag is clamped. The last row starts past
        // the largest tag already.
        QTest::newRow("clamped at the largest tag") << qint64(5999900) << 500 << "[99:59:99]";
        QTest::newRow("past the largest tag") << qint64(6000000) << 300 << "[99:59:99]";
    }
    void spaceStoresTheShownTimeWithTheCorrection() {
        QFETCH(qint64, position);
        QFETCH(int, correction);
        QFETCH(QString, tag);
        Keys k(QStringLiteral("あい"));
        k.keys.inputCorrection = correction;
        k.position = position;
        // A freshly loaded document has the cursor on cell 1, so Space tags cell 1 with the NewTag
        // mark, moves to cell 2 and never seeks.
        k.keys.HandleTagKey(vk::Space);
        QCOMPARE(k.cell(1).ToolTipText, tag);
        QCOMPARE(k.cell(1).Mark, CellMark::NewTag);
        QCOMPARE(k.doc.state.CursorIndex, 2);
        QVERIFY(k.seeks.isEmpty());
        QVERIFY(k.doc.state.Modified);
    }

    void spaceOnALineEndMovesToTheNextLine() {
        // Cells are あ 1, line end 2, い 3, line end 4. A line end takes a tag like any other cell.
        Keys k(QStringLiteral("あ\nい"));
        k.at(2);
        k.position = 1000;
        k.keys.HandleTagKey(vk::Space);
        QCOMPARE(k.cell(2).ToolTipText, QStringLiteral("[00:01:00]"));
        QCOMPARE(k.doc.state.CursorIndex, 3);
        QCOMPARE(k.doc.state.CurrentLine, 2);
    }

    void spaceOnTheLastCellStays() {
        Keys k(QStringLiteral("あ\nい"));
        // On the last cell the tag is written (position 0 gives [00:00:00]) but the cursor has
        // nowhere to go.
        k.at(4);
        k.keys.HandleTagKey(vk::Space);
        QCOMPARE(k.cell(4).ToolTipText, QStringLiteral("[00:00:00]"));
        QCOMPARE(k.doc.state.CursorIndex, 4);
        QCOMPARE(k.doc.state.CurrentLine, 2);
    }

    void spaceOnAnArrowInsideALineStaysInTheLine() {
        Keys k(QStringLiteral("あ↓い\nう"));
        k.at(2);
        k.keys.HandleTagKey(vk::Space);
        QCOMPARE(k.doc.state.CursorIndex, 3);
        QCOMPARE(k.doc.state.CurrentLine, 1);
    }

    void enterTagsAndJumpsToTheNextLine() {
        // Cells are あ 1, い 2, う 3, line end 4, え 5. Enter tags only the current cell, moves to the
        // first cell of the next line, and seeks to that cell's existing tag.
        Keys k(QStringLiteral("あいう\n[00:09:00]え"));
        k.at(1);
        k.position = 2000;
        k.keys.HandleTagKey(vk::Return);
        QCOMPARE(k.cell(1).ToolTipText, QStringLiteral("[00:02:00]"));
        QCOMPARE(k.cell(2).ToolTipText, QString()); // the rest of the line is left alone
        QCOMPARE(k.doc.state.CursorIndex, 5);
        QCOMPARE(k.doc.state.CurrentLine, 2);
        QCOMPARE(k.seeks, QStringList{"[00:09:00]"});
        // On the last line there is no next line: it seeks to the tag just entered.
        k.keys.HandleTagKey(vk::Return);
        QCOMPARE(k.doc.state.CursorIndex, 5);
        QCOMPARE(k.seeks.last(), QStringLiteral("[00:02:00]"));
    }

    void backspaceClearsAndStepsBack() {
        // Back clears the current tag, steps back one cell and seeks to that cell's tag. On cell 1
        // there is no cell before it, so the cursor stays and the player seeks to the start.
        Keys k(QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]う[00:04:00]え[00:05:00]お"));
        k.at(5);
        k.keys.HandleTagKey(vk::Back);
        QCOMPARE(k.cell(5).ToolTipText, QString());
        QCOMPARE(k.cell(5).Mark, CellMark::NoTag);
        QCOMPARE(k.doc.state.CursorIndex, 4);
        QCOMPARE(k.seeks, QStringList{"[00:04:00]"});
        QVERIFY(k.doc.state.Modified);
        k.at(1);
        k.keys.HandleTagKey(vk::Back);
        QCOMPARE(k.cell(1).ToolTipText, QString());
        QCOMPARE(k.doc.state.CursorIndex, 1);
        QCOMPARE(k.seeks.last(), QStringLiteral("0"));
    }

    void backspaceOntoALineEndStepsBackALine() {
        Keys k(QStringLiteral("あ\nい"));
        k.at(3);
        k.keys.HandleTagKey(vk::Back);
        QCOMPARE(k.doc.state.CursorIndex, 2);
        QCOMPARE(k.doc.state.CurrentLine, 1);
    }

    void deleteClearsWithoutMovingOrSeeking() {
        // Unlike Back, Delete neither moves the cursor nor seeks, but the document still becomes
        // modified.
        Keys k(QStringLiteral("[00:01:00]あ[00:02:00]い"));
        k.at(2);
        k.keys.HandleTagKey(vk::Delete);
        QCOMPARE(k.cell(2).ToolTipText, QString());
        QCOMPARE(k.doc.state.CursorIndex, 2);
        QVERIFY(k.seeks.isEmpty());
        QVERIFY(k.doc.state.Modified);
    }

    // Cells あ い ↓ う ↓ え お ↓ are 1–8; lines start at 1, 4 and 6.
    void movesThroughTheCells_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("line");
        QTest::newRow("up from 7") << 7 << vk::Up << 4 << 2;
        QTest::newRow("up from 6") << 6 << vk::Up << 4 << 2;
        QTest::newRow("up from 5") << 5 << vk::Up << 1 << 1;
        QTest::newRow("up on line 1") << 2 << vk::Up << 2 << 1;
        QTest::newRow("down from 2") << 2 << vk::Down << 4 << 2;
        QTest::newRow("down on the last line") << 7 << vk::Down << 7 << 3;
        QTest::newRow("right over a line end") << 3 << vk::Right << 4 << 2;
        QTest::newRow("right on the last cell") << 8 << vk::Right << 8 << 3;
        QTest::newRow("left onto a line end") << 4 << vk::Left << 3 << 1;
        QTest::newRow("left on cell 1") << 1 << vk::Left << 1 << 1;
        QTest::newRow("other keys") << 5 << 65 << 5 << 2;
    }
    void movesThroughTheCells() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, cell);
        QFETCH(int, line);
        Keys k(QStringLiteral("あい\nう\nえお"));
        k.at(from);
        k.keys.HandleTagKey(key);
        QCOMPARE(k.doc.state.CursorIndex, cell);
        QCOMPARE(k.doc.state.CurrentLine, line);
        QVERIFY(!k.doc.state.Modified);
    }

    void movesSeekToTheTagReached() {
        // Cells are あ 1, い 2, line end 3, う 4. Right reaches い and seeks to [00:01:00], Down
        // reaches う and seeks to [00:02:00], and Up returns to あ.
        Keys k(QStringLiteral("あ[00:01:00]い\n[00:02:00]う"));
        k.at(1);
        k.keys.HandleTagKey(vk::Right);
        k.keys.HandleTagKey(vk::Down);
        k.keys.HandleTagKey(vk::Up);
        QCOMPARE(k.seeks, (QStringList{"[00:01:00]", "[00:02:00]"})); // あ has no tag: no seek
    }

    void passedCells_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("skip");
        QTest::addColumn<bool>("passed");
        // Skip 0 passes nothing and 1 passes small kana. Only 2 also passes punctuation, brackets,
        // spaces and a run of half-width marks. A long vowel mark, a half-width word that merely
        // ends in a mark, and a line end are never passed.
        QTest::newRow("small ya, none") << "ゃ" << 0 << false;
        QTest::newRow("small ya") << "ゃ" << 1 << true;
        QTest::newRow("small tsu, katakana") << "ッ" << 1 << true;
        QTest::newRow("small wa") << "ゎ" << 1 << true;
        QTest::newRow("small wa, katakana") << "ヮ" << 2 << true;
        QTest::newRow("large ya") << "や" << 2 << false;
        QTest::newRow("long vowel mark is sung") << "ー" << 2 << false;
        QTest::newRow("comma under small kana") << "、" << 1 << false;
        QTest::newRow("comma") << "、" << 2 << true;
        QTest::newRow("bracket") << "「" << 2 << true;
        QTest::newRow("space") << " " << 2 << true;
        QTest::newRow("half-width punctuation run") << "!?" << 2 << true;
        QTest::newRow("half-width word with a mark") << "ok!" << 2 << false;
        QTest::newRow("line end") << "↓" << 2 << false;
    }
    void passedCells() {
        QFETCH(QString, caption);
        QFETCH(int, skip);
        QFETCH(bool, passed);
        QCOMPARE(IsPassedCell(caption, TagSkipFromInt(skip)), passed);
    }

    // Space from the first cell to the end on a line with small kana, punctuation and spaces;
    // the tagged cells are listed. The ゃ had a tag from an earlier pass.
    void spacePassesWhatIsNotSung_data() {
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("tagged");
        QTest::addColumn<int>("presses");
        // The line has 14 cells counting both line ends, so with no skip every press tags one
        // cell. Skip 1 passes ゃ, っ and ァ, which leaves 11 presses. Skip 2 also passes the
        // brackets, 、, the space and …, which leaves 6. ゃ's old tag is missing when it is passed,
        // so passing clears a tag. The first 「 is still tagged because the cursor starts on it.
        QTest::newRow("none") << 0 << "「 き ゃ っ 」 、 ␣ ハ ァ … ↓ 「 あ ↓" << 14;
        QTest::newRow("small kana") << 1 << "「 き 」 、 ␣ ハ … ↓ 「 あ ↓" << 11;
        QTest::newRow("small kana, punctuation and spaces") << 2 << "「 き ハ ↓ あ ↓" << 6;
    }
    void spacePassesWhatIsNotSung() {
        QFETCH(int, skip);
        QFETCH(QString, tagged);
        QFETCH(int, presses);
        // The ideographic space is read as a space.
        Keys k(QStringLiteral("「き[00:09:00]ゃっ」、　ハァ…\n「あ"));
        k.keys.skip = TagSkipFromInt(skip);
        k.position = 1000;
        int n = 0;
        // The loop stops once the last cell is tagged; the cap of 20 ends a run in which the
        // cursor never reaches it.
        while (k.cell(k.doc.state.LastCell).ToolTipText.isEmpty() && n < 20) {
            k.keys.HandleTagKey(vk::Space);
            ++n;
        }
        QStringList got;
        for (int i = 1; i <= k.doc.state.LastCell; ++i)
            if (!k.cell(i).ToolTipText.isEmpty())
                got << (k.cell(i).Caption == u" " ? QStringLiteral("␣") : k.cell(i).Caption);
        QCOMPARE(got.join(u' '), tagged);
        QCOMPARE(n, presses);
        QCOMPARE(k.doc.state.CurrentLine, 2);
        // Space never seeks, even when it passes cells.
        QVERIFY(k.seeks.isEmpty());
    }

    // Enter lands past a line's opening bracket, and one undo gives back the cells it passed.
    void enterPassesTheOpeningOfTheNextLineAsOneStep() {
        // Cells are あ 1, い 2, line end 3, 「 4 (tagged [00:05:00]), う 5. Enter tags あ, passes and
        // clears 「, and lands on う. The single undo below restores 「's tag, あ's empty tag and the
        // cursor together.
        Keys k(QStringLiteral("あい\n[00:05:00]「う"));
        k.keys.skip = TagSkip::SmallKanaPunctuation;
        k.position = 1000;
        k.keys.HandleTagKey(vk::Return);
        QCOMPARE(k.doc.state.CursorIndex, 5);
        QCOMPARE(k.doc.state.CurrentLine, 2);
        QCOMPARE(k.cell(4).ToolTipText, QString());
        QCOMPARE(k.seeks, QStringList{}); // う has no tag to seek to
        k.edits.undo();
        QCOMPARE(k.cell(4).ToolTipText, QStringLiteral("[00:05:00]"));
        QCOMPARE(k.cell(1).ToolTipText, QString());
        QCOMPARE(k.doc.state.CursorIndex, 1);
    }

    void qtKeysMapToTagKeys() {
        // Enter and Return both map to vk::Return; a key with no mapping gives 0.
        QCOMPARE(TagKeyFromQt(Qt::Key_Space), vk::Space);
        QCOMPARE(TagKeyFromQt(Qt::Key_Enter), vk::Return);
        QCOMPARE(TagKeyFromQt(Qt::Key_Return), vk::Return);
        QCOMPARE(TagKeyFromQt(Qt::Key_Backspace), vk::Back);
        QCOMPARE(TagKeyFromQt(Qt::Key_A), 0);
    }
};

QTEST_APPLESS_MAIN(TagKeysTest)
#include "tst_tagkeys.moc"
