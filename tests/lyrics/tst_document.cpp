#include "lyricstestutil.h"

#include <QTest>

using namespace utamark;
using utamark::test::Doc;

class DocumentTest : public QObject {
    Q_OBJECT
private slots:
    void cellsTakeTagMarksAndOverlapTheirNeighbours() {
        Doc d(u"あ[00:01:00]いABC");
        const auto& s = d.settings;
        const auto& obj = d.doc.obj;
        QCOMPARE(obj[1].Mark, CellMark::NoTag);
        QCOMPARE(obj[2].Mark, CellMark::Tag);
        QCOMPARE(obj[1].Left, int(s.LeftMargin));
        QCOMPARE(obj[2].Left, obj[1].Left + obj[1].Width - 2);
        QCOMPARE(obj[3].Left, obj[2].Left + obj[2].Width - 2);
        QCOMPARE(obj[3].Width, d.metrics.cellWidth(QStringLiteral("ABC")));
        QVERIFY(obj[1].Visible);
    }

    void rowsLieAtRowPitch() {
        Doc d(u"あ\r\nい\r\nう\r\nえ");
        // With LineSpacing 10 and a cell height of 24, row 3 starts at 102.
        QCOMPARE(d.doc.RowPitch(), 34);
        QCOMPARE(d.doc.obj[7].Top, 102);
        QVERIFY(d.doc.IsLineStart(7));
        QVERIFY(!d.doc.IsLineStart(8));
    }

    // The document lays out with its own copy of the margin: a settings change reaches it only
    // through setLayout, which moves the cells, so line starts and rows stay right.
    void marginChangeKeepsLinesAndRowsRight() {
        Doc d(u"あ\nい\nう");
        d.settings.LeftMargin = 40; // not applied: the document is unaffected
        QCOMPARE(d.doc.GoToCell(5), 2);
        QCOMPARE(d.doc.state.CurrentLine, 3);
        QCOMPARE(d.doc.GoToCell(1), -2);
        QCOMPARE(d.doc.state.CurrentLine, 1);

        CellLayout wider = d.doc.layout();
        wider.LeftMargin = 40;
        wider.LineSpacing = 4;
        d.doc.obj[3].ToolTipText = QStringLiteral("[00:01:00]");
        d.doc.obj[3].Mark = CellMark::NewTag;
        d.doc.GoToCell(3);
        d.doc.setLayout(wider);
        QCOMPARE(d.doc.obj[3].Left, 40);
        QCOMPARE(d.doc.obj[3].Top, d.metrics.cellHeight() + 4);
        QCOMPARE(d.doc.obj[3].Mark, CellMark::NewTag);
        QCOMPARE(d.doc.obj[3].ToolTipText, QStringLiteral("[00:01:00]"));
        QCOMPARE(d.doc.obj[4].Left, 40 + d.doc.obj[3].Width - 2);
        QCOMPARE(d.doc.state.CursorIndex, 3);
        QCOMPARE(d.doc.state.CurrentLine, 2);
        QCOMPARE(d.doc.GoToCell(5), 1);
        QCOMPARE(d.doc.GoToCell(1), -2);
        QVERIFY(d.doc.IsLineStart(5));
        QVERIFY(d.doc.IsLineEnd(4));
    }

    // Laying out again with the document's own values (readings getting their room, a new
    // font) keeps every value, the widened symbols too, which later reads of ruby lines use.
    void relayoutKeepsTheLayout() {
        Doc d(u"島*島");
        const CellLayout before = d.doc.layout();
        QVERIFY(!before.WideSymbols.isEmpty());
        d.doc.relayout();
        QCOMPARE(d.doc.layout(), before);
        d.doc.setRubyRoom(true);
        QCOMPARE(d.doc.layout(), before);
        d.doc.setLayout(d.doc.layout());
        QCOMPARE(d.doc.layout(), before);
    }

    // Far-off cells stay far off instead of overflowing (UBSan stops the test on an overflow).
    void hugeGeometryDoesNotOverflow() {
        const FixedCellMetrics wide(1 << 20);
        LyricsDocument doc(wide, CellLayoutFrom(DefaultSettings()));
        int x = 2;
        doc.AddCell(QString(4096, u'A'), x, 0, 1, 10, QString()); // 2^32 pixels wide
        QVERIFY(doc.obj[1].Width > 1 << 29);
        doc.AddCell(QStringLiteral("B"), x, 0, 2, 10, QString());
        QVERIFY(doc.obj[2].Left >= doc.obj[1].Left);
        int y = 2;
        doc.AddCell(QStringLiteral("C"), y, 70000, 3, 32767, QString());
        QVERIFY(doc.obj[3].Top > 1 << 29);
    }

    void lineEndPredicateSkipsInnerArrows() {
        Doc d(u"あ↓い\r\nう");
        QVERIFY(!d.doc.IsLineEnd(2)); // the "↓" typed inside the line
        QVERIFY(d.doc.IsLineEnd(4));
        QVERIFY(d.doc.IsLineEnd(6)); // the last cell
        QVERIFY(!d.doc.IsLineEnd(5));
    }

