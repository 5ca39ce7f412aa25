/*
 * Tests the bulk tag tools. RemoveTags clears every tag, or all but those that open a line, as one
 * undo step through DocumentEditor. StepTagMsec and GuardShift keep single steps and whole shifts
 * inside the tag range. lineCells and lineCellsAt give a line's cell range, and ShiftCellTags
 * shifts only the tagged cells of a range as one step. ShiftTextTags returns same-length
 * replacements for the tags in a span of raw text. The Session fixture calls documentLoaded after
 * loading, so the loaded cells count as unmodified and the undo history starts empty.
 */
#include "lyrics/tagremoval.h"
#include "lyrics/tagshift.h"
#include "lyrics/timetag.h"

#include "lyricstestutil.h"

#include <QSignalSpy>
#include <QTest>

using namespace utamark;

namespace {

struct Session {
    test::Doc d;
    DocumentEditor edits{d.doc};
    explicit Session(const QString& text) : d(text) { edits.documentLoaded(); }
    QString cells() const { return d.cells(); }
    const Cell& cell(int i) const { return d.doc.obj[std::size_t(i)]; }
};

} // namespace

class TagToolsTest : public QObject {
    Q_OBJECT
private slots:
    void removeAllClearsEveryTagAsOneUndoStep() {
        // Cells are あ 1, い 2, line end 3 (tagged [00:03:00]) and the empty line's line end 4
        // (tagged [00:04:00]).
        Session s(QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]\r\n[00:04:00]"));
        const QString before = s.cells();
        const CellMark noTag = CellMark::NoTag;
        // Setting a NewTag mark and then calling documentLoaded again makes the mark part of the
        // clean state, so undo must bring back the mark as well as the tags.
        s.edits.setTag(1, QStringLiteral("[00:01:00]"), CellMark::NewTag);
        s.edits.documentLoaded();
        RemoveTags(s.edits, TagRemoval::All);
        QCOMPARE(s.cells(), QStringLiteral("あ | い | ↓ | ↓"));
        for (int i = 1; i <= s.d.doc.state.LastCell; ++i)
            QCOMPARE(s.cell(i).Mark, noTag);
        QVERIFY(s.edits.isModified());
        s.edits.undo();
        QCOMPARE(s.cells(), before);
        QCOMPARE(s.cell(1).Mark, CellMark::NewTag);
        QVERIFY(!s.edits.isModified());
    }

