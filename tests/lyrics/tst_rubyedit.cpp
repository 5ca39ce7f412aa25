// Changing rubies and their mora times: undo, the tag keys, removal, shift and the check.

#include "lyricstestutil.h"

#include "lyrics/documenteditor.h"
#include "lyrics/rubylines.h"
#include "lyrics/tagcheck.h"
#include "lyrics/tagkeys.h"
#include "lyrics/tagremoval.h"
#include "lyrics/tagshift.h"
#include "lyrics/timetag.h"
#include "lyrics/writer.h"

#include <QSignalSpy>
#include "settings/corevalues.h"

#include <QTest>

using namespace utamark;

namespace {

// Holds a loaded document with its editor and tag keys. The keys read the clock from `label` and
// record seeks in `seeks`, so key presses can be tested without a player. Members are initialised
// in declaration order, and each of `doc`, `edits` and `keys` is built from the one before it.
struct Editing {
    Settings settings = DefaultSettings();
    FixedCellMetrics metrics;
    LyricsDocument doc{metrics, CellLayoutFrom(settings)};
    DocumentEditor edits{doc};
    TagKeys keys{edits};
    // The time the keys read as "now", written as a tag without its brackets; press() replaces it.
    QString label = QStringLiteral("00:00:00");
    // Every seek the keys ask for: tags as given, and seconds as written by QString::number.
    QStringList seeks;

    explicit Editing(const QString& text) {
        LoadLyricsText(doc, text);
        // documentLoaded() follows the load, and rubyChangesAreUndoSteps relies on this: after
        // undoing everything it expects Modified to be false again.
        edits.documentLoaded();
        // The lambdas capture `this`, so an Editing must stay where it was built; a copy would
        // still read the old label. For example, "00:02:50" becomes "[00:02:50]" before TagToMsec.
        keys.currentTimeMsec = [this] { return std::int64_t(TagToMsec(u'[' + label + u']')); };
        keys.seekToTag = [this](const QString& tag) { seeks << tag; };
        keys.seekTo = [this](double s) { seeks << QString::number(s); };
    }
    // "first-last:kana[tag] …" per ruby, absolute times.
    QString rubies() const {
        QStringList out;
        for (const Ruby& r : doc.rubies) {
            QStringList morae;
            for (int k = 0; k < int(r.morae.size()); ++k) {
                // MoraMsec gives a mora's absolute time, or a negative value when it has none.
                // Such a mora is shown as its kana alone.
                const int ms = MoraMsec(doc, r, k);
                morae << r.morae[std::size_t(k)].kana + (ms < 0 ? QString() : MsecToTag(ms));
            }
            // For example "2-3:び し ま", or "1-2:あ[00:01:00] した" when the first mora carries its
            // base's time.
            out << QStringLiteral("%1-%2:").arg(r.firstCell).arg(r.lastCell) + morae.join(u' ');
        }
        return out.join(QStringLiteral(" / "));
    }
    // Where the keys stand: "cell.mora".
    QString stop() const {
        // For example "2.1" is the second mora of the ruby whose base starts at cell 2.
        return QStringLiteral("%1.%2").arg(doc.state.CursorIndex).arg(doc.state.CursorMora);
    }
    void press(int key, const QString& at = QString()) {
        // Only a null string keeps the previous label; an empty but non-null one would replace it.
        if (!at.isNull())
            label = at;
        keys.HandleTagKey(key);
    }
};

// Builds a ruby over cells first..last with untimed morae. The tests show "びしま" giving three
// morae, and "あ|した" giving あ and した.
Ruby rubyOver(int first, int last, QStringView input) {
    Ruby r{first, last, {}};
    for (const QString& kana : MoraeFromInput(input))
        r.morae.push_back({kana, QString()});
    return r;
}

} // namespace

