// Cutting the cells again when the symbols to widen change: one undoable step that gives the
// document a read of its own text would give, without the text.

#include "common/cellstext.h"
#include "lyrics/documentcontent.h"
#include "lyrics/documenteditor.h"
#include "lyrics/reader.h"
#include "lyrics/textcodec.h"
#include "lyrics/writer.h"
#include "settings/corevalues.h"

#include <QTest>

using namespace utamark;

namespace {

// Members are built in declaration order, so settings and metrics exist before the document reads
// them, and the document exists before the editor that wraps it.
struct Session {
    Settings settings = DefaultSettings();
    FixedCellMetrics metrics;
    LyricsDocument doc{metrics, CellLayoutFrom(settings)};
    DocumentEditor edits{doc};

    // The symbols are set before the text is read, so the first cut already uses them;
    // documentLoaded comes after loading, and the tag test shows that the load is no step undo can
    // reach.
    Session(const QString& text, const QString& symbols) {
        widen(symbols);
        LoadLyricsText(doc, text);
        edits.documentLoaded();
    }
    // Copies the whole layout and changes only WideSymbols, so every other layout value stays as
    // the settings gave it.
    void widen(const QString& symbols) {
        CellLayout layout = doc.layout();
        layout.WideSymbols = symbols;
        doc.setLayout(layout);
    }
    // Gives the editor, as one replacing step, the content RecutContent derives from the current
    // cells, with a lambda that puts the cursor on cell current; when the cells cut as before, the
    // no-step test shows the cursor stays where it was.
    void recut(int current) {
        edits.replaceContent(
            RecutContent(doc), [this, current] { doc.GoToCell(current); }, true);
    }
    // How the cells were read again before: written out as text and read back.
    void recutThroughText(int current) {
        // Writes the cells out as text, passes it through ToLf and adds a final line end, then
        // lets replaceText read it back; that is the result recut has to match.
        edits.replaceText(ToLf(CellsToText(doc)) + u'\n',
                          [this, current] { doc.GoToCell(current); });
    }
};

// Renders a ruby as its cell range, then its morae with each tag before its kana, joined by bars:
// びっくり on cell 5 with untagged morae gives "5-5 び|っ|く|り".
QString rubyText(const Ruby& r) {
    QStringList morae;
    for (const Mora& m : r.morae)
        morae << m.tag + m.kana;
    return QStringLiteral("%1-%2 %3").arg(r.firstCell).arg(r.lastCell).arg(morae.join(u'|'));
}

// The first way the documents differ, "" when they do not.
QString difference(const LyricsDocument& a, const LyricsDocument& b) {
    // Goes from coarse to fine and reports only the first mismatch: the editing state, then each
    // cell, then rubies, metadata, ruby room and last the written file.
    const EditState& s = a.state;
    const EditState& t = b.state;
    if (s.LastCell != t.LastCell || s.CursorIndex != t.CursorIndex || s.LineCount != t.LineCount ||
        s.CurrentLine != t.CurrentLine || s.CursorMora != t.CursorMora)
        return QStringLiteral("state: cells %1/%2 cursor %3/%4 lines %5/%6 line %7/%8 mora %9/%10")
            .arg(s.LastCell)
            .arg(t.LastCell)
            .arg(s.CursorIndex)
            .arg(t.CursorIndex)
            .arg(s.LineCount)
            .arg(t.LineCount)
            .arg(s.CurrentLine)
            .arg(t.CurrentLine)
            .arg(s.CursorMora)
            .arg(t.CursorMora);
    // Indexes both documents by a's LastCell, which is also b's, because the state check has
    // already returned if the two differ.
    for (int i = 0; i <= s.LastCell; ++i) {
        const Cell& c = a.obj[std::size_t(i)];
        const Cell& d = b.obj[std::size_t(i)];
        if (c.Caption != d.Caption || c.ToolTipText != d.ToolTipText || c.LineEnd != d.LineEnd ||
            c.Mark != d.Mark || c.Visible != d.Visible ||
            c.Left != d.Left || c.Top != d.Top || c.Width != d.Width || c.Height != d.Height)
            return QStringLiteral("cell %1: %2%3 at %4,%5 / %6%7 at %8,%9")
                .arg(i)
                .arg(c.ToolTipText, c.Caption)
                .arg(c.Left)
                .arg(c.Top)
                .arg(d.ToolTipText, d.Caption)
                .arg(d.Left)
                .arg(d.Top);
    }
    QStringList ra, rb;
    for (const Ruby& r : a.rubies)
        ra << rubyText(r);
    for (const Ruby& r : b.rubies)
        rb << rubyText(r);
    if (ra != rb)
        return QStringLiteral("rubies: %1 / %2").arg(ra.join(u", "), rb.join(u", "));
    if (a.metadata != b.metadata || a.rubyLinesAt != b.rubyLinesAt ||
        a.rubyProblems != b.rubyProblems)
        return QStringLiteral("metadata: %1 (%2) / %3 (%4)")
            .arg(a.metadata.join(u", "))
            .arg(a.rubyLinesAt)
            .arg(b.metadata.join(u", "))
            .arg(b.rubyLinesAt);
    if (a.RubyRoom() != b.RubyRoom())
        return QStringLiteral("ruby room %1 / %2").arg(a.RubyRoom()).arg(b.RubyRoom());
    // The whole file text is the last check, for anything the field checks above do not look at;
    // only a label is returned because the texts are long.
    if (CellsToFileText(a) != CellsToFileText(b))
        return QStringLiteral("file text");
    return QString();
}

} // namespace

