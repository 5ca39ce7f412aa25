// Drops on the main window, as synthetic drag-and-drop events on each drop target: files open
// as lyrics or media by their names, only the first of several, only local ones; text and other
// data are refused and change nothing. Through tests/tools/xcb-run.sh also a real drag with the
// X pointer, from another window onto the cells and the edit box.

#include "common/testfiles.h"
#include "common/editorfixture.h"
#include "common/testmedia.h"
#include "editor/cellcanvas.h"
#include "files/filedrops.h"
#include "lyrics/textcodec.h"
#include "player/transportpanel.h"

#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace utamark;

namespace {

// Lives for the whole run, so the tone generated into it stays on disk for every test that copies
// it; QTemporaryDir removes the folder when the program ends.
QTemporaryDir mediaDir;
QString mp3;

using test::writeAll;

// Keeps the enter and drop answers apart, so a test can tell a target that refused at entry from
// one that refused only at the drop.
struct Dropped {
    bool entered = false; // the target said it would take the data
    bool taken = false;   // the drop was accepted
};

// A drag that enters the widget at `at`, moves and drops there.
Dropped drop(QWidget* target, const QMimeData& data, QPoint at) {
    // Sends enter, move and drop in the order a real drag produces them, synchronously through
    // sendEvent, so each isAccepted call reads the target's decision for that event. Only
    // CopyAction is offered and no modifiers are held. The move event's answer is not recorded.
    Dropped d;
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    d.entered = enter.isAccepted();
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &dropped);
    d.taken = dropped.isAccepted();
    return d;
}

// Writes a.kra as CP932 bytes holding one tagged cell, and b.kra holding "b", then loads the two
// untagged cells い and う. A drop that opens a file shows up as those two cells being replaced.
struct Editor : test::EditorFixture {
    Editor() {
        writeAll(path("a.kra"),
                 EncodeText(QStringLiteral("[00:00:20]あ"), TextEncoding::Cp932).bytes);
        writeAll(path("b.kra"), "b");
        load(QStringLiteral("いう"));
    }
    // The drop target of that name, with its view showing, and a point on it.
    QWidget* target(const QString& name, QPoint* at) {
        // Only the edit box needs the Text view. Every other name shows the standard view, so the
        // canvas it returns is the widget on screen.
        views->selectView(name == u"Text1" ? ViewMode::Text : ViewMode::Standard);
        *at = QPoint(5, 5);
        if (name == u"Text1")
            return window->textBox()->viewport();
        if (name == u"Picture2")
            return window->viewport();
        // "cell" drops on the centre of the cell rectangle at index 2. "Picture1" and any other
        // name fall through to the canvas at (5, 5).
        if (name == u"cell")
            *at = window->canvas()->cellRect(2).center();
        return window->canvas();
    }
    // The file name the transport panel's label shows for the opened media.
    QString mediaName() const { return window->transportPanel()->mediaNameLabel()->text(); }
};

QMimeData* files(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls += p.contains(u':') ? QUrl(p) : QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// Starts a drag of one local file when pressed, as a file manager does.
class FileDragSource final : public QWidget {
public:
    // Must be set before the press; the press offers exactly this one path.
    QString file;

protected:
    // QDrag::exec runs the whole drag inside this handler and returns only after the drop. The
    // drag takes ownership of the mime data, and the QDrag itself is parented to this widget.
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file)});
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }
};

} // namespace

class FileDropsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InstallFontSubstitutes();
        // Makes a one-second 440 Hz tone with ffmpeg's lavfi source. Every media test copies this
        // file, and a failure here stops the whole run.
        mp3 = QDir(mediaDir.path()).filePath(QStringLiteral("tone.mp3"));
        QVERIFY(test::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", mp3}));
    }

    // Only the first URL counts. A remote first item gives an empty result even though the second
    // item is local, and so do plain text that reads as a path and a null pointer.
    void firstDroppedFileIsTheFirstItemWhenLocal() {
        std::unique_ptr<QMimeData> several(files({"/m/a.kra", "/m/b.mp3"}));
        QCOMPARE(FirstDroppedFile(several.get()), QStringLiteral("/m/a.kra"));
        std::unique_ptr<QMimeData> remoteFirst(files({"https://example.org/a.kra", "/m/b.kra"}));
        QCOMPARE(FirstDroppedFile(remoteFirst.get()), QString());
        QMimeData text;
        text.setText(QStringLiteral("/m/a.kra"));
        QCOMPARE(FirstDroppedFile(&text), QString());
        QCOMPARE(FirstDroppedFile(nullptr), QString());
    }

    void droppedFilesOpenTheFirst_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("edit box Text1") << "Text1";
        QTest::newRow("cell view Picture2") << "Picture2";
        QTest::newRow("cell area Picture1") << "Picture1";
        QTest::newRow("a cell") << "cell";
    }
    // Of the three files dropped, only a.kra opens. The cell あ shows its CP932 bytes were decoded,
    // and the empty media path shows the mp3 was not opened as well. QTRY_COMPARE keeps the event
    // loop running until the opening, which may be queued, has happened.
    void droppedFilesOpenTheFirst() {
        QFETCH(QString, target);
        Editor e;
        QPoint at;
        QWidget* w = e.target(target, &at);
        QVERIFY(w->acceptDrops());
        std::unique_ptr<QMimeData> data(files({e.path("a.kra"), e.path("b.kra"), mp3}));
        const Dropped d = drop(w, *data, at);
        QVERIFY(d.entered && d.taken);
        QTRY_COMPARE(e.doc.state.LyricsPath, e.path("a.kra"));
        QCOMPARE(e.cells(), QStringLiteral("[00:00:20]あ | ↓"));
        QCOMPARE(e.shownTitle(), QStringLiteral("Utamark - a.kra"));
        QVERIFY(e.playback->mediaPath().isEmpty());
        QVERIFY(e.prompts.boxes.isEmpty());
    }

    // Each of the three main targets gets both kinds of data, making six rows; dropping on a
    // single cell is not among them.
    void otherDroppedDataIsRefused_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("what");
        for (const char* target : {"Text1", "Picture2", "Picture1"}) {
            QTest::addRow("text on %s", target) << target << "text";
            QTest::addRow("a web address on %s", target) << target << "url";
        }
    }
    // The text data carries a real local path, yet it must be refused: only URLs count as files.
    void otherDroppedDataIsRefused() {
        QFETCH(QString, target);
        QFETCH(QString, what);
        Editor e;
        QPoint at;
        QWidget* w = e.target(target, &at);
        const QString textBefore = e.window->textBox()->text();
        std::unique_ptr<QMimeData> data;
        if (what == u"text") {
            data = std::make_unique<QMimeData>();
            data->setText(e.path("a.kra"));
        } else {
            data.reset(files({"https://example.org/song.kra"}));
        }
        const Dropped d = drop(w, *data, at);
        QVERIFY(!d.entered && !d.taken);
        // Gives any queued opening time to run. A check for nothing having changed cannot poll
        // with QTRY, so it has to wait a fixed time.
        QTest::qWait(20);
        QCOMPARE(e.window->textBox()->text(), textBefore);
        QCOMPARE(e.cells(), QStringLiteral("い | う | ↓"));
        QVERIFY(e.doc.state.LyricsPath.isEmpty());
        // Besides no file being opened, the text box was not edited by the drop either.
        QVERIFY(!e.doc.state.Modified);
        QVERIFY(e.prompts.boxes.isEmpty());
    }

    void droppedMediaOpensByTheEndOfItsName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("mp3") << "song.mp3" << true;
        QTest::newRow("upper case") << "SONG.MP3" << true;
        QTest::newRow("newer format") << "song.flac" << true;
        QTest::newRow("avi is not taken") << "clip.avi" << false;
        QTest::newRow("mixed case is not taken") << "song.Mp3" << false;
    }
    // AutoLoad = 1 makes opening media also look for lyrics of the same name, which the LyricsPath
    // check at the end depends on.
    void droppedMediaOpensByTheEndOfItsName() {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        Editor e;
        e.settings.AutoLoad = 1;
        // Lyrics of the same name: taken only beside a lower-case media name.
        writeAll(e.path(name.left(4) + ".kra"), "x");
        const QString file = e.path(name);
        // The copy is real audio, so the player can actually open the file by its new name.
        QVERIFY(QFile::copy(mp3, file));
        QPoint at;
        std::unique_ptr<QMimeData> data(files({file}));
        drop(e.target("Picture1", &at), *data, at);
        // Rejected names only get the fixed wait; nothing must open and no box may appear.
        if (!opens) {
            QTest::qWait(20);
            QVERIFY(e.playback->mediaPath().isEmpty());
            QVERIFY(e.prompts.boxes.isEmpty());
            return;
        }
        QTRY_COMPARE(e.playback->mediaPath(), file);
        QCOMPARE(e.mediaName(), name);
        QCOMPARE(e.doc.state.LyricsPath,
                 name.startsWith(u's') ? e.path(QStringLiteral("song.kra")) : QString());
    }

    void realDragFromAnotherWindowOpensTheFile_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("a cell") << "cell";
        QTest::newRow("edit box Text1") << "Text1";
    }
    void realDragFromAnotherWindowOpensTheFile() {
        QFETCH(QString, target);
        // The drag is driven through the X pointer with xdotool, so it can only run on the xcb
        // platform.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("a real drag needs X11");
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            QSKIP("xdotool is not installed (tools/deps.sh installs it)");
        Editor e;
        QPoint at;
        QWidget* w = e.target(target, &at);
        FileDragSource source;
        source.file = e.path("a.kra");
        source.resize(120, 60);
        // Placed 20 px right of the main window's frame, so the source never covers the target.
        source.move(e.window->frameGeometry().right() + 20, 100);
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source));
        // Gives the window time to settle before the pointer is moved onto it.
        QTest::qWait(300);
        // The centre of the 120×60 source; the press lands here and starts the drag.
        const QPoint from = source.mapToGlobal(QPoint(60, 30));
        const QPoint to = w->mapToGlobal(at);
        const auto arg = [](int v) { return QString::number(v); };
        QProcess drag;
        // Each step is followed by a 0.3 s pause. The pointer passes through an intermediate point
        // to reach the target, and the extra 1 px move there gives the target motion at its final
        // spot before the button is released.
        drag.start(xdotool, {"mousemove",
                             arg(from.x()),
                             arg(from.y()),
                             "sleep",
                             "0.3",
                             "mousedown",
                             "1",
                             "sleep",
                             "0.3",
                             "mousemove",
                             arg(from.x() - 30),
                             arg(from.y() + 10),
                             "sleep",
                             "0.3",
                             "mousemove",
                             arg(to.x()),
                             arg(to.y()),
                             "sleep",
                             "0.3",
                             "mousemove",
                             arg(to.x() + 1),
                             arg(to.y()),
                             "sleep",
                             "0.3",
                             "mouseup",
                             "1"});
        // The drag's exec runs inside the source's press handler. QTRY keeps processing events, so
        // the drag can finish while xdotool, allowed up to 10 s, completes.
        QTRY_VERIFY_WITH_TIMEOUT(drag.state() == QProcess::NotRunning, 10000);
        QTRY_COMPARE(e.doc.state.LyricsPath, e.path("a.kra"));
        QCOMPARE(e.cells(), QStringLiteral("[00:00:20]あ | ↓"));
    }
};

QTEST_MAIN(FileDropsTest)
#include "tst_filedrops.moc"