class RubyEditTest : public QObject {
    Q_OBJECT
private slots:
    void rubyChangesAreUndoSteps() {
        Editing e(QStringLiteral("[00:01:00]明日[00:02:00]島"));
        // Each rubyChanged signal carries the first and last cell of the changed ruby.
        QSignalSpy changed(&e.edits, &DocumentEditor::rubyChanged);
        e.edits.setRuby(rubyOver(1, 2, u"あ|した"));
        QCOMPARE(e.rubies(), QStringLiteral("1-2:あ[00:01:00] した"));
        QCOMPARE(changed.size(), 1);
        // takeFirst() removes the signal, so the later check only sees signals from the steps that
        // follow.
        QCOMPARE(changed.takeFirst(), (QVariantList{1, 2}));
        QVERIFY(e.doc.state.Modified);
        // A ruby over cells of another replaces it, in the same step.
        e.edits.setRuby(rubyOver(2, 3, u"びしま"));
        QCOMPARE(e.rubies(), QStringLiteral("2-3:び し ま"));
        // The mora index counts from zero, so 2 is ま, the third mora of the ruby on cell 2.
        e.edits.setMoraTag(2, 2, QStringLiteral("[00:02:50]"));
        QCOMPARE(e.rubies(), QStringLiteral("2-3:び し ま[00:02:50]"));
        e.edits.undo();
        QCOMPARE(e.rubies(), QStringLiteral("2-3:び し ま"));
        e.edits.undo();
        QCOMPARE(e.rubies(), QStringLiteral("1-2:あ[00:01:00] した"));
        e.edits.redo();
        e.edits.redo();
        QCOMPARE(e.rubies(), QStringLiteral("2-3:び し ま[00:02:50]"));
        // Cell 3 is the last cell of the 2-3 ruby, and giving it removes that whole ruby.
        e.edits.removeRuby(3);
        QCOMPARE(e.rubies(), QString());
        e.edits.undo();
        QCOMPARE(e.rubies(), QStringLiteral("2-3:び し ま[00:02:50]"));
        QVERIFY(!changed.isEmpty());
        // Back to the loaded state: the document counts as saved again.
        while (e.edits.canUndo())
            e.edits.undo();
        QCOMPARE(e.rubies(), QString());
        QVERIFY(!e.doc.state.Modified);
        // A new change after undo drops the redo steps with their rubies.
        e.edits.setRuby(rubyOver(3, 3, u"しま"));
        QVERIFY(!e.edits.canRedo());
        // し shows [00:02:00], the tag in front of 島 (cell 3), because the first mora takes its
        // base's own time.
        QCOMPARE(e.rubies(), QStringLiteral("3-3:し[00:02:00] ま"));
    }

    // Space on 島 (しま) tags し — the base's own tag — then ま, then moves on; ←/→ go by mora,
    // Back clears and steps back, and undo puts the mora back too.
    void tagKeysStopAtEveryMora() {
        // The cells are あ 1, 島 2, 明 3, 日 4 and い 5. The @Ruby lines give rubies over 2-2 and 3-4.
        Editing e(QStringLiteral("あ島明日い\r\n\r\n@Ruby1=島,しま\r\n@Ruby2=明日,あした\r\n"));
        QCOMPARE(e.rubies(), QStringLiteral("2-2:し ま / 3-4:あ し た"));
        // Space tags the plain cell あ and moves to the first mora of the ruby on cell 2.
        e.press(vk::Space, QStringLiteral("00:01:00"));
        QCOMPARE(e.stop(), QStringLiteral("2.0"));
        e.press(vk::Space, QStringLiteral("00:02:00"));
        QCOMPARE(e.stop(), QStringLiteral("2.1"));
        // obj is indexed by cell number. The first mora's time is the base cell's own tag.
        QCOMPARE(e.doc.obj[2].ToolTipText, QStringLiteral("[00:02:00]"));
        e.press(vk::Space, QStringLiteral("00:02:50"));
        QCOMPARE(e.stop(), QStringLiteral("3.0"));
        e.press(vk::Space, QStringLiteral("00:03:00"));
        e.press(vk::Space, QStringLiteral("00:03:40"));
        e.press(vk::Space, QStringLiteral("00:03:80"));
        // The base's second cell is no stop: the next one is the cell after the base.
        QCOMPARE(e.stop(), QStringLiteral("5.0"));
        QCOMPARE(e.rubies(), QStringLiteral("2-2:し[00:02:00] ま[00:02:50] / "
                                            "3-4:あ[00:03:00] し[00:03:40] た[00:03:80]"));
        // Cell 4, inside the 明日 base, received no tag.
        QVERIFY(e.doc.obj[4].ToolTipText.isEmpty());

        // From cell 5, Left goes to the previous ruby's last mora and seeks to its time.
        e.press(vk::Left);
        QCOMPARE(e.stop(), QStringLiteral("3.2"));
        QCOMPARE(e.seeks.last(), QStringLiteral("[00:03:80]"));
        e.press(vk::Left);
        e.press(vk::Left);
        e.press(vk::Left);
        // Three more Lefts walk 3.1, 3.0 and then 2.1, the last mora of the earlier ruby.
        QCOMPARE(e.stop(), QStringLiteral("2.1"));
        QCOMPARE(e.seeks.last(), QStringLiteral("[00:02:50]"));
        e.press(vk::Right);
        QCOMPARE(e.stop(), QStringLiteral("3.0"));
        // Back clears the stop it stands on (あ, cell 3's own tag) and then steps back to 2.1.
        e.press(vk::Back);
        QCOMPARE(e.stop(), QStringLiteral("2.1"));
        QVERIFY(e.doc.obj[3].ToolTipText.isEmpty());
        // Delete clears ま at 2.1 and stays there.
        e.press(vk::Delete);
        QCOMPARE(e.rubies(), QStringLiteral("2-2:し[00:02:00] ま / 3-4:あ し[00:03:40] た[00:03:80]"));
        e.edits.undo();
        QCOMPARE(e.stop(), QStringLiteral("2.1"));
        QCOMPARE(e.rubies(), QStringLiteral("2-2:し[00:02:00] ま[00:02:50] / 3-4:あ し[00:03:40] "
                                            "た[00:03:80]"));
        // Undoing Back restores both the cleared tag on cell 3 and the stop 3.0.
        e.edits.undo();
        QCOMPARE(e.stop(), QStringLiteral("3.0"));
        QCOMPARE(e.doc.obj[3].ToolTipText, QStringLiteral("[00:03:00]"));
        // Clicked onto the second cell of a base, the keys start at the base's first mora.
        e.doc.GoToCell(4);
        e.press(vk::Space, QStringLiteral("00:04:00"));
        QCOMPARE(e.doc.obj[3].ToolTipText, QStringLiteral("[00:04:00]"));
        // After tagging the first mora, the keys move on within the base to 3.1.
        QCOMPARE(e.stop(), QStringLiteral("3.1"));
        // Return tags from a mora too; on the last line it stays on the cell.
        e.press(vk::Return, QStringLiteral("00:04:50"));
        // section(u'/', 1) keeps the text after the " / " separator, which is the second ruby. た
        // keeps its earlier [00:03:80].
        QCOMPARE(e.rubies().section(u'/', 1).trimmed(),
                 QStringLiteral("3-4:あ[00:04:00] し[00:04:50] た[00:03:80]"));
        QCOMPARE(e.stop(), QStringLiteral("3.0"));
    }