    void removeInnerKeepsTheTagThatOpensEachLine() {
        Session s(QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]\r\n[00:04:00]\r\n"
                                 "う[00:05:00]"));
        RemoveTags(s.edits, TagRemoval::Inner);
        QCOMPARE(s.cells(), QStringLiteral("[00:01:00]あ | い | ↓ | [00:04:00]↓ | う | ↓"));
        QCOMPARE(s.cell(4).Mark, CellMark::Tag);
    }

    void removingFromAnUntaggedDocumentLeavesNoStep() {
        Session s(QStringLiteral("あい"));
        // With nothing to clear, no edit is made, so there is nothing to undo and the document is
        // not modified.
        RemoveTags(s.edits, TagRemoval::All);
        QVERIFY(!s.edits.canUndo());
        QVERIFY(!s.edits.isModified());
    }

    // Removal can be undone: the question says so, and how.
    void removalQuestionsSayHowToUndo() {
        QCOMPARE(RemovalQuestionFor(TagRemoval::All).text,
                 QStringLiteral("すべてのタイムタグを除去しますか？\n"
                                "除去は「元に戻す」(Ctrl+Z) で取り消せます。"));
        QCOMPARE(RemovalQuestionFor(TagRemoval::All).title,
                 QStringLiteral("すべてのタイムタグを除去"));
        QCOMPARE(RemovalQuestionFor(TagRemoval::Inner).text,
                 QStringLiteral("行頭のタイムタグを残して、他のタイムタグを除去しますか？\n"
                                "除去は「元に戻す」(Ctrl+Z) で取り消せます。"));
        QCOMPARE(RemovalQuestionFor(TagRemoval::Inner).title,
                 QStringLiteral("行頭タイムタグを残して他を除去"));
    }

    void singleTagStepsClampAtBothEnds_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("result");
        // Going by the row names, field 6 steps minutes, 7 seconds and 8 hundredths, and field 3
        // changes nothing. Values clamp instead of wrapping: [99:30:00] plus a minute passes the
        // top and stays at [99:59:99].
        QTest::newRow("a minute up") << "[00:59:50]" << 6 << true << "[01:59:50]";
        QTest::newRow("a second down from zero") << "[00:00:00]" << 7 << false << "[00:00:00]";
        QTest::newRow("a hundredth up at the top") << "[99:59:99]" << 8 << true << "[99:59:99]";
        QTest::newRow("a minute up near the top") << "[99:30:00]" << 6 << true << "[99:59:99]";
        QTest::newRow("a box without a unit") << "[00:10:00]" << 3 << true << "[00:10:00]";
    }
    void singleTagStepsClampAtBothEnds() {
        QFETCH(QString, tag);
        QFETCH(int, field);
        QFETCH(bool, up);
        QFETCH(QString, result);
        // The value goes through milliseconds and back, so the result is always written as a
        // well-formed tag.
        QCOMPARE(MsecToTag(StepTagMsec(TagToMsec(tag), field, up)), result);
    }

    void guardKeepsTheBaseTagInsideTheTagRange_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("guarded");
        // GuardShift reduces a shift so that base plus shift stays inside the tag range. 500 - 510
        // would go below zero, so -500 is returned. 5999500 + 490 is the top, so MaxTagMsec is
        // 5999990. Only the bound in the shift's direction limits it.
        QTest::newRow("within") << 60000 << -1000 << -1000;
        QTest::newRow("stops at zero") << 500 << -510 << -500;
        QTest::newRow("base at zero") << 0 << -10 << 0;
        QTest::newRow("stops at the top") << 5999500 << 1000 << 490;
        QTest::newRow("base at the top") << MaxTagMsec << 10 << 0;
        QTest::newRow("top guard does not hold back a step down") << MaxTagMsec << -10 << -10;
    }
    void guardKeepsTheBaseTagInsideTheTagRange() {
        QFETCH(int, base);
        QFETCH(int, shift);
        QFETCH(int, guarded);
        QCOMPARE(GuardShift(base, shift), guarded);
    }

    void lineCellsRunToTheLineEndOrTheLastCell() {
        // A "↓" typed in the lyrics does not end the line; the last line has no line break after
        // it.
        test::Doc d(QStringLiteral("あ↓い\r\nう\r\n\r\nえお"));
        QCOMPARE(d.cells(), QStringLiteral("あ | ↓ | い | ↓ | う | ↓ | ↓ | え | お | ↓"));
        QCOMPARE(d.doc.lineCellsAt(2), (CellRange{1, 4}));
        QCOMPARE(d.doc.lineCellsAt(6), (CellRange{5, 6}));
        QCOMPARE(d.doc.lineCellsAt(7), (CellRange{7, 7}));
        QCOMPARE(d.doc.lineCellsAt(10), (CellRange{8, 10}));
        QCOMPARE(d.doc.lineCells(1), (CellRange{1, 4}));
        QCOMPARE(d.doc.lineCells(3), (CellRange{7, 7}));
        QCOMPARE(d.doc.lineCells(4), (CellRange{8, 10}));
        QVERIFY(d.doc.lineCells(5).empty());
        QVERIFY(d.doc.lineCells(0).empty());
    }

    void lastCellEndsItsLineWithoutALineBreak() {
        // A document whose last cell is a character: nothing follows it to close the line.
        test::Doc d;
        // The cells are built by hand with no closing line end. LastCell is set by hand, and the
        // range then runs to it.
        d.doc.ClearCells();
        int x = d.doc.layout().LeftMargin;
        d.doc.AddCell(QStringLiteral("あ"), x, 0, 1, 0, QStringLiteral("[00:01:00]"));
        d.doc.AddCell(QStringLiteral("い"), x, 0, 2, 0, QStringLiteral("[00:02:00]"));
        d.doc.state.LastCell = 2;
        QCOMPARE(d.doc.lineCellsAt(1), (CellRange{1, 2}));
        DocumentEditor edits(d.doc);
        // 1000 ms plus 100 is 1.10 s, which gives [00:01:10] for あ; い moves the same way.
        ShiftCellTags(edits, d.doc.lineCellsAt(1), 100, false);
        QCOMPARE(d.cells(), QStringLiteral("[00:01:10]あ | [00:02:10]い"));
    }

    void shiftMovesOnlyTaggedCellsOfTheRangeAsOneStep() {
        Session s(QStringLiteral("[00:01:00]あい[00:03:00]\r\n[00:04:00]う"));
        QSignalSpy changed(&s.edits, &DocumentEditor::cellsChanged);
        // Cells are あ 1, い 2, line end 3, う 4, line end 5. Only the tagged cells 1 and 3 shift
        // (1000 + 30 gives [00:01:03]). With true they take the NewTag mark, the untagged い stays
        // NoTag, and cell 4 outside the range keeps Tag. A single cellsChanged covers cells 1 to
        // 3.
        ShiftCellTags(s.edits, s.d.doc.lineCellsAt(1), 30, true);
        QCOMPARE(s.cells(), QStringLiteral("[00:01:03]あ | い | [00:03:03]↓ | [00:04:00]う | ↓"));
        QCOMPARE(s.cell(1).Mark, CellMark::NewTag);
        QCOMPARE(s.cell(2).Mark, CellMark::NoTag);
        QCOMPARE(s.cell(4).Mark, CellMark::Tag);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toInt(), 1);
        QCOMPARE(changed.first().at(1).toInt(), 3);
        s.edits.undo();
        QCOMPARE(s.cells(), QStringLiteral("[00:01:00]あ | い | [00:03:00]↓ | [00:04:00]う | ↓"));
        // After one undo nothing is left to undo, so the whole shift was one step.
        QVERIFY(!s.edits.canUndo());
    }

    void clampedTagKeepsItsClampedValue() {
        Session s(QStringLiteral("[00:00:20]あ[01:00:00]い"));
        const CellRange all{1, s.d.doc.state.LastCell};
        // Each tag is clamped on its own and the shift is not reduced to fit: 200 - 1000 stores 0
        // and then 0 + 1000 gives [00:01:00], while 60000 goes to 59000 and back to 60000.
        ShiftCellTags(s.edits, all, -1000, true);
        ShiftCellTags(s.edits, all, 1000, true);
        QCOMPARE(s.cells(), QStringLiteral("[00:01:00]あ | [01:00:00]い | ↓"));
    }

    void shiftByNothingLeavesOddTagsAsWritten() {
        // "[00:75:00]" holds 75 seconds. A zero shift makes no edit, so the tag is neither
        // rewritten nor recorded as an undo step.
        Session s(QStringLiteral("[00:75:00]あ"));
        ShiftCellTags(s.edits, {1, 2}, 0, false);
        QCOMPARE(s.cells(), QStringLiteral("[00:75:00]あ | ↓"));
        QVERIFY(!s.edits.canUndo());
    }

    void textShiftKeepsEveryPosition() {
        const QString text = QStringLiteral("[00:01:00]あ[00:02:00]い\n[00:03:00]う[0:1:00]\n"
                                            "[00:00:05]え[00:01:00][00:02:00]");
        bool sameLength = true;
        // Each replacement is exactly as long as the tag it replaces, so applying them in turn
        // leaves every other position valid; sameLength records this for every replacement.
        const auto apply = [&](TextSpan span, int d) {
            QString t = text;
            for (const TagReplacement& r : ShiftTextTags(t, span, d)) {
                sameLength = sameLength && r.tag.size() == 10;
                t.replace(r.position, 10, r.tag);
            }
            return t;
        };
        // The line's span excludes the line break. The malformed "[0:1:00]" is not a tag and is
        // never shifted.
        const TextSpan line2 = LineSpanAt(text, text.indexOf(u'う'));
        QCOMPARE(text.mid(line2.start, line2.end - line2.start),
                 QStringLiteral("[00:03:00]う[0:1:00]"));
        QCOMPARE(apply(line2, 500),
                 QStringLiteral("[00:01:00]あ[00:02:00]い\n[00:03:50]う[0:1:00]\n"
                                "[00:00:05]え[00:01:00][00:02:00]"));
        // [00:00:05] is 50 ms, and minus 100 clamps it to [00:00:00]. A shift of 0 yields no
        // replacements at all.
        QCOMPARE(apply({0, text.size()}, -100),
                 QStringLiteral("[00:00:90]あ[00:01:90]い\n[00:02:90]う[0:1:00]\n"
                                "[00:00:00]え[00:00:90][00:01:90]"));
        QVERIFY(sameLength);
        QVERIFY(ShiftTextTags(text, {0, text.size()}, 0).empty());
        // A position at the very end of the text still finds the last line, which runs to the end
        // of the text.
        const TextSpan last = LineSpanAt(text, text.size());
        QCOMPARE(last.end, text.size());
        QCOMPARE(text[last.start], u'[');
    }
};

QTEST_APPLESS_MAIN(TagToolsTest)
#include "tst_tagtools.moc"
