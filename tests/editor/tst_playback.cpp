// Playback in the editor with the real player (no sound or picture output) on generated media:
// the transport commands, the position display and the tag keys.

#include "common/editorfixture.h"
#include "common/testmedia.h"
#include "editor/cellcanvas.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/textview.h"
#include "lyrics/mediatypes.h"
#include "lyrics/timetag.h"
#include "player/dragtipslider.h"
#include "player/transportpanel.h"
#include "player/videowindow.h"
#include "ui/fonts.h"
#include "ui/qtprompts.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <sys/stat.h>

using namespace utamark;

namespace {

// Thin helpers over the shared fixture: open goes through the playback controller, so a failed
// open raises the same prompt the menu would. label1 and label2 read the current and total time
// labels of the transport panel, and cell reads a document cell by the index that CursorIndex
// uses.
struct Editor : test::EditorFixture {
    bool open(const QString& path) { return playback->openMediaFile(path); }
    MediaPlayer& player() { return *playback->player(); }
    QString label1() const { return window->transportPanel()->currentTimeLabel()->text(); }
    QString label2() const { return window->transportPanel()->totalTimeLabel()->text(); }
    // A key as the user types it: to the window, reaching whatever has the focus.
    void key(Qt::Key k) { QTest::keyClick(window->windowHandle(), k); }
    const Cell& cell(int i) const { return doc.obj[i]; }
};

// Filled by initTestCase and shared by every test. A 3 s tone reads 00:03:00 in the total label,
// so labels are minutes, seconds and hundredths.
QString tone; // 3 s
QString clip; // 1.5 s with picture
// Holds the generated media for the whole run; the temporary directory removes it when the program
// exits.
QTemporaryDir mediaDir;

} // namespace