    void removalAndShiftTakeTheMorae() {
        // Cells are 島 1, あ 2, line end 3 and 島 4. The single @Ruby1 line reads both bases. ま's
        // [00:00:50] counts from its base, so it falls at 1500 and 3500.
        const QString text =
            QStringLiteral("[00:01:00]島[00:02:00]あ\r\n[00:03:00]島[00:04:00]\r\n\r\n"
                           "@Ruby1=島,し[00:00:50]ま\r\n");
        {
            Editing e(text);
            ShiftCellTags(e.edits, e.doc.lineCellsAt(4), 1000, true);
            QCOMPARE(e.rubies(),
                     QStringLiteral("1-1:し[00:01:00] ま[00:01:50] / 4-4:し[00:04:00] ま[00:04:50]"));
            // The whole document moves by -500 ms. For example し 1000 becomes 500 and ま 1500
            // becomes 1000, so the gap to the base stays at 500.
            ShiftCellTags(e.edits, {1, e.doc.state.LastCell}, -500, false);
            QCOMPARE(e.rubies(),
                     QStringLiteral("1-1:し[00:00:50] ま[00:01:00] / 4-4:し[00:03:50] ま[00:04:00]"));
            e.edits.undo();
            e.edits.undo();
            // Two undos give back the exact file text, line ends and @Ruby line included.
            QCOMPARE(CellsToFileText(e.doc), text);
        }
        for (const TagRemoval which : {TagRemoval::All, TagRemoval::Inner}) {
            Editing e(text);
            RemoveTags(e.edits, which);
            // All drops every time. Inner keeps the bases' own times, so し still shows them, but ま
            // loses its tag.
            QCOMPARE(e.rubies(), which == TagRemoval::All
                                     ? QStringLiteral("1-1:し ま / 4-4:し ま")
                                     : QStringLiteral("1-1:し[00:01:00] ま / 4-4:し[00:03:00] ま"));
            e.edits.undo();
            QCOMPARE(CellsToFileText(e.doc), text);
        }
    }

