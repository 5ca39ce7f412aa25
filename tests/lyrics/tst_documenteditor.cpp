/*
 * Checks DocumentEditor's undo history, driven through TagKeys key presses and through direct
 * calls to the editor. Each Session loads a text, marks it loaded, and gives TagKeys a clock that
 * reads whatever label holds at the moment of a press. The scripted tests turn letters into
 * presses, undo, redo, saves and text replacement, then compare cells, cursor, the modified flag
 * and redo. The joining tests do the same for timing nudges that merge into one step. The other
 * tests cover cursor and line after undo, odd tags, unchanged text, pending text edits and signal
 * counts.
 */
#include "common/cellstext.h"
#include "lyrics/documenteditor.h"
#include "lyrics/reader.h"
#include "lyrics/tagkeys.h"
#include "lyrics/timetag.h"
#include "lyrics/writer.h"
#include "settings/corevalues.h"

#include <QSignalSpy>
#include <QTest>

using namespace utamark;

namespace {

// A document on default settings with the tag keys over it; the label time is set per press.
struct Session {
    Settings settings = DefaultSettings();
    FixedCellMetrics metrics;
    LyricsDocument doc{metrics, CellLayoutFrom(settings)};
    DocumentEditor edits{doc};
    TagKeys keys{edits};
    QString label = QStringLiteral("00:00:00");

    explicit Session(const QString& text) {
        LoadLyricsText(doc, text);
        edits.documentLoaded();
        // The clock wraps label in brackets and converts it with TagToMsec, so each press is
        // stamped with whatever label holds at that moment.
        keys.currentTimeMsec = [this] { return std::int64_t(TagToMsec(u'[' + label + u']')); };
    }
    // An empty time keeps the previous label.
    void press(int key, const QString& time = QString()) {
        if (!time.isEmpty())
            label = time;
        keys.HandleTagKey(key);
    }
    // Captions joined by " | ", each with its tag in front, and ↓ for each line end, as in the
    // expected strings.
    QString cells() const { return test::CellsText(doc); }
};

} // namespace