// Each test builds its own Editor, so cursor, settings and prompts start fresh; only the generated
// media files are shared.
class PlaybackTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test. If either file could not be generated, the QVERIFY stops the run
    // here instead of letting every open fail later.
    void initTestCase() {
        InstallFontSubstitutes();
        tone = test::makeTone(QDir(mediaDir.path()), QStringLiteral("tone.wav"), 3);
        clip = test::makeClip(QDir(mediaDir.path()), QStringLiteral("clip.avi"), 1.5);
        QVERIFY(QFile::exists(tone) && QFile::exists(clip));
    }

    // Worked case: at 1.234 s the label shows 00:01:23 (hundredths truncated). With
    // InputCorrection at -20, Space stores [00:01:21] in cell 1, moves the cursor and its frame to
    // cell 2 and marks the document modified.
    void spaceStoresTheTimeTheLabelShows() {
        Editor e;
        e.load(QStringLiteral("あいう"));
        QVERIFY(e.open(tone));
        // Set after the open, so only the tag, not the displayed position, is shifted.
        e.settings.InputCorrection = -20;
        e.player().setCurrentPosition(1.234);
        QCOMPARE(e.label1(), QStringLiteral("00:01:23"));
        e.key(Qt::Key_Space);
        QCOMPARE(e.cell(1).ToolTipText, QStringLiteral("[00:01:21]"));
        QCOMPARE(e.cell(1).Mark, CellMark::NewTag);
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QCOMPARE(e.label1(), QStringLiteral("00:01:23")); // Space does not seek
        QCOMPARE(e.window->canvas()->cursorFrame()->geometry(), e.window->canvas()->cellRect(2));
        QVERIFY(e.doc.state.Modified);
    }

    // The last argument marks the press as an autorepeat. Sent straight to the canvas with no
    // media open, it must leave cell 1 untagged and the cursor on cell 1.
    void heldSpaceTagsOnce() {
        Editor e;
        e.load(QStringLiteral("あいう"));
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(e.window->canvas(), &repeat);
        QCOMPARE(e.cell(1).ToolTipText, QString());
        QCOMPARE(e.doc.state.CursorIndex, 1);
    }

    // Real playback: two Spaces about 200 ms apart must store increasing tags. The 150 to 1500 ms
    // window leaves slack for timer and event-loop delays.
    void taggingWhilePlayingFollowsThePlayback() {
        Editor e;
        e.load(QStringLiteral("あいう"));
        QVERIFY(e.open(tone));
        e.window->action("mnuPlayBack")->trigger();
        // Comparing label strings works as a time comparison because the format is fixed width and
        // zero padded; this waits until at least 0.30 s has played.
        QTRY_VERIFY_WITH_TIMEOUT(e.label1() >= QStringLiteral("00:00:30"), 5000);
        e.key(Qt::Key_Space);
        QTest::qWait(200);
        e.key(Qt::Key_Space);
        e.window->action("mnuPause")->trigger();
        const int first = TagToMsec(e.cell(1).ToolTipText);
        const int second = TagToMsec(e.cell(2).ToolTipText);
        QVERIFY2(first >= 300, qPrintable(e.cell(1).ToolTipText));
        QVERIFY2(second - first >= 150 && second - first <= 1500, qPrintable(e.cell(2).ToolTipText));
        QCOMPARE(e.player().state(), PlayState::Paused);
    }

    void movesSeekToTheTagOfTheCellReached() {
        Editor e;
        e.load(QStringLiteral("あ[00:02:00]い[00:05:00]う\n[00:01:00]え"));
        QVERIFY(e.open(tone));
        e.key(Qt::Key_Right);
        QCOMPARE(e.label1(), QStringLiteral("00:02:00"));
        e.key(Qt::Key_Right);
        QCOMPARE(e.label1(), QStringLiteral("00:03:00")); // clamped to the end of the media
        e.key(Qt::Key_Down);
        QCOMPARE(e.doc.state.CurrentLine, 2);
        QCOMPARE(e.label1(), QStringLiteral("00:01:00"));
        e.key(Qt::Key_Home); // not a tag key: nothing moves
        QCOMPARE(e.doc.state.CursorIndex, 5);
        // Starts from cell 1 at 2.5 s to check where Backspace leaves the position.
        e.views->goToCellAndPlace(1);
        e.player().setCurrentPosition(2.5);
        e.key(Qt::Key_Backspace);
        QCOMPARE(e.label1(), QStringLiteral("00:00:00"));
    }

    // An angle delta of -120 is one notch toward the user. It moves down one line, and the canvas
    // rises by exactly one row pitch; +120 undoes both.
    void wheelMovesByLines() {
        Editor e;
        e.load(QStringLiteral("あ\nい\nう"));
        CellCanvas* canvas = e.window->canvas();
        const int top = canvas->y();
        const QPoint at = canvas->rect().center();
        QWheelEvent toward(at, canvas->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &toward);
        QCOMPARE(e.doc.state.CurrentLine, 2);
        QCOMPARE(canvas->y(), top - e.doc.RowPitch());
        QWheelEvent away(at, canvas->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &away);
        QCOMPARE(e.doc.state.CurrentLine, 1);
        QCOMPARE(canvas->y(), top);
    }

    void playWithNothingOpenMakesCellOneCurrentAndShowsIt() {
        Editor e;
        e.load(QStringLiteral("あい\nう\nえ\nお\nか\nき\nく"));
        const int lineOneTop = e.window->viewport()->placedCanvasTop();
        e.views->goToCellAndPlace(14);
        QCOMPARE(e.doc.state.CurrentLine, 7);
        // Proves the canvas scrolled more than a row first, so the later equality shows play moved
        // it back.
        QVERIFY(e.window->canvas()->y() < lineOneTop - e.doc.RowPitch());
        e.playback->play();
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QCOMPARE(e.doc.state.CurrentLine, 1);
        QCOMPARE(e.window->canvas()->y(), lineOneTop);
        QCOMPARE(e.window->canvas()->cursorFrame()->geometry(), e.window->canvas()->cellRect(1));
        QCOMPARE(e.player().state(), PlayState::Stopped);
    }

    void stopPutsTheDisplayBackToTheStart() {
        Editor e;
        e.load(QStringLiteral("あ\nい\nう"));
        QVERIFY(e.open(tone));
        e.views->goToCellAndPlace(5);
        e.playback->play();
        // Waits until playback has actually advanced, so the reset after stop is observable.
        QTRY_VERIFY(e.label1() != QStringLiteral("00:00:00"));
        e.window->action("mnuStop")->trigger();
        QCOMPARE(e.label1(), QStringLiteral("00:00:00"));
        QCOMPARE(e.window->transportPanel()->seekBar()->value(), 0);
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QCOMPARE(e.window->canvas()->y(), e.window->viewport()->placedCanvasTop());
        QCOMPARE(e.window->canvas()->cursorFrame()->geometry(), e.window->canvas()->cellRect(1));
        QCOMPARE(e.player().state(), PlayState::Stopped);
    }

    // Rewind while stopped leaves 2.00 s alone. Fast forward while playing runs past the 3 s end
    // and lands on the total, after which the player stops by itself.
    void rewindAndFastForwardOnlyWhilePlaying() {
        Editor e;
        QVERIFY(e.open(tone));
        e.player().setCurrentPosition(2.0);
        e.playback->rewind(); // stopped: nothing
        QCOMPARE(e.label1(), QStringLiteral("00:02:00"));
        e.playback->play();
        e.playback->fastForward(); // 5 s on: the end
        QCOMPARE(e.label1(), e.label2());
        QTRY_COMPARE(e.player().state(), PlayState::Stopped);
        // Loading lyrics keeps the open media; play from the last cell then restarts both the
        // cells and the media.
        e.load(QStringLiteral("あ\nい"));
        e.views->goToCellAndPlace(3);
        e.playback->play(); // at the end: cell 1 again, and the media from the start
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QTRY_VERIFY(e.label1() < QStringLiteral("00:01:00"));
    }

    // The prompts stub answers the file dialog with the tone and records the dialog's start folder
    // and filter.
    void openMediaFillsThePanel() {
        Editor e;
        e.settings.MediaFolder = mediaDir.path() + u'/';
        e.prompts.fileNames = {tone};
        e.window->action("mnuMP3Open")->trigger();
        QCOMPARE(e.prompts.dialogs[0].start, mediaDir.path() + u'/');
        // The filter the dialog opens with lists every format the player takes.
        const QStringList filters = QtNameFilters(e.prompts.dialogs[0].filter);
        QVERIFY(filters.size() >= 2);
        QVERIFY(filters[0].startsWith(QStringLiteral("メディアファイル(")));
        QVERIFY(filters.last().startsWith(QStringLiteral("すべてのファイル(*.*)")));
        // Takes the pattern list between the last '(' of the first filter and its closing bracket,
        // then splits it on spaces. Each audio and video extension must match one pattern,
        // case-insensitively, as "song." plus the extension.
        const QString first = filters[0].mid(filters[0].lastIndexOf(u'(') + 1).chopped(1);
        for (const QString& ext : kAudioExtensions + kVideoExtensions) {
            bool listed = false;
            for (const QString& pattern : first.split(u' '))
                listed = listed || QRegularExpression(
                                       QRegularExpression::wildcardToRegularExpression(pattern),
                                       QRegularExpression::CaseInsensitiveOption)
                                       .match(QStringLiteral("song.") + ext)
                                       .hasMatch();
            QVERIFY2(listed, qPrintable(ext));
        }
        QCOMPARE(e.label2(), QStringLiteral("00:03:00"));
        TransportPanel* panel = e.window->transportPanel();
        QCOMPARE(panel->mediaNameLabel()->text(), QStringLiteral("tone.wav"));
        // The seek bar counts milliseconds: 3 s gives a maximum of 3000.
        QCOMPARE(panel->seekBar()->maximum(), 3000);
        QCOMPARE(e.doc.state.MediaTitle, QStringLiteral("tone"));
        // Toolbar1Button10 stays disabled for audio and becomes enabled once a clip with picture
        // is open.
        QVERIFY(!e.window->action("Toolbar1Button10")->isEnabled());
        QVERIFY(!e.doc.state.Modified);

        QVERIFY(e.open(clip));
        QVERIFY(e.window->action("Toolbar1Button10")->isEnabled());
        QCOMPARE(e.playback->videoWindow().windowTitle(), QStringLiteral("clip.avi"));
        e.window->action("Toolbar1Button10")->trigger();
        QVERIFY(e.playback->videoWindow().isVisible());
        QVERIFY(e.open(tone)); // audio again: the video window goes and its button with it
        QVERIFY(!e.playback->videoWindow().isVisible());
        QVERIFY(!e.window->action("Toolbar1Button10")->isChecked());
    }

    // The .aiff copy is expected to be rejected. The check is for exactly one critical box whose
    // text is the path, a line break, then the reason.
    void unplayableMediaSaysSo() {
        Editor e;
        const QString unknown = mediaDir.filePath("tone.aiff");
        QFile::copy(tone, unknown);
        QVERIFY(!e.open(unknown));
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].title, QStringLiteral("ファイルを開けませんでした"));
        QCOMPARE(e.prompts.boxes[0].text,
                 unknown + QStringLiteral("\nファイルが存在しないか、対応していないファイル形式です。"));
        QCOMPARE(e.prompts.boxes[0].icon, PromptIcon::Critical);
    }

    // A folder or a FIFO named like a song is said to be what it is, not missing.
    void aFolderOrAPipeAsMediaIsNamedAsSuch_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder" << QStringLiteral("フォルダーです。ファイルを指定してください。");
        QTest::newRow("fifo") << "fifo"
                              << QStringLiteral("通常のファイルではありません（パイプやデバイスは開けません）。");
    }
    // Data driven: the song.wav path is made a folder with mkdir or a FIFO with the POSIX mkfifo.
    // Either way the open must fail with the row's reason after the path.
    void aFolderOrAPipeAsMediaIsNamedAsSuch() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Editor e;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("song.wav"));
        if (kind == u"folder")
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("song.wav")));
        else
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0666) == 0);
        QVERIFY(!e.open(path));
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].text, path + u'\n' + reason);
    }

    // Sets up a playing clip with its video window shown. A failed open must then change nothing:
    // player, duration, labels, title, video button and window.
    void failedOpenLeavesPlayerPanelAndVideoAsTheyWere() {
        Editor e;
        QVERIFY(e.open(clip));
        QAction* video = e.window->action("Toolbar1Button10");
        video->trigger();
        QVERIFY(e.playback->videoWindow().isVisible());
        e.playback->play();
        const QString total = e.label2();
        const QString bad = mediaDir.filePath(QStringLiteral("notaudio.mp3"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' under an .mp3 name: the extension passes the filter, so the failure
        // has to come from the player.
        f.write(QByteArray(4096, 'x'));
        f.close();

        QVERIFY(!e.open(bad));
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.player().state(), PlayState::Running);
        QVERIFY(std::abs(e.player().DurationTime() - 1.5) < 0.1);
        QCOMPARE(e.window->transportPanel()->mediaNameLabel()->text(), QStringLiteral("clip.avi"));
        QCOMPARE(e.label2(), total);
        QCOMPARE(e.doc.state.MediaTitle, QStringLiteral("clip"));
        QVERIFY(video->isEnabled() && video->isChecked());
        QVERIFY(e.playback->videoWindow().isVisible());
        QCOMPARE(e.playback->videoWindow().windowTitle(), QStringLiteral("clip.avi"));
        const QString before = e.label1();
        // A moving position proves playback went on, not just that the state flag reads Running.
        QTRY_VERIFY(e.label1() != before); // still playing
    }

    // Three single steps are expected to give a player volume of -100 and the tooltip 音量：7. Focus
    // returns to the cells afterwards, and a reopened file takes the slider's volume instead of a
    // default.
    void volumeSliderSetsThePlayer() {
        Editor e;
        QVERIFY(e.open(tone));
        QSlider* volume = e.window->transportPanel()->volumeSlider();
        volume->setFocus();
        volume->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        volume->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        volume->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(e.player().Volume(), -100);
        QCOMPARE(volume->toolTip(), QStringLiteral("音量：7"));
        QVERIFY(e.window->canvas()->hasFocus()); // the focus went back to the cells
        QVERIFY(e.open(tone));                   // a new file gets the slider's volume
        QCOMPARE(e.player().Volume(), -100);
    }
};

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(PlaybackTest)
#include "tst_playback.moc"