    // In the text, the window of a ruby line moves with the lyrics; its reading's times count
    // from the base and stay; other "@" lines are left as they are.
    void textShiftMovesWindowsNotReadings() {
        const QString text = QStringLiteral("[00:01:00]島[00:02:00]島\n\n@Offset=[00:01:00]\n"
                                            "@Ruby1=島,し[00:00:50]ま,,[00:02:00]\n"
                                            "@Ruby2=島,じま,[00:02:00]");
        QString moved = text;
        // Each replacement overwrites 10 characters, the width of a tag such as [00:01:00].
        // Positions refer to the original text and stay valid while every shifted tag keeps that
        // width.
        for (const TagReplacement& r : ShiftTextTags(text, {0, text.size()}, 1000))
            moved.replace(r.position, 10, r.tag);
        // The +1000 ms moves the lyrics tags and the ruby lines' trailing time fields. The mora
        // offset [00:00:50] and @Offset are unchanged.
        QCOMPARE(moved, QStringLiteral("[00:02:00]島[00:03:00]島\n\n@Offset=[00:01:00]\n"
                                       "@Ruby1=島,し[00:00:50]ま,,[00:03:00]\n"
                                       "@Ruby2=島,じま,[00:03:00]"));
    }

    void checkFindsMoraeOutOfOrder_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // "" when nothing is found
        // The text that the result's tagStart and tagLength select in the checked text.
        QTest::addColumn<QString>("selected");
        QTest::newRow("morae in order")
            << "[00:01:00]島[00:02:00]あ\r\n\r\n@Ruby1=島,し[00:00:50]ま" << "" << "";
        // き is at 1000, ょ at 1000+500=1500, and う at 1000+300=1300, below ょ. The selection is the
        // base's [00:01:00], not the mora's offset.
        QTest::newRow("a mora before the one before it")
            << "[00:01:00]島[00:02:00]あ\r\n\r\n@Ruby1=島,き[00:00:50]ょ[00:00:30]う"
            << "1 行目、ブロック 1のルビ「う」のタイムタグが直前のタグよりも値が小さいです。"
            << "[00:01:00]";
        // ま ends the reading at 1000+500=1500, but the next cell あ is tagged 1400.
        QTest::newRow("the next cell before the last mora")
            << "[00:01:00]島[00:01:40]あ\r\n\r\n@Ruby1=島,し[00:00:50]ま"
            << "1 行目、ブロック 2のタイムタグが直前のタグよりも値が小さいです。" << "[00:01:40]";
        // 日's [00:09:00] lies inside the 明日 base and is skipped, so は at 2000 raises nothing.
        QTest::newRow("a base's other cells take no part")
            << "[00:01:00]明[00:09:00]日[00:02:00]は\r\n\r\n@Ruby1=明日,あ[00:00:50]した" << "" << "";
        QTest::newRow("@ lines are no lines of the check")
            << "@Title=x\r\n[00:02:00]島\r\n[00:01:00]あ\r\n\r\n@Ruby1=島,しま"
            << "2 行目、ブロック 3のタイムタグが直前のタグよりも値が小さいです。" << "[00:01:00]";
    }
    void checkFindsMoraeOutOfOrder() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, selected);
        const TagCheckResult r = CheckTagsText(text, DefaultSettings().WideSymbols);
        QCOMPARE(r.found, !message.isEmpty());
        if (!r.found)
            return;
        QCOMPARE(r.text, message);
        // tagStart and tagLength index into the text as it was passed in.
        QCOMPARE(text.mid(r.tagStart, r.tagLength), selected);
    }

    // The text view and the recovery copy hold the document as text: the rubies and their times
    // come back from it.
    void textOfTheCellsKeepsTheRubies() {
        Editing e(QStringLiteral("[00:01:00]島[00:02:00]\r\n\r\n@Ruby1=島,しま"));
        // 1700 ms is absolute. The text below writes it as [00:00:70], the offset from the base's
        // 1000.
        e.edits.setMoraTag(1, 1, QStringLiteral("[00:01:70]"));
        const QString text = CellsToText(e.doc);
        QCOMPARE(text, QStringLiteral("[00:01:00]島[00:02:00]\r\n\r\n@Ruby1=島,し[00:00:70]ま"));
        Editing again(text);
        QCOMPARE(again.rubies(), e.rubies());
        // Replacing with the same text is still a new step, so it clears redo, and ま keeps 1700.
        e.edits.replaceText(text);
        QVERIFY(!e.edits.canRedo());
        QCOMPARE(e.rubies(), QStringLiteral("1-1:し[00:01:00] ま[00:01:70]"));
    }
};

QTEST_GUILESS_MAIN(RubyEditTest)
#include "tst_rubyedit.moc"
