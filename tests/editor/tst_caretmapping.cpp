/*
 * Tests the mapping between the cells of a LyricsDocument and selections in the text view's plain
 * text. In one direction, CellToCaret gives the selection for a cell and CaretToCell gives the
 * cell for a selection; TagAtClick turns a click inside a tag into that tag's selection, and
 * TextMenuEnabling decides the pop-up menu's items. Each case loads its text into a fresh Doc and
 * checks the call against the same text, so cell indices and text offsets come from one source.
 */
#include "lyrics/caretmapping.h"
#include "editor/textview.h"
#include "lyrics/reader.h"
#include "settings/corevalues.h"

#include <QTest>

using namespace utamark;

// Registers TextSelection with Qt's meta-type system so it can be carried in a QVariant.
Q_DECLARE_METATYPE(utamark::TextSelection)

namespace {

// Members are initialised in declaration order, so settings and metrics must come before doc,
// which is built from both.
struct Doc {
    Settings settings = DefaultSettings();
    FixedCellMetrics metrics;
    LyricsDocument doc{metrics, CellLayoutFrom(settings)};
    // A line break is appended so the last line ends in a line-end cell like the others.
    explicit Doc(const QString& text) { LoadLyricsText(doc, text + u'\n'); }
};

} // namespace

class CaretMappingTest : public QObject {
    Q_OBJECT
private slots:
    void cellToCaret_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("start");
        // "あ\n[00:01:00]い[00:02:00]" — cells あ ↓ い ↓
        QTest::newRow("tagged cell selects its tag")
            << "あ\n[00:01:00]い[00:02:00]" << 2 << 3 << "[00:01:00]" << 2;
        QTest::newRow("untagged cell selects its character from its line on")
            << "いあ\nあい" << 2 << 4 << "あ" << 3;
        // The line-end tag starts at 2 + 10 + 1 = 13, past "あ\n", the first tag and い.
        QTest::newRow("line-end tag") << "あ\n[00:01:00]い[00:02:00]" << 2 << 4 << "[00:02:00]" << 13;
        QTest::newRow("width and case ignored") << "ａｂｃ" << 1 << 1 << "ａｂｃ" << 0;
        // Cell 2 is ｷﾞ, two half-width characters at offsets 2 and 3, so the selection is 2 long.
        QTest::newRow("half-width kana in the text") << "ｶﾞｷﾞ" << 1 << 2 << "ｷﾞ" << 2;
        QTest::newRow("untagged line end goes to the end of its line")
            << "あい\nう" << 1 << 3 << "" << 2;
        QTest::newRow("not found stays at the line start") << "あい\nう" << 2 << 9 << "" << 3;
    }
    void cellToCaret() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, cell);
        QFETCH(QString, selected);
        QFETCH(int, start);
        Doc d(text);
        const auto sel = CellToCaret(d.doc, text, line, cell);
        QVERIFY(sel.has_value());
        QCOMPARE(sel->start, qsizetype(start));
        QCOMPARE(text.mid(sel->start, sel->length), selected);
    }

    // A line past the last one gives no selection at all.
    void cellToCaretPastTheLastLineChangesNothing() {
        Doc d(QStringLiteral("あ"));
        QVERIFY(!CellToCaret(d.doc, u"あ", 2, 1).has_value());
    }

    void caretToCell_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("cell");
        const QString twoTags = QStringLiteral("[00:01:00]あ[00:02:00]い");
        // In twoTags the tag at 0..10 belongs to あ (cell 1), and the tag at offset 11 belongs to い
        // (cell 2).
        QTest::newRow("tag before a character") << twoTags << 0 << 10 << 1;
        QTest::newRow("tag before a character with more after it")
            << "[00:01:00]あいう" << 0 << 10 << 1;
        QTest::newRow("line-end tag, next line starts with a tag")
            << "あ[00:05:00]\n[00:06:00]い" << 1 << 10 << 2;
        QTest::newRow("line-end tag, next line starts with text")
            << "あ[00:05:00]\nい" << 1 << 10 << 2;
        // Cells are あ1 ↓2 い3 ↓4; the tag at offset 3 belongs to the last line end, cell 4.
        QTest::newRow("last tag of the text") << "あ\nい[00:05:00]" << 3 << 10 << 4;
        // A bare caret maps to the character just before it. Offset 5 sits between う and え, and う
        // is cell 5 (あ1 ↓2 い3 ↓4 う5); row 531 does the same with あ.
        QTest::newRow("caret in line 3, nothing selected") << "あ\nい\nうえ" << 5 << 0 << 5;
        QTest::newRow("caret in line 1") << "あい\nう" << 1 << 0 << 1;
        QTest::newRow("selection from the line break of line 2")
            << "あ\nい\nう" << 3 << 2 << 4;
        // The い at offset 3 is cell 4 (あ1 い2 ↓3 い4), not the earlier い at cell 2.
        QTest::newRow("selected character") << "あい\nいう" << 3 << 1 << 4;
        QTest::newRow("selected full-width letter") << "ＡＢ\nC" << 0 << 1 << 1;
        QTest::newRow("tag of the second character") << twoTags << 11 << 10 << 2;
        // A typed "↓" and a line end are told apart, not matched by their caption.
        QTest::newRow("typed arrow before a line end") << "あ↓\nい" << 1 << 1 << 2;
        QTest::newRow("line break before a typed arrow") << "あ\n↓い" << 1 << 2 << 2;
    }
    void caretToCell() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, cell);
        Doc d(text);
        QCOMPARE(CaretToCell(d.doc, text, TextSelection{start, length}), cell);
    }

    // A tag that no cell carries maps to cell 0.
    void unknownTagFindsNothing() {
        const QString text = QStringLiteral("[00:01:00]あ");
        Doc d(text);
        // The tag as it stood before an edit that the cells do not have.
        QCOMPARE(CaretToCell(d.doc, u"[00:09:00]あ", TextSelection{0, 10}), 0);
    }

    // The tag spans offsets 1 to 11. Positions strictly inside it select {1, 10}; its two edges
    // and plain lyrics select nothing.
    void clickInsideATagSelectsIt_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("start");
        const QString t = QStringLiteral("あ[00:12:34]い");
        QTest::newRow("just after [") << 2 << 1;
        QTest::newRow("between 0 and :") << 4 << 1;
        QTest::newRow("just before ]") << 10 << 1;
        QTest::newRow("just before [") << 1 << -1;
        QTest::newRow("just after ]") << 11 << -1;
        QTest::newRow("plain lyrics") << 0 << -1;
    }
    void clickInsideATagSelectsIt() {
        QFETCH(int, position);
        QFETCH(int, start);
        const auto sel = TagAtClick(u"あ[00:12:34]い", position);
        QCOMPARE(sel.has_value(), start >= 0);
        if (sel)
            QCOMPARE(*sel, (TextSelection{start, 10}));
    }

    // adjustTag needs a selected tag; cut, copy and delete need any selection; select-all needs
    // non-empty text; paste is always on.
    void popupEnabling_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("tag");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("all");
        QTest::newRow("tag selected") << "[00:01:00]" << false << true << true << true;
        QTest::newRow("text selected") << "あい" << false << false << true << true;
        QTest::newRow("nothing selected") << "" << false << false << false << true;
        QTest::newRow("empty text") << "" << true << false << false << false;
    }
    void popupEnabling() {
        QFETCH(QString, selected);
        QFETCH(bool, empty);
        QFETCH(bool, tag);
        QFETCH(bool, edit);
        QFETCH(bool, all);
        const TextMenuState s = TextMenuEnabling(selected, empty);
        QCOMPARE(s.adjustTag, tag);
        QCOMPARE(s.cut, edit);
        QCOMPARE(s.copy, edit);
        QCOMPARE(s.del, edit);
        QVERIFY(s.paste);
        QCOMPARE(s.selectAll, all);
    }
};

QTEST_GUILESS_MAIN(CaretMappingTest)
#include "tst_caretmapping.moc"
