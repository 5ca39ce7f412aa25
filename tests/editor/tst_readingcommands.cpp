// "読みを提案(&Y)…" in the editor: the analysis off the GUI thread, the review list, and the
// checked rows added as rubies in one undo step; with a proposer that answers from a table and,
// once, with the installed dictionary.

#include "common/editorfixture.h"
#include "common/testfiles.h"
#include "editor/readingcommands.h"
#include "editor/readingreviewdialog.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QThread>

using namespace utamark;
using namespace utamark::test;

namespace {

// Every occurrence of a base of the table, with its reading; answers on whatever thread asks,
// and remembers which one that was.
class TableProposer final : public ReadingProposer {
public:
    explicit TableProposer(std::map<QString, QString> readings, QThread** askedOn)
        : readings_(std::move(readings)), askedOn_(askedOn) {}
    // Records the calling thread on every call, so a test can check afterwards that the analysis
    // did not run on the GUI thread. Searching again from at + 1 finds every occurrence,
    // overlapping ones too: base 星 in 星と星 gives starts 0 and 2.
    std::vector<ReadingProposal> propose(QStringView line) override {
        *askedOn_ = QThread::currentThread();
        std::vector<ReadingProposal> out;
        // The map walks bases in key order, not line order, so results from different bases come
        // out interleaved until the sort below.
        for (const auto& [base, reading] : readings_)
            for (qsizetype at = line.indexOf(base); at >= 0; at = line.indexOf(base, at + 1))
                out.push_back({at, base.size(), reading});
        // Orders the proposals by start offset, so the review list follows the line left to right
        // whatever order the map gave.
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a.start < b.start; });
        return out;
    }

private:
    std::map<QString, QString> readings_;
    QThread** askedOn_;
};

// Formats each row as "line base reading"; an empty reading leaves a trailing space, as in "2 月 ".
QStringList shown(const std::vector<CellReading>& rows) {
    QStringList out;
    for (const CellReading& r : rows)
        out << QStringLiteral("%1 %2 %3").arg(r.line).arg(r.base, r.reading);
    return out;
}

// Rebuilds each ruby's base by joining the Captions of cells firstCell through lastCell inclusive,
// and its morae joined by bars. A ruby on 夜空 split into three morae reads "夜空=よ|ぞ|ら".
QStringList rubiesOf(const LyricsDocument& doc) {
    QStringList out;
    for (const Ruby& r : doc.rubies) {
        QString base;
        for (int c = r.firstCell; c <= r.lastCell; ++c)
            base += doc.obj[std::size_t(c)].Caption;
        QStringList morae;
        for (const Mora& m : r.morae)
            morae << m.kana;
        out << base + u'=' + morae.join(u'|');
    }
    return out;
}

} // namespace

class TestReadingCommands : public QObject {
    Q_OBJECT

    QThread* askedOn_ = nullptr;

    // The loader copies the table, so each load gets its own proposer, and all of them report the
    // thread into askedOn_.
    void useTable(EditorFixture& f, std::map<QString, QString> readings) {
        f.context->readings().setLoader([this, readings] {
            return ProposerLoad{std::make_unique<TableProposer>(readings, &askedOn_), QString()};
        });
    }

    // Runs the menu command and waits for the analysis to end.
    static void propose(EditorFixture& f) {
        // The spy is made before the trigger so that a finished signal sent straight away is still
        // counted.
        QSignalSpy done(&f.context->readings(), &ReadingCommands::finished);
        QAction* item = f.window->action("mnuProposeReadings");
        QVERIFY(item->isEnabled());
        item->trigger();
        // Either the analysis is still running, with the menu item off meanwhile, or it has
        // already ended; both are accepted.
        QVERIFY(f.context->readings().busy() || done.count() == 1);
        QVERIFY(!item->isEnabled() || done.count() == 1);
        QVERIFY(done.count() == 1 || done.wait(10000));
        QVERIFY(item->isEnabled());
    }

private slots:
    // The proposals come back as 夜空, 光, 星, 月 in line order, and 月 has an empty reading. Erasing
    // index 1 drops 光, so 星 moves to index 1 and 月 to index 2 before their readings are edited.
    void checkedRowsBecomeRubiesInOneUndoStep() {
        EditorFixture f;
        f.load(QStringLiteral("[00:01:00]夜空に光る\n星と月\n"));
        useTable(f, {{QStringLiteral("夜空"), QStringLiteral("よぞら")},
                     {QStringLiteral("光"), QStringLiteral("ひか")},
                     {QStringLiteral("星"), QStringLiteral("ほし")},
                     {QStringLiteral("月"), QString()}});
        QStringList offered;
        f.context->readings().setReview([&](std::vector<CellReading> rows) {
            offered = shown(rows);
            // The user unchecks 光, corrects 星 and fills in 月.
            rows.erase(rows.begin() + 1);
            rows[1].reading = QStringLiteral("ぼし");
            rows[2].reading = QStringLiteral("つき");
            return std::optional(rows);
        });
        propose(f);
        // A non-null thread that differs from the test's own shows the proposer was called on
        // another thread.
        QVERIFY(askedOn_ && askedOn_ != QThread::currentThread());
        QCOMPARE(offered, QStringList({"1 夜空 よぞら", "1 光 ひか", "2 星 ほし", "2 月 "}));
        QCOMPARE(rubiesOf(f.doc), QStringList({"夜空=よ|ぞ|ら", "星=ぼ|し", "月=つ|き"}));
        QVERIFY(f.context->edits.isModified());

        // One undo removes all three rubies and clears the modified flag, so the whole batch was a
        // single step; redo brings all three back.
        f.window->action("mnuEditUndo")->trigger();
        QCOMPARE(rubiesOf(f.doc), QStringList());
        QVERIFY(!f.context->edits.isModified());
        f.window->action("mnuEditRedo")->trigger();
        QCOMPARE(rubiesOf(f.doc), QStringList({"夜空=よ|ぞ|ら", "星=ぼ|し", "月=つ|き"}));
    }