class DocumentContentTest : public QObject {
    Q_OBJECT
private slots:
    // The text round trip is the oracle: the step gives the same document, and undo and redo
    // give back each side of it.
    void recutGivesWhatReadingTheTextAgainGave_data() {
        // The text is loaded with the before set of wide symbols, and then the set changes to
        // after; cursor is the cell made current before the cut, counted from 1 as the other tests
        // count.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor");
        QTest::newRow("widening splits a run, a reading after it moves on")
            << "[00:01:00]Yeah![00:02:00]夜空\nNext line!\n\n@Ruby1=夜空,よ[00:00:40]ぞら\n"
            << ""
            << "!" << 5;
        QTest::newRow("narrowing joins cells, readings and metadata after them")
            << "Oh！ yes！[00:03:00]星[00:04:00]空\nHey!\n[00:05:00]夜空\n\n@Title=x\n"
               "@Ruby1=星,ほ[00:00:50]し\n@Ruby2=夜空,よ[00:00:20]ぞら\n@Artist=y\n"
            << "!"
            << "" << 8;
        // With ! wide, the ten characters are ten cells and cursor 10 is the last ！; after
        // narrowing, cell 10 lies past the new last cell, and both paths have to settle the cursor
        // the same way.
        QTest::newRow("the current cell beyond the new last one") << "a!b!c!d!e!\n"
                                                                  << "!"
                                                                  << "" << 10;
        QTest::newRow("half-width kana and voiced kana before a reading")
            << "ｶﾞｷﾞ!ガ[00:01:00]漢字ﾊﾟ!\n\n@Ruby1=漢字,かん|じ\n"
            << ""
            << "!" << 3;
        QTest::newRow("a reading on a symbol that joins a run is found again")
            << "[00:01:00]a!b\n[00:02:00]!\n\n@Ruby1=！,びっくり\n"
            << "!"
            << "" << 1;
        QTest::newRow("a line the last read set aside reads now")
            << "Wow!\n\n@Ruby1=！,わお\n@Ruby2=無,む\n"
            << ""
            << "!" << 2;
        QTest::newRow("a lyrics line beginning with an at sign, metadata only")
            << "＠home [00:01:00]x!\n\n@Title=t\n"
            << ""
            << "!@" << 2;
        // Widening [ and ] makes each bracket a cell of its own, so [00:01:00] is no longer read
        // as a time tag.
        QTest::newRow("widened brackets turn a tag into text") << "a[00:01:00]b\nc\n"
                                                               << ""
                                                               << "[]" << 3;
        QTest::newRow("a surrogate pair, a tag on a line end, empty lines")
            << "𠮷!x[00:02:00]\n\n[00:09:00]\nc!\n"
            << ""
            << "!" << 7;
    }
    void recutGivesWhatReadingTheTextAgainGave() {
        QFETCH(QString, text);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, cursor);
        // Both sessions start from the same text. oracle then takes the path through text and
        // steps takes the recut, and each is put on the same cursor before its symbols change.
        Session oracle(text, before);
        Session steps(text, before);
        const DocumentContent original = ContentOf(steps.doc);
        const QString originalFile = CellsToFileText(steps.doc);
        steps.doc.GoToCell(cursor);
        oracle.doc.GoToCell(cursor);
        oracle.widen(after);
        steps.widen(after);
        oracle.recutThroughText(cursor);
        steps.recut(cursor);
        QCOMPARE(difference(steps.doc, oracle.doc), QString());
        // Every row has to change the content: a recut that changes nothing is no step, and the
        // undo checks below would then test nothing.
        QVERIFY(ContentOf(steps.doc) != original);

