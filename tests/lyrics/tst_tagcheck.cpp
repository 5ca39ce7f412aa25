#include "lyrics/tagcheck.h"

#include "lyricstestutil.h"
#include "lyrics/writer.h"

#include <QTest>

using namespace utamark;

class TagCheckTest : public QObject {
    Q_OBJECT
private slots:
    void findsTheFirstTagOutOfOrder_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("block");
        QTest::addColumn<QString>("tag"); // the text selected for the finding
        QTest::newRow("third tag smaller")
            << "[00:01:00]あ[00:02:00]い[00:01:50]う" << 1 << 3 << "[00:01:50]";
        QTest::newRow("equal tags are in order") << "[00:01:00]あ[00:01:00]い" << 0 << 0 << "";
        QTest::newRow("line-end tag smaller") << "あ[00:02:00]い[00:01:00]" << 1 << 3 << "[00:01:00]";
        QTest::newRow("next line smaller than line end")
            << "あ[00:05:00]\r\nい\r\n[00:04:00]う" << 3 << 5 << "[00:04:00]";
        QTest::newRow("only the first of two findings")
            << "[00:03:00]あ[00:02:00]い[00:01:00]う" << 1 << 2 << "[00:02:00]";
        QTest::newRow("no tags") << "あいう\r\nえお" << 0 << 0 << "";
        QTest::newRow("empty") << "" << 0 << 0 << "";
        // Block 4 means "Yeah!" and its line end fill three cells, so the widened "!" is a cell of
        // its own.
        QTest::newRow("widened symbols count as cells")
            << "[00:02:00]Yeah!\r\n[00:01:00]あ" << 2 << 4 << "[00:01:00]";
        QTest::newRow("full-width tag takes part")
            << "[00:02:00]あ\r\nガガ［００：０１：００］い" << 2 << 5 << "［００：０１：００］";
        // Two tags come before one cell, yet the second is still compared with the first, and it
        // is the one selected.
        QTest::newRow("dropped tag still compared")
            << "[00:02:00][00:01:00]あ" << 1 << 1 << "[00:01:00]";
        // "[0:01:00]" has a single minute digit, so it is read as lyrics and no tag follows
        // [00:02:00].
        QTest::newRow("malformed tag is lyrics") << "[00:02:00]あ[0:01:00]い" << 0 << 0 << "";
    }
    void findsTheFirstTagOutOfOrder() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, block);
        QFETCH(QString, tag);
        // The default WideSymbols list decides which symbols become cells, so block numbers follow
        // the editor's default view.
        const TagCheckResult r = CheckTagsText(text, DefaultSettings().WideSymbols);
        QCOMPARE(r.found, line > 0);
        if (!r.found) {
            QCOMPARE(r.title, QStringLiteral("タグチェック - ミスは見つかりませんでした"));
            QCOMPARE(r.text, QStringLiteral("ミスは見つかりませんでした"));
            return;
        }
        QCOMPARE(r.line, line);
        QCOMPARE(r.block, block);
        // tagStart and tagLength index the checked text itself, so mid() yields the exact
        // characters to select, full-width tags included.
        QCOMPARE(text.mid(r.tagStart, r.tagLength), tag);
        QCOMPARE(r.title, QStringLiteral("タグチェック - ミスがあります"));
        QCOMPARE(r.text, QStringLiteral("%1 行目、ブロック %2のタイムタグが直前のタグよりも値が小さいです。")
                             .arg(line)
                             .arg(block));
    }

    void blockIsTheCellNumberOfTheStandardView() {
        // Half-width kana, punctuation and an empty line would shift the count if the checker
        // split cells differently from the view.
        const QString text = QStringLiteral("[00:01:00]Hello, ﾜｰﾙﾄﾞ!\r\n\r\n[00:03:00]あ[00:02:00]い");
        const TagCheckResult r = CheckTagsText(text, DefaultSettings().WideSymbols);
        QVERIFY(r.found);
        test::Doc d(text);
        QCOMPARE(d.doc.obj[r.block].Caption, QStringLiteral("い"));
        QCOMPARE(d.doc.obj[r.block].ToolTipText, QStringLiteral("[00:02:00]"));
    }

    // A mora tagged before its own base is out of order like any other, in the editor's cells
    // (checked as their text) and in a file that holds it.
    void moraBeforeItsBaseIsNamed() {
        test::Doc d(QStringLiteral("[00:05:00]あ[00:06:38]声[00:07:00]"));
        d.doc.rubies.push_back(Ruby{2, 2, {{"こ", ""}, {"え", "[00:05:72]"}}});
        // The check runs on the text written from the cells, with the ruby, rather than on the
        // text loaded at the start.
        const QString text = CellsToText(d.doc);
        const TagCheckResult r = CheckTagsText(text, DefaultSettings().WideSymbols);
        QVERIFY(r.found);
        QCOMPARE(r.line, 1);
        QCOMPARE(r.block, 2);
        // The message names the mora え, while the selection in the text is 声's own tag.
        QCOMPARE(r.text, QStringLiteral("1 行目、ブロック 2のルビ「え」のタイムタグが直前のタグよりも値が小さいです。"));
        QCOMPARE(text.mid(r.tagStart, r.tagLength), QStringLiteral("[00:06:38]"));
    }
};

// QTEST_APPLESS_MAIN creates no QApplication, so these tests run without a GUI.
QTEST_APPLESS_MAIN(TagCheckTest)
#include "tst_tagcheck.moc"