    // Cells あ い ↓ う ↓ え お ↓ are numbered 1–8; lines start at 1, 4 and 6.
    void goToCellKeepsCurrentLineInStep_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("cursor");
        QTest::newRow("two boundaries on") << 1 << 7 << 2 << 3 << 7;
        QTest::newRow("two boundaries back") << 7 << 2 << -2 << 1 << 2;
        QTest::newRow("line end to next line") << 3 << 4 << 1 << 2 << 4;
        QTest::newRow("next line back to line end") << 4 << 3 << -1 << 1 << 3;
        QTest::newRow("same cell") << 5 << 5 << 0 << 2 << 5;
        QTest::newRow("past the end clamps") << 1 << 13 << 2 << 3 << 8;
        QTest::newRow("below 1 clamps") << 4 << -3 << -1 << 1 << 1;
    }
    void goToCellKeepsCurrentLineInStep() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, rows);
        QFETCH(int, line);
        QFETCH(int, cursor);
        Doc d(u"あい\r\nう\r\nえお");
        d.doc.GoToCell(from);
        QCOMPARE(d.doc.GoToCell(to), rows);
        QCOMPARE(d.doc.state.CurrentLine, line);
        QCOMPARE(d.doc.state.CursorIndex, cursor);
    }

    // Lines come from the cells' order, not from where the cells are drawn: with cells that take
    // no width every cell lies at the margin, and a huge cell pushes the rest of its row far off.
    void linesComeFromTheCellsNotFromTheirPlaces_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("border");
        QTest::newRow("ordinary cells") << 11 << 2;
        QTest::newRow("cells without width") << 0 << 1;
        QTest::newRow("cells far off") << (1 << 24) << 2;
    }
    void linesComeFromTheCellsNotFromTheirPlaces() {
        QFETCH(int, unit);
        QFETCH(int, border);
        const FixedCellMetrics metrics(unit, 24, border);
        LyricsDocument doc(metrics, CellLayoutFrom(DefaultSettings()));
        // あ ↓ い ↓ | う ↓ | ↓ | え お ↓: the typed "↓" is a cell of line 1.
        LoadLyricsText(doc, u"あ↓い\r\nう\r\n\r\nえお");
        QCOMPARE(doc.lineCount(), 4);
        const QList<int> lineOfCell{0, 1, 1, 1, 1, 2, 2, 3, 4, 4, 4, 0};
        for (int i = 0; i <= 11; ++i) {
            QCOMPARE(doc.lineOf(i), lineOfCell[i]);
            QCOMPARE(doc.IsLineStart(i), i == 1 || i == 5 || i == 7 || i == 8);
            QCOMPARE(doc.IsLineEnd(i), i == 4 || i == 6 || i == 7 || i == 10);
        }
        QCOMPARE(doc.lineCells(2), (CellRange{5, 6}));
        QCOMPARE(doc.lineCellsAt(9), (CellRange{8, 10}));
        QCOMPARE(doc.GoToCell(9), 3);
        QCOMPARE(doc.state.CurrentLine, 4);
        QCOMPARE(doc.GoToCell(3), -3);
        QCOMPARE(doc.state.CurrentLine, 1);
    }

    void stepBackFromAnEmptyLastLineCrossesOneBoundary() {
        Doc d(u"あ\r\n\r\n");
        d.doc.GoToCell(3);
        QCOMPARE(d.doc.state.CurrentLine, 2);
        QCOMPARE(d.doc.GoToCell(2), -1);
        QCOMPARE(d.doc.state.CurrentLine, 1);
    }

    void oneLineNeverChangesLine() {
        Doc d(u"あい↓う");
        QCOMPARE(d.doc.GoToCell(5), 0);
        QCOMPARE(d.doc.GoToCell(1), 0);
        QCOMPARE(d.doc.state.CurrentLine, 1);
    }

    void clearCellsEmptiesTheList() {
        Doc d;
        d.doc.ClearCells();
        QCOMPARE(d.doc.state.LastCell, 0);
        d.load(u"あい");
        d.doc.ClearCells();
        QCOMPARE(d.doc.state.LastCell, 0);
        QCOMPARE(d.doc.state.CursorIndex, 0);
        QCOMPARE(int(d.doc.obj.size()), 1);
        QCOMPARE(d.doc.GoToCell(3), 0); // nothing to go to
    }

    void noCellCapAt32767() {
        QString text;
        for (int line = 0; line < 5000; ++line)
            text += QStringLiteral("[00:01:00]あいうえおかきくけこ\r\n");
        Doc d(text);
        QCOMPARE(d.doc.state.LastCell, 55000);
        QCOMPARE(d.doc.GoToCell(54999), 4999);
        QCOMPARE(d.doc.state.CurrentLine, 5000);
    }
};

QTEST_APPLESS_MAIN(DocumentTest)
#include "tst_document.moc"