    // "|" typed in the list splits the reading where the user wants a stop, as in the ルビ…
    // dialog; the split survives undo and redo.
    void barsTypedInTheListBecomeTheStops() {
        EditorFixture f;
        // Each bar the user types marks a mora stop. さん|ぼん becomes two morae, not one per kana.
        f.load(QStringLiteral("[00:01:00]三本の志\n"));
        useTable(f, {{QStringLiteral("三本"), QStringLiteral("さんぼん")},
                     {QStringLiteral("志"), QStringLiteral("こころざし")}});
        f.context->readings().setReview([&](std::vector<CellReading> rows) {
            rows[0].reading = QStringLiteral("さん|ぼん");
            rows[1].reading = QStringLiteral("こころ|ざし");
            return std::optional(rows);
        });
        propose(f);
        const QStringList split{"三本=さん|ぼん", "志=こころ|ざし"};
        QCOMPARE(rubiesOf(f.doc), split);
        f.window->action("mnuEditUndo")->trigger();
        f.window->action("mnuEditRedo")->trigger();
        QCOMPARE(rubiesOf(f.doc), split);
    }

    // The same base twice, one occurrence checked: only it gets the reading, and the current
    // cell stays where it was.
    void oneOccurrenceOfABaseTakesItsReadingAlone() {
        EditorFixture f;
        f.load(QStringLiteral("[00:01:00]星と[00:02:00]星\n月\n"));
        f.views->goToCellAndPlace(3);
        useTable(f, {{QStringLiteral("星"), QStringLiteral("ほし")}});
        f.context->readings().setReview([&](std::vector<CellReading> rows) {
            // Removes the first 星, which is the one at cell 1, and keeps the other.
            rows.erase(rows.begin());
            return std::optional(rows);
        });
        propose(f);
        QCOMPARE(f.doc.rubies.size(), std::size_t(1));
        QCOMPARE(f.doc.rubies[0].firstCell, 3);
        QCOMPARE(f.doc.state.CursorIndex, 3);
    }

    void basesWithARubyAreNeitherListedNorChanged() {
        EditorFixture f;
        const QString path = f.path(QStringLiteral("song.kra"));
        // The file already holds a ruby on 夜空. The table offers 夜空 itself, 空 inside it, and 星, but
        // only 星 should reach the list.
        writeAll(path, QStringLiteral("[00:01:00]夜空に光る星\r\n\r\n@Ruby1=夜空,そら\r\n").toUtf8());
        QVERIFY(f.files->openLyricsFile(path));
        QCOMPARE(rubiesOf(f.doc), QStringList({"夜空=そ|ら"}));
        useTable(f, {{QStringLiteral("夜空"), QStringLiteral("よぞら")},
                     {QStringLiteral("空"), QStringLiteral("そら")},
                     {QStringLiteral("星"), QStringLiteral("ほし")}});
        QStringList offered;
        f.context->readings().setReview([&](std::vector<CellReading> rows) {
            offered = shown(rows);
            return std::optional(rows);
        });
        propose(f);
        QCOMPARE(offered, QStringList({"1 星 ほし"}));
        // The existing reading そら on 夜空 is kept, not replaced by the table's よぞら.
        QCOMPARE(rubiesOf(f.doc), QStringList({"夜空=そ|ら", "星=ほ|し"}));
    }

    void cancellingAddsNothing() {
        EditorFixture f;
        f.load(QStringLiteral("星\n"));
        useTable(f, {{QStringLiteral("星"), QStringLiteral("ほし")}});
        // An empty optional stands for the user cancelling the review.
        f.context->readings().setReview([](std::vector<CellReading>) {
            return std::optional<std::vector<CellReading>>();
        });
        propose(f);
        QCOMPARE(rubiesOf(f.doc), QStringList());
        // Cancelling must leave nothing on the undo stack, not even an empty step.
        QVERIFY(!f.context->edits.canUndo());
    }