class DocumentEditorTest : public QObject {
    Q_OBJECT
private slots:
    // Each script runs on "あい\nう"; letters: s=Space, d=Delete, l=Left, r=Right,
    // u=undo, y=redo, t=take in the text "か[00:09:00]き", S=save. The label time is the
    // press count in seconds.
    void undoAndRedo_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("canRedo");
        const QString plain = QStringLiteral("あ | い | ↓ | う | ↓");
        // The first press stamps あ with 00:01:00 and moves to cell 2; undo clears the tag, puts
        // the cursor back on 1 and leaves that step to redo.
        QTest::newRow("tag, undo") << "su" << plain << 1 << false << true;
        QTest::newRow("tag, undo, redo")
            << "suy" << "[00:01:00]あ | い | ↓ | う | ↓" << 2 << true << false;
        QTest::newRow("three tags, undo all") << "sssuuu" << plain << 1 << false << true;
        QTest::newRow("three tags, undo one")
            << "sssu" << "[00:01:00]あ | [00:02:00]い | ↓ | う | ↓" << 3 << true << true;
        QTest::newRow("moves are not steps") << "srru" << plain << 1 << false << true;
        QTest::newRow("clear, undo gives the tag back")
            << "sldu" << "[00:01:00]あ | い | ↓ | う | ↓" << 1 << true << true;
        QTest::newRow("delete on an untagged cell changes nothing")
            << "d" << plain << 1 << false << false;
        // n counts every letter, so the fifth letter s stamps 00:05:00; the two undone tags are
        // lost to redo.
        QTest::newRow("redo is gone after a new edit")
            << "ssuus" << "[00:05:00]あ | い | ↓ | う | ↓" << 2 << true << false;
        // The second tag is undone back to the state saved after the first, so the document is
        // unmodified.
        QTest::newRow("undo back to the saved state")
            << "sSsu" << "[00:01:00]あ | い | ↓ | う | ↓" << 2 << false << true;
        QTest::newRow("undo past the saved state is modified")
            << "sSu" << plain << 1 << true << true;
        QTest::newRow("redo onto the saved state")
            << "sSuy" << "[00:01:00]あ | い | ↓ | う | ↓" << 2 << false << false;
        // Undoing past the save and then tagging starts a new branch; the saved state can no
        // longer be reached, so the document stays modified.
        QTest::newRow("saved state dropped by a new branch")
            << "sSus" << "[00:04:00]あ | い | ↓ | う | ↓" << 2 << true << false;
        QTest::newRow("text taken in, undone")
            << "stu" << "[00:01:00]あ | い | ↓ | う | ↓" << 2 << true << true;
        QTest::newRow("text taken in, undone, redone")
            << "stuy" << "か | [00:09:00]き | ↓" << 1 << true << false;
        QTest::newRow("tag after text, undo both")
            << "tsuu" << plain << 1 << false << true;
    }
    void undoAndRedo() {
        QFETCH(QString, script);
        QFETCH(QString, cells);
        QFETCH(int, cursor);
        QFETCH(bool, modified);
        QFETCH(bool, canRedo);
        Session s(QStringLiteral("あい\nう"));
        int n = 0;
        for (QChar c : script) {
            // Pads the position to two digits: the fifth letter gives "00:05:00".
            const QString time = QStringLiteral("00:%1:00").arg(++n, 2, 10, QLatin1Char('0'));
            switch (c.unicode()) {
            case 's': s.press(vk::Space, time); break;
            case 'd': s.press(vk::Delete); break;
            case 'l': s.press(vk::Left); break;
            case 'r': s.press(vk::Right); break;
            case 'u': s.edits.undo(); break;
            case 'y': s.edits.redo(); break;
            case 'S': s.edits.markSaved(); break;
            case 't':
                s.edits.replaceText(QStringLiteral("か[00:09:00]き\n"));
                break;
            }
        }
        QCOMPARE(s.cells(), cells);
        QCOMPARE(s.doc.state.CursorIndex, cursor);
        QCOMPARE(s.edits.isModified(), modified);
        // The editor's flag and the document's state are both checked, because they have to agree.
        QCOMPARE(s.doc.state.Modified, modified);
        QCOMPARE(s.edits.canRedo(), canRedo);
    }

    void undoRestoresTheColourAndLineOfTheStep() {
        Session s(QStringLiteral("あ\nい"));
        s.doc.GoToCell(2);
        s.press(vk::Space, QStringLiteral("00:03:00")); // the line end: moves to line 2
        QCOMPARE(s.doc.state.CurrentLine, 2);
        QCOMPARE(s.doc.obj[2].Mark, CellMark::NewTag);
        s.edits.undo();
        QCOMPARE(s.doc.state.CursorIndex, 2);
        QCOMPARE(s.doc.state.CurrentLine, 1);
        QCOMPARE(s.doc.obj[2].Mark, CellMark::NoTag);
    }

    // A tag read from a file that is not in the form the editor writes comes back as it was.
    void undoGivesBackOddTagsAsWritten() {
        // The seconds field is past 59; undo puts back the tag text exactly as it was read, rather
        // than a form rebuilt from a time.
        Session s(QStringLiteral("[00:75:00]あ"));
        s.press(vk::Delete);
        QCOMPARE(s.doc.obj[1].ToolTipText, QString());
        s.edits.undo();
        QCOMPARE(s.doc.obj[1].ToolTipText, QStringLiteral("[00:75:00]"));
    }

    void aTextTakenInUnchangedIsNoStep() {
        Session s(QStringLiteral("[00:01:00]あい\nう"));
        // Taking in the document's own text changes nothing, so no step is made and the document
        // stays unmodified.
        s.edits.replaceText(CellsToText(s.doc));
        QVERIFY(!s.edits.canUndo());
        QVERIFY(!s.edits.isModified());
    }

    // Edits pending in the text view count as unsaved; a save of that text followed by taking
    // exactly it in leaves the document saved.
    void pendingTextEditsAndTheirSave() {
        Session s(QStringLiteral("あ"));
        // Pending changes mark the document modified; markSaved with the text clears that, and
        // taking in the same text then makes an undoable step that still matches the save, until
        // undo leaves it.
        s.edits.setPendingChanges(true);
        QVERIFY(s.doc.state.Modified);
        const QString text = QStringLiteral("[00:02:00]あ\n");
        s.edits.markSaved(text);
        QVERIFY(!s.doc.state.Modified);
        s.edits.replaceText(text);
        QVERIFY(s.edits.canUndo());
        QVERIFY(!s.doc.state.Modified);
        s.edits.undo();
        QVERIFY(s.doc.state.Modified);
    }

    // On "[00:01:00]あ[00:02:00]い[00:03:00]う" with い current; letters: + and - nudge the
    // current cell's tag by 10 ms as a joining step, r and l move right and left, u undo,
    // S save, d delete the current cell's tag (a plain step).
    void joiningStepsMergeARunOnOneCell_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("afterOneUndo");
        QTest::addColumn<bool>("canUndoThen");
        QTest::addColumn<bool>("modifiedThen");
        const QString start = QStringLiteral("[00:01:00]あ | [00:02:00]い | [00:03:00]う | ↓");
        // Tags count hundredths, so each 10 ms nudge adds 1 to the last field: three nudges take い
        // from 00:02:00 to 00:02:03, and one undo removes the whole run.
        QTest::newRow("a run is one step")
            << "+++" << "[00:01:00]あ | [00:02:03]い | [00:03:00]う | ↓" << start << false
            << false;
        QTest::newRow("a run back to its start leaves no step")
            << "++--" << start << start << false << false;
        // The cursor moves to う between the nudges, so each cell gets its own step, and one undo
        // reverts only う.
        QTest::newRow("another cell starts another step")
            << "+r+" << "[00:01:00]あ | [00:02:01]い | [00:03:01]う | ↓"
            << "[00:01:00]あ | [00:02:01]い | [00:03:00]う | ↓" << true << true;
        // The Delete on あ is a plain step, which ends the run on い; the next nudge starts a new
        // step, so undo goes back only to 00:02:01.
        QTest::newRow("a plain step in between ends the run")
            << "+ldr+" << "あ | [00:02:02]い | [00:03:00]う | ↓"
            << "あ | [00:02:01]い | [00:03:00]う | ↓" << true << true;
        QTest::newRow("undo ends the run")
            << "++u+" << "[00:01:00]あ | [00:02:01]い | [00:03:00]う | ↓" << start << false
            << false;
        // The first nudge is saved, so the undo of the second returns to a saved, unmodified
        // state.
        QTest::newRow("a save ends the run: undo goes back to what was saved")
            << "+S+" << "[00:01:00]あ | [00:02:02]い | [00:03:00]う | ↓"
            << "[00:01:00]あ | [00:02:01]い | [00:03:00]う | ↓" << true << false;
    }
    void joiningStepsMergeARunOnOneCell() {
        QFETCH(QString, script);
        QFETCH(QString, cells);
        QFETCH(QString, afterOneUndo);
        QFETCH(bool, canUndoThen);
        QFETCH(bool, modifiedThen);
        Session s(QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]う"));
        s.doc.GoToCell(2);
        const auto nudge = [&](int delta) {
            const int c = s.doc.state.CursorIndex;
            // Reads the current cell's tag as milliseconds, adds delta and writes it back as a
            // joining step with the Tag mark.
            s.edits.setTagJoining(c, MsecToTag(TagToMsec(s.doc.obj[c].ToolTipText) + delta), CellMark::Tag, 1);
        };
        for (QChar c : script) {
            switch (c.unicode()) {
            case u'+': nudge(+10); break;
            case u'-': nudge(-10); break;
            case u'r': s.press(vk::Right); break;
            case u'l': s.press(vk::Left); break;
            case u'd': s.press(vk::Delete); break;
            case u'u': s.edits.undo(); break;
            case u'S': s.edits.markSaved(); break;
            }
        }
        QCOMPARE(s.cells(), cells);
        s.edits.undo();
        QCOMPARE(s.cells(), afterOneUndo);
        QCOMPARE(s.edits.canUndo(), canUndoThen);
        QCOMPARE(s.doc.state.Modified, modifiedThen);
    }

    void signalsTellTheViewsOnce() {
        Session s(QStringLiteral("あい"));
        QSignalSpy cells(&s.edits, &DocumentEditor::cellsChanged);
        QSignalSpy modified(&s.edits, &DocumentEditor::modifiedChanged);
        QSignalSpy reset(&s.edits, &DocumentEditor::documentReset);
        s.press(vk::Space, QStringLiteral("00:01:00"));
        s.press(vk::Space, QStringLiteral("00:02:00"));
        // One signal for each press; the second names cell 2, the い it stamped.
        QCOMPARE(cells.count(), 2);
        QCOMPARE(cells.at(1).at(0).toInt(), 2);
        QCOMPARE(modified.count(), 1); // false -> true once
        s.edits.undo();
        s.edits.undo();
        // The second undo returns to the loaded state, so modifiedChanged fires again, now with
        // false.
        QCOMPARE(modified.count(), 2);
        QCOMPARE(modified.last().at(0).toBool(), false);
        s.edits.replaceText(QStringLiteral("う\n"));
        QCOMPARE(reset.count(), 1);
    }
};

// Runs the editor tests with a core application and no GUI.
QTEST_GUILESS_MAIN(DocumentEditorTest)
#include "tst_documenteditor.moc"
