// The text view's edit box on the platform it runs on: pasting, dragging and the pop-up
// commands, and which changes count as the user's. Run on offscreen and, through
// tests/tools/xcb-run.sh, on X11 with a window manager, where the clipboard and the selection
// are real.

#include "common/editorfixture.h"
#include "ui/fonts.h"
#include "editor/textview.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace utamark;

namespace {

// Adds to the shared editor fixture the steps these tests repeat on the text view: reaching its
// box, opening its pop-up menu by item name, and a middle click on its viewport.
struct Editor : test::EditorFixture {
    LyricsTextEdit* text() const { return window->textBox(); }
    // The text view showing `lyrics`, the caret at `caret`, nothing changed yet.
    void show(const QString& lyrics, int caret) {
        load(lyrics);
        views->selectView(ViewMode::Text);
        // The pair is start and length, as the cut rows below show: {0, 1} covers あ and leaves い,
        // while a length of zero only places the caret, so nothing is selected after show().
        text()->setSelection({caret, 0});
    }
    void popup(const char* item) {
        // The menu is brought up to date before the lookup, so the enabled state of each action
        // matches the current selection and clipboard; the lookup is by object name, so the names
        // passed in must match the actions' object names.
        text()->updatePopupMenu();
        text()->popupMenu()->findChild<QAction*>(QString::fromLatin1(item))->trigger();
    }
    void middleClick() {
        QWidget* area = text()->viewport();
        // The point (1, 4) lies just inside the viewport's top-left corner, on the first line, so
        // a paste there lands before the first character, as the middle-click row's expected text
        // shows.
        QTest::mouseClick(area, Qt::MiddleButton, {}, QPoint(1, 4));
    }
};

// Leaves nothing on the clipboard or in the selection, as on a desktop where nothing was copied.
void emptyClipboards() {
    QClipboard* c = QGuiApplication::clipboard();
    c->clear(QClipboard::Clipboard);
    // Only platforms with a selection buffer, such as X11, have a second clipboard to clear;
    // offscreen has none.
    if (c->supportsSelection())
        c->clear(QClipboard::Selection);
    // Lets the clipboard changes be delivered before the test goes on to paste.
    QCoreApplication::processEvents();
}

void drop(QWidget* area, QMimeData* data, QPoint at) {
    // Sends enter, move and drop in the order a real drag delivers them, each with the copy action
    // and the left button; sendEvent handles each one before returning.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &move);
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &dropped);
}

} // namespace

class TextViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutes(); }

    void pasteWithNothingToPasteLeavesTheText() {
        Editor e;
        e.show(QStringLiteral("あい\nう"), 1);
        emptyClipboards();
        // All three ways of pasting are tried with both clipboards empty: Ctrl+V, the pop-up Paste
        // and a middle click, and the text must come through unchanged.
        QTest::keyClick(e.text(), Qt::Key_V, Qt::ControlModifier);
        e.popup("mnuPaste");
        e.text()->setSelection({2, 0});
        e.middleClick();
        QCOMPARE(e.text()->text(), QStringLiteral("あい\nう"));
    }

    void onlyPlainTextIsInserted() {
        Editor e;
        e.show(QStringLiteral("あい"), 1);
        // The clipboard takes ownership of the data passed to setMimeData, so it is not deleted
        // here.
        auto* html = new QMimeData;
        html->setHtml(QStringLiteral("<b>太字</b>"));
        QGuiApplication::clipboard()->setMimeData(html);
        // Data that carries only HTML inserts nothing.
        QTest::keyClick(e.text(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text()->text(), QStringLiteral("あい"));

        // Both "\r\n" and a lone "\r" become paragraph breaks: inserted at caret 1, between あ and
        // い, the result is あx, y, zい, which is three blocks.
        QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny\rz"));
        QTest::keyClick(e.text(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text()->text(), QStringLiteral("あx\ny\nzい"));
        QCOMPARE(e.text()->document()->blockCount(), 3);
    }

    void everyChangeByTheUserMarksTheDocumentChanged_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("after");
        // Cut and delete of the selected あ leave い; pop-up paste replaces あ with the tag; a middle
        // click inserts the tag at the clicked spot without replacing anything.
        QTest::newRow("pop-up cut") << "cut"
                                    << "い";
        QTest::newRow("pop-up delete") << "delete"
                                       << "い";
        QTest::newRow("pop-up paste") << "paste"
                                      << "[00:01:00]い";
        QTest::newRow("middle-click paste") << "middle"
                                            << "[00:01:00]あい";
    }
    void everyChangeByTheUserMarksTheDocumentChanged() {
        QFETCH(QString, how);
        QFETCH(QString, after);
        if (how == u"middle" && !QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no selection to paste by middle click");
        Editor e;
        e.show(QStringLiteral("あい"), 0);
        const QString tag = QStringLiteral("[00:01:00]");
        QGuiApplication::clipboard()->setText(tag);
        if (how == u"cut" || how == u"delete") {
            e.text()->setSelection({0, 1});
            e.popup(how == u"cut" ? "mnuCut" : "mnuDelete");
        } else if (how == u"paste") {
            e.text()->setSelection({0, 1});
            e.popup("mnuPaste");
        } else {
            // The middle click pastes from the selection buffer rather than the clipboard, so the
            // tag is put there as well.
            QGuiApplication::clipboard()->setText(tag, QClipboard::Selection);
            e.middleClick();
        }
        QCOMPARE(e.text()->text(), after);
        QVERIFY(e.doc.state.Modified);
        // The change reaches the cells and the saved text.
        e.views->selectView(ViewMode::Standard);
        QCOMPARE(e.files->documentText(), after + QStringLiteral("\r\n"));
    }

    // Dropped data from outside is a file to open or nothing: text is not inserted.
    void droppedTextIsNotInserted() {
        Editor e;
        e.show(QStringLiteral("あい"), 0);
        // The data lives on the stack because no clipboard takes ownership of it here.
        QMimeData data;
        data.setText(QStringLiteral("[00:01:00]"));
        drop(e.text()->viewport(), &data, QPoint(1, 4));
        // Runs anything the drop queued, so a late insertion or a message box would show up in the
        // checks below.
        QCoreApplication::processEvents();
        QCOMPARE(e.text()->text(), QStringLiteral("あい"));
        QVERIFY(!e.doc.state.Modified);
        QVERIFY(e.prompts.boxes.isEmpty());
    }

    // A real drag of the selection with the X pointer, which only a real X server carries.
    void dragMovingTheSelectionMarksTheDocumentChanged() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("a real drag needs X11");
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            QSKIP("xdotool is not installed (tools/deps.sh installs it)");
        Editor e;
        e.show(QStringLiteral("あい\nうえお"), 0);
        LyricsTextEdit* t = e.text();
        // Gives the window time to appear and lay out before caret positions are measured on
        // screen.
        QTest::qWait(300);
        // Maps a text position to a global screen point 2 px right of the caret's left edge, at
        // its vertical centre, which is where xdotool moves the real pointer.
        const auto at = [t](int position) {
            QTextCursor c(t->document());
            c.setPosition(position);
            const QRect r = t->cursorRect(c);
            return t->viewport()->mapToGlobal(QPoint(r.left() + 2, r.center().y()));
        };
        // From lies 4 px further into the selected あ, so the press starts a drag rather than a new
        // selection; position 6 is the end of うえお (あ 0, い 1, break 2, う 3, え 4, お 5).
        const QPoint from = at(0) + QPoint(4, 0);
        const QPoint to = at(6);
        t->setSelection({0, 1});
        const auto arg = [](int v) { return QString::number(v); };
        QProcess drag;
        // Press, a short move of (20, 8) to get past the drag threshold, then the move to the
        // target, a 1 px nudge and the release; the sleeps give the window time to handle each
        // step.
        drag.start(xdotool, {QStringLiteral("mousemove"), arg(from.x()), arg(from.y()),
                             QStringLiteral("sleep"), QStringLiteral("0.3"),
                             QStringLiteral("mousedown"), QStringLiteral("1"),
                             QStringLiteral("sleep"), QStringLiteral("0.3"),
                             QStringLiteral("mousemove"), arg(from.x() + 20), arg(from.y() + 8),
                             QStringLiteral("sleep"), QStringLiteral("0.3"),
                             QStringLiteral("mousemove"), arg(to.x()), arg(to.y()),
                             QStringLiteral("sleep"), QStringLiteral("0.3"),
                             QStringLiteral("mousemove"), arg(to.x() + 1), arg(to.y()),
                             QStringLiteral("sleep"), QStringLiteral("0.3"),
                             QStringLiteral("mouseup"), QStringLiteral("1")});
        // Waits up to 10 s for xdotool to exit, then gives the moved text the default QTRY timeout
        // to appear.
        QTRY_VERIFY_WITH_TIMEOUT(drag.state() == QProcess::NotRunning, 10000);
        QTRY_COMPARE(t->text(), QStringLiteral("い\nうえおあ"));
        QVERIFY(e.doc.state.Modified);
    }

    void changesTheProgramMakesLeaveTheDocumentUnchanged() {
        Editor e;
        e.show(QStringLiteral("[00:01:00]あい\nう"), 0);
        // A round trip through the standard view rewrites the text box but is not the user's
        // change.
        e.views->selectView(ViewMode::Standard);
        e.views->selectView(ViewMode::Text);
        QVERIFY(!e.doc.state.Modified);
        const QString path = e.path(QStringLiteral("song.kra"));
        // With no file name queued in the prompts, the save dialog counts as cancelled.
        e.files->saveAsKra(); // cancelled: nothing written
        e.prompts.fileNames = {path};
        QVERIFY(e.files->saveAsKra() == SaveResult::Saved);
        QVERIFY(e.files->openLyricsFile(path));
        QVERIFY(!e.doc.state.Modified);
        // A new document also clears the text box without marking anything changed.
        e.files->newDocument();
        QVERIFY(!e.doc.state.Modified);
        QVERIFY(e.text()->text().isEmpty());
    }
};

QTEST_MAIN(TextViewTest)
#include "tst_textview.moc"