    void withoutADictionaryTheUserIsToldOnce() {
        EditorFixture f;
        f.load(QStringLiteral("星\n"));
        // The loader returns no proposer, only the message, so the review is never reached.
        f.context->readings().setLoader(
            [] { return ProposerLoad{nullptr, kReadingDictionaryMissing}; });
        bool reviewed = false;
        f.context->readings().setReview([&](std::vector<CellReading> rows) {
            reviewed = true;
            return std::optional(rows);
        });
        propose(f);
        QVERIFY(!reviewed);
        // Exactly one box is shown, so the message is not repeated.
        QCOMPARE(f.prompts.boxes.size(), 1);
        QCOMPARE(f.prompts.boxes[0].title, QStringLiteral("読みを提案"));
        QCOMPARE(f.prompts.boxes[0].text, QStringLiteral("読みの辞書が見つかりません…"));
        QCOMPARE(rubiesOf(f.doc), QStringList());
    }

    void nothingToProposeIsSaid() {
        EditorFixture f;
        // Kana and Latin letters give the empty table nothing to match, so there are no proposals
        // at all.
        f.load(QStringLiteral("らららLove\n"));
        useTable(f, {});
        propose(f);
        QCOMPARE(f.prompts.boxes.size(), 1);
        QCOMPARE(f.prompts.boxes[0].text, QStringLiteral("読みを提案できる漢字はありません。"));
    }

    void onlyTheStandardViewWithCellsOffersIt() {
        EditorFixture f;
        f.load(QStringLiteral("星\n"));
        QVERIFY(f.window->action("mnuProposeReadings")->isEnabled());
        // Switching to the Text view turns the command off.
        f.views->selectView(ViewMode::Text);
        QVERIFY(!f.window->action("mnuProposeReadings")->isEnabled());
        QCOMPARE(f.window->action("mnuProposeReadings")->text(), QStringLiteral("読みを提案(&Y)…"));
    }

    void theDialogChecksWhatHasAReadingAndReturnsTheEdits() {
        // Each row holds line, first cell, last cell, base and reading. Rows with a reading start
        // checked; the row for 嗚 has none and starts unchecked.
        ReadingReviewDialog dialog({{1, 1, 2, QStringLiteral("夜空"), QStringLiteral("よぞら")},
                                    {1, 4, 4, QStringLiteral("光"), QStringLiteral("ひか")},
                                    {2, 7, 7, QStringLiteral("嗚"), QString()}});
        QTableWidget* t = dialog.table();
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->item(0, ReadingReviewDialog::LineColumn)->checkState(), Qt::Checked);
        QCOMPARE(t->item(2, ReadingReviewDialog::LineColumn)->checkState(), Qt::Unchecked);
        QCOMPARE(t->item(1, ReadingReviewDialog::BaseColumn)->text(), QStringLiteral("光"));
        QVERIFY(!(t->item(1, ReadingReviewDialog::BaseColumn)->flags() & Qt::ItemIsEditable));
        QVERIFY(t->item(1, ReadingReviewDialog::ReadingColumn)->flags() & Qt::ItemIsEditable);

        // Spaces around the typed text are trimmed, while the bar is kept as the user typed it.
        t->item(0, ReadingReviewDialog::ReadingColumn)->setText(QStringLiteral(" よ|ぞら "));
        t->item(1, ReadingReviewDialog::LineColumn)->setCheckState(Qt::Unchecked);
        // Typing a reading into an unchecked row checks it, as the next line verifies.
        t->item(2, ReadingReviewDialog::ReadingColumn)->setText(QStringLiteral("あ"));
        QCOMPARE(t->item(2, ReadingReviewDialog::LineColumn)->checkState(), Qt::Checked);
        // chosen() returns only the checked rows, in table order, with their edited readings; 光
        // drops out because it was unchecked.
        const std::vector<CellReading> expected = {
            {1, 1, 2, QStringLiteral("夜空"), QStringLiteral("よ|ぞら")},
            {2, 7, 7, QStringLiteral("嗚"), QStringLiteral("あ")}};
        QCOMPARE(dialog.chosen(), expected);

        auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("ApplyReadings"));
        QCOMPARE(apply->text(), QStringLiteral("すべて適用"));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("CancelReadings"))->text(),
                 QStringLiteral("キャンセル"));
        dialog.show();
        // Clicking the apply button accepts the dialog.
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // No loader is set here, so the installed dictionary answers, and the expected readings depend
    // on its contents.
    void theInstalledDictionaryFeedsTheList() {
        EditorFixture f;
        f.load(QStringLiteral("[00:01:00]二人で帰り道\n"));
        QStringList offered;
        f.context->readings().setReview([&](std::vector<CellReading> rows) {
            offered = shown(rows);
            return std::optional(rows);
        });
        propose(f);
        QCOMPARE(offered, QStringList({"1 二人 ふたり", "1 帰 かえ", "1 道 みち"}));
        QCOMPARE(rubiesOf(f.doc), QStringList({"二人=ふ|た|り", "帰=か|え", "道=み|ち"}));
    }
};

QTEST_MAIN(TestReadingCommands)
#include "tst_readingcommands.moc"