        steps.edits.undo();
        QCOMPARE(ContentOf(steps.doc), original);
        QCOMPARE(CellsToFileText(steps.doc), originalFile);
        QCOMPARE(steps.doc.state.CursorIndex, cursor);
        // No further undo shows that the whole recut was one step, since the load itself is none.
        QVERIFY(!steps.edits.canUndo()); // one step
        steps.edits.redo();
        QCOMPARE(difference(steps.doc, oracle.doc), QString());
    }

    void cellsThatCutAsTheyDidAreNoStep() {
        Session s(QStringLiteral("[00:01:00]あい\nう\n"), QString());
        s.widen(QStringLiteral("!?"));
        // あい\nう has no ! or ?, so the cells cut as before; no step is made, and the cursor stays
        // on cell 1 instead of going to the 2 asked for.
        s.recut(2);
        QVERIFY(!s.edits.canUndo());
        QCOMPARE(s.doc.state.CursorIndex, 1);
    }

    // The other steps stay in the history around the cut and still name the right cells.
    void tagStepsAroundARecutUndoAndRedoInOrder() {
        // Before the cut the cells are a!b, あ, ↓, い, ↓, so setTag(2, …) tags あ. After the cut that
        // tag sits on cell 4, and cell 6 is い.
        Session s(QStringLiteral("a!b[00:01:00]あ\nい\n"), QString());
        const QString loaded = test::CellsText(s.doc);
        s.edits.setTag(2, QStringLiteral("[00:00:50]"), CellMark::NewTag);
        s.widen(QStringLiteral("!"));
        s.recut(1);
        const QString cut = test::CellsText(s.doc);
        QCOMPARE(cut, QStringLiteral("a | ！ | b | [00:00:50]あ | ↓ | い | ↓"));
        s.edits.setTag(6, QStringLiteral("[00:02:00]"), CellMark::NewTag);
        const QString last = test::CellsText(s.doc);
        for (int i = 0; i < 3; ++i)
            s.edits.undo();
        QVERIFY(!s.edits.canUndo());
        QCOMPARE(test::CellsText(s.doc), loaded);
        for (int i = 0; i < 3; ++i)
            s.edits.redo();
        QCOMPARE(test::CellsText(s.doc), last);

        // A new edit after undoing the cut drops it; a second cut is a step of its own.
        s.edits.undo();
        s.edits.undo();
        s.edits.setTag(1, QStringLiteral("[00:00:10]"), CellMark::NewTag);
        QVERIFY(!s.edits.canRedo());
        s.recut(1);
        QCOMPARE(test::CellsText(s.doc),
                 QStringLiteral("[00:00:10]a | ！ | b | [00:00:50]あ | ↓ | い | ↓"));
        s.edits.undo();
        QCOMPARE(test::CellsText(s.doc),
                 QStringLiteral("[00:00:10]a!b | [00:00:50]あ | ↓ | い | ↓"));
        s.edits.redo();
        QCOMPARE(test::CellsText(s.doc),
                 QStringLiteral("[00:00:10]a | ！ | b | [00:00:50]あ | ↓ | い | ↓"));
    }

    // The file reads as the new cells: a saved document stays saved, the old cells are not.
    void aSavedDocumentStaysSavedAndUndoModifiesIt() {
        // The recut changes the cells but not the file they write, so a freshly loaded document
        // stays unmodified; undo brings back cells whose file differs from the saved one.
        Session s(QStringLiteral("a!b\n"), QString());
        s.widen(QStringLiteral("!"));
        s.recut(1);
        QVERIFY(!s.edits.isModified());
        s.edits.undo();
        QVERIFY(s.edits.isModified());
        s.edits.redo();
        QVERIFY(!s.edits.isModified());

        Session edited(QStringLiteral("a!b\n"), QString());
        edited.edits.setTag(1, QStringLiteral("[00:01:00]"), CellMark::NewTag);
        edited.widen(QStringLiteral("!"));
        edited.recut(1);
        QVERIFY(edited.edits.isModified());
        edited.edits.undo();
        edited.edits.undo();
        QVERIFY(!edited.edits.isModified());
    }

    // Where the round trip gave every spelling of a base its reading, also ones the new cut
    // made, the step keeps each reading where the user put it.
    void aBaseSpeltAnewByTheCutGetsNoReading() {
        // Unwidened, the cells are a!b, ↓, !, ↓, with the reading on cell 3. Widened, they are a,
        // ！, b, ↓, ！, ↓: the reading follows its symbol to cell 5, and the ！ newly split off at
        // cell 2 gets none.
        Session s(QStringLiteral("a!b\n!\n\n@Ruby1=!,びっくり\n"), QString());
        QCOMPARE(s.doc.rubies.size(), std::size_t(1));
        QCOMPARE(s.doc.rubies[0].firstCell, 3);
        s.widen(QStringLiteral("!"));
        s.recut(1);
        QCOMPARE(test::CellsText(s.doc), QStringLiteral("a | ！ | b | ↓ | ！ | ↓"));
        QCOMPARE(s.doc.rubies.size(), std::size_t(1));
        QCOMPARE(rubyText(s.doc.rubies[0]), QStringLiteral("5-5 び|っ|く|り"));
    }

    // The step keeps the lines that changed, not two copies of a long document.
    void aStepHoldsOnlyWhatChanged() {
        QString text;
        for (int i = 0; i < 2000; ++i)
            text += QStringLiteral("[00:01:00]夜空に光る星を数えて\n");
        text += QStringLiteral("Yeah!\n");
        Session s(text, QString());
        const std::size_t empty = s.edits.historyBytes();
        s.widen(QStringLiteral("!"));
        s.recut(1);
        QVERIFY(s.edits.canUndo());
        // Widening ! changes only the last line, Yeah!. The history may grow by under 2000 bytes,
        // which is less than one byte for each of the 2000 unchanged lines, so the step cannot
        // hold a copy of every line; the growth is printed on failure.
        QVERIFY2(s.edits.historyBytes() - empty < 2000,
                 qPrintable(QString::number(s.edits.historyBytes() - empty)));
    }
};

// Runs the test object with a core application and no GUI.
QTEST_GUILESS_MAIN(DocumentContentTest)
#include "tst_documentcontent.moc"
