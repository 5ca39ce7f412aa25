// The waveform lane in the whole editor, with the real player and decoder on generated media.

#include "common/editorfixture.h"
#include "common/soundmedia.h"
#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/waveformlane.h"
#include "editor/waveformsetup.h"
#include "lyrics/timetag.h"
#include "waveform/decoder.h"
#include "waveform/spectrogram.h"
#include "waveform/waveformloader.h"

#include <QAction>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWheelEvent>
#include <cmath>

using namespace utamark;
using namespace utamark::test;

namespace {

struct Editor : EditorFixture {
    Editor() : EditorFixture([](EditorContext::Options& o) { o.waveform = true; }) {}
    WaveformSetup* setup = context->waveform();
    WaveformLane& lane() { return setup->lane(); }

    // Opens media and waits for its waveform (or its failure).
    bool openMedia(const QString& path) {
        QSignalSpy ready(&setup->loader(), &WaveformLoader::ready);
        QSignalSpy failed(&setup->loader(), &WaveformLoader::failed);
        if (!playback->openMediaFile(path))
            return false;
        return ready.wait(30000) || !failed.isEmpty();
    }

    void drag(int fromMs, int toMs, Qt::KeyboardModifiers modifiers = {}) {
        const int y = lane().height() / 2;
        const QPoint from(lane().xForMs(fromMs), y);
        const QPoint to(lane().xForMs(toMs), y);
        QTest::mousePress(&lane(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, lane().mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(&lane(), &move);
        QTest::mouseRelease(&lane(), Qt::LeftButton, modifiers, to);
    }

    void key(Qt::Key k) { QTest::keyClick(window->windowHandle(), k); }

    void wheel(int x, int steps, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint at(x, lane().height() / 2);
        QWheelEvent e(at, lane().mapToGlobal(at), {}, QPoint(0, 120 * steps), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&lane(), &e);
    }

    // The lane shows the markers of the current cell's line and no other, and (unless a song
    // is followed) the current cell's tag.
    QString whatIsWrong() {
        const CellRange line = doc.lineCellsAt(doc.state.CursorIndex);
        QList<int> expected, shown;
        for (int i = line.first; i <= line.last; ++i)
            if (IsTimeTag(doc.obj[i].ToolTipText))
                expected += i;
        for (const auto& m : lane().markers())
            shown += m.id;
        std::sort(shown.begin(), shown.end());
        if (shown != expected)
            return QStringLiteral("cell %1: markers of cells %2, not %3")
                .arg(doc.state.CursorIndex)
                .arg(QVariant::fromValue(shown).toStringList().join(u','),
                     QVariant::fromValue(expected).toStringList().join(u','));
        const int cell = doc.state.CursorIndex;
        if (IsTimeTag(doc.obj[cell].ToolTipText)) {
            const int ms = TagToMsec(doc.obj[cell].ToolTipText);
            if (ms < lane().span().fromMs || ms > lane().span().toMs)
                return QStringLiteral("cell %1 at %2 ms outside %3..%4")
                    .arg(cell)
                    .arg(ms)
                    .arg(lane().span().fromMs)
                    .arg(lane().span().toMs);
        }
        return {};
    }
};

QString laneStatePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/waveform.ini");
}

} // namespace

class TestWaveformLane : public QObject {
    Q_OBJECT
    QTemporaryDir media_;
    QString clicks_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        clicks_ = makeClickTrack(QDir(media_.path()), QStringLiteral("clicks.wav"));
    }

    // The lane's remembered looks would carry from one test to the next.
    void init() { QFile::remove(laneStatePath()); }
    void cleanupTestCase() { QFile::remove(laneStatePath()); }

    void laneFollowsEveryChangeOfTheCurrentCell() {
        Editor e;
        QVERIFY(e.openMedia(clicks_));
        e.load(QStringLiteral("[00:00:30]あ[00:00:60]い\n[00:01:00]う[00:01:50]え\n"
                              "[00:02:00]お[00:03:00]か\n"));
        const auto check = [&](const char* after) {
            const QString wrong = e.whatIsWrong();
            QVERIFY2(wrong.isEmpty(), qPrintable(QString::fromLatin1(after) + QStringLiteral(": ") + wrong));
        };
        e.views->goToCellAndPlace(1);
        check("start");
        e.key(Qt::Key_Down);
        QCOMPARE(e.doc.state.CurrentLine, 2);
        check("Down");
        e.key(Qt::Key_Right);
        check("Right");
        e.key(Qt::Key_Up);
        check("Up");
        // A click on a cell of the third line.
        const Cell& far = e.doc.obj[8];
        QCOMPARE(far.Caption, QStringLiteral("か"));
        QTest::mouseClick(e.window->canvas(), Qt::LeftButton, {},
                          QPoint(far.Left + far.Width / 2, far.Top + far.Height / 2));
        QCOMPARE(e.doc.state.CursorIndex, 8);
        check("click");
        // Tag keys, at a time past the line's tags, move on to the next line.
        e.views->goToCellAndPlace(4);
        e.playback->player()->setCurrentPosition(3.2);
        for (int i = 0; i < 3; ++i) {
            e.key(Qt::Key_Space);
            check("Space");
        }
        e.window->edits().undo();
        check("undo");
        e.window->action("mnuPlayBack")->trigger();
        QTest::qWait(300);
        QTRY_VERIFY(e.lane().position() > 3.2);
        e.window->action("mnuStop")->trigger();
        QCOMPARE(e.doc.state.CursorIndex, 1);
        check("stop");
        // The playback line goes back to the start with the time display.
        QCOMPARE(e.lane().position(), 0.0);
    }

    void wheelZoomsWithinLimitsAndScrollsInTime() {
        Editor e;
        QVERIFY(e.openMedia(clicks_));
        e.load(QStringLiteral("[00:00:30]あ[00:01:00]い[00:02:00]う\n[00:03:00]え\n"));
        e.views->goToCellAndPlace(2);
        const int x = e.lane().width() / 4;
        const int anchor = e.lane().msForX(x);
        e.wheel(x, 30, Qt::ControlModifier);
        QCOMPARE(e.lane().widthMs(), 500.0);
        // The time under the pointer stays under it.
        QVERIFY(std::abs(e.lane().msForX(x) - anchor) <= 2);
        e.wheel(x, -1, Qt::ControlModifier);
        QCOMPARE(e.lane().widthMs(), 625.0);
        e.wheel(x, -40, Qt::ControlModifier);
        QCOMPARE(e.lane().widthMs(), 60000.0);
        e.wheel(x, 2, Qt::ControlModifier);
        QCOMPARE(e.lane().widthMs(), 60000.0 / 1.25 / 1.25);

        // The wheel alone moves a tenth of the width per step, towards the user later; never
        // before 0.
        e.wheel(x, 100, Qt::ControlModifier);
        e.wheel(x, 200);
        QCOMPARE(e.lane().span().fromMs, 0);
        e.wheel(x, -2);
        QCOMPARE(e.lane().span().fromMs, 100);
        e.wheel(x, 1);
        QCOMPARE(e.lane().span().fromMs, 50);
        // Nor so far that the media's end passes the middle (3.5 s of clicks).
        e.wheel(x, -1000);
        QCOMPARE(e.lane().span().fromMs, 3250);

        // The chosen zoom stays when the line changes; the line's tag comes into view.
        e.key(Qt::Key_Down);
        QCOMPARE(e.lane().widthMs(), 500.0);
        QVERIFY2(e.whatIsWrong().isEmpty(), qPrintable(e.whatIsWrong()));
    }

    void followingKeepsThePlaybackLineInTheLane() {
        Editor e;
        QVERIFY(e.openMedia(clicks_));
        e.load(QStringLiteral("[00:00:30]あ[00:00:85]い\n"));
        e.views->goToCellAndPlace(1);
        e.wheel(0, 30, Qt::ControlModifier);
        QCOMPARE(e.lane().widthMs(), 500.0);
        QAction* follow = e.window->action("mnuLaneFollow");
        QVERIFY(follow && !follow->isChecked());

        // Each report as the lane has taken it: where the line stands in it.
        const auto play = [&] {
            QList<int> xs;
            const auto c = QObject::connect(e.playback, &PlaybackController::positionShown,
                                            &e.lane(), [&](double seconds) {
                                                xs += e.lane().xForMs(int(seconds * 1000));
                                            });
            e.playback->player()->setCurrentPosition(0);
            e.window->action("mnuPlayBack")->trigger();
            QTest::qWait(2000);
            e.window->action("mnuPause")->trigger();
            QObject::disconnect(c);
            return xs;
        };
        // Without following the line runs out of the lane...
        QList<int> xs = play();
        QVERIFY(xs.size() > 20);
        QVERIFY(*std::max_element(xs.begin(), xs.end()) > e.lane().width());
        // ...with it, it never leaves, and pages at 90 % of the width.
        follow->trigger();
        xs = play();
        QVERIFY(xs.size() > 20);
        for (int x : xs)
            QVERIFY2(x >= 0 && x < e.lane().width() * 9 / 10 + 2,
                     qPrintable(QStringLiteral("%1 of %2").arg(x).arg(e.lane().width())));
        QVERIFY(e.lane().span().fromMs > 1000);
        // Remembered.
        Editor again;
        QVERIFY(again.window->action("mnuLaneFollow")->isChecked());
        QVERIFY(again.lane().following());
    }

    void splitterSetsTheHeightAndItIsRemembered() {
        int height = 0;
        {
            Editor e;
            // The window keeps the lane within half the view: leave room for the drag.
            e.window->resize(e.window->width(), e.window->height() + 200);
            QCoreApplication::processEvents();
            WaveformLane& lane = e.lane();
            const int before = lane.height();
            const QPoint grip(lane.width() / 2, lane.height() - 2);
            const QPoint global = lane.mapToGlobal(grip);
            QTest::mousePress(&lane, Qt::LeftButton, {}, grip);
            QMouseEvent move(QEvent::MouseMove, grip + QPoint(0, 50), global + QPoint(0, 50),
                             Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(&lane, &move);
            QTest::mouseRelease(&lane, Qt::LeftButton, {}, grip + QPoint(0, 50));
            QCOMPARE(lane.height(), before + 50);
            QCOMPARE(e.window->viewport()->y(), lane.geometry().bottom() + 1);
            height = lane.height();
        }
        Editor e;
        e.window->resize(e.window->width(), e.window->height() + 200);
        QCoreApplication::processEvents();
        QCOMPARE(e.lane().height(), height);
    }

    void spectrogramShowsATone() {
        Editor e;
        const QString tone = makeToneBetweenSilences(QDir(media_.path()), "tone.wav", 0.5);
        QVERIFY(e.openMedia(tone));
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]い\n"));
        e.views->goToCellAndPlace(1);
        QAction* mode = e.window->action("mnuSpectrogram");
        mode->trigger();
        QCOMPARE(int(e.lane().mode()), int(WaveformLane::Mode::Spectrogram));
        const QImage shot = e.lane().grab().toImage();
        const QRect area = e.lane().soundRect();
        const auto yOf = [&](double hz) {
            const int row = SpectrogramAxis::rowFor(hz);
            return area.top() + int((SpectrogramAxis::kRows - 0.5 - row) * area.height() /
                                    SpectrogramAxis::kRows);
        };
        // The lightest pixel of the row's height and a pixel either side.
        const auto light = [&](int ms, double hz) {
            int top = 0;
            for (int dy = -1; dy <= 1; ++dy)
                top = std::max(top, qGray(shot.pixel(e.lane().xForMs(ms) + 3, yOf(hz) + dy)));
            return top;
        };
        // The tone's row is bright while it sounds, other rows and the silence dark.
        QVERIFY2(light(1500, 440) > 150, qPrintable(QString::number(light(1500, 440))));
        QVERIFY(light(1500, 2000) < 60);
        QVERIFY(light(1500, 100) < 60);
        QVERIFY(light(500, 440) < 60);
        // Remembered.
        Editor again;
        QCOMPARE(int(again.lane().mode()), int(WaveformLane::Mode::Spectrogram));
    }

    // Every timed mora of a reading on the line is a mark of its own, at its time, named by its
    // kana; a mora taking a tag adds its mark.
    void timedMoraeHaveMarksOfTheirOwn() {
        Editor e;
        QVERIFY(e.openMedia(clicks_));
        e.load(QStringLiteral("[00:00:30]明[00:00:80]日\n[00:01:00]う\n\n"
                              "@Ruby1=明日,あ[00:00:20]し[00:00:30]た\n"));
        e.views->goToCellAndPlace(1);
        const auto moraMarks = [&] {
            QStringList out;
            for (const WaveformLane::Marker& m : e.lane().markers())
                if (m.mora > 0)
                    out << QStringLiteral("%1:%2@%3").arg(m.id).arg(m.mora).arg(m.ms);
            return out;
        };
        QCOMPARE(moraMarks(), (QStringList{"1:1@500", "1:2@600"}));
        QCOMPARE(e.lane().markers().size(), 4u); // 明, 日 and the two morae
        e.context->edits.setMoraTag(1, 2, QStringLiteral("[00:00:70]"));
        QCOMPARE(moraMarks(), (QStringList{"1:1@500", "1:2@700"}));
        e.context->edits.setMoraTag(1, 1, QString());
        QCOMPARE(moraMarks(), (QStringList{"1:2@700"}));
    }

    void laneShowsInTheStandardViewUnlessHidden() {
        Editor e;
        QVERIFY(e.openMedia(clicks_));
        QVERIFY(e.lane().isVisible());
        QVERIFY(e.lane().waveform());
        QCOMPARE(e.lane().waveform()->onsetsMs.size(), kClickTimesMs.size());
        const int cellsTop = e.window->viewport()->y();
        QCOMPARE(cellsTop, e.lane().geometry().bottom() + 1);

        e.views->selectView(ViewMode::Text);
        QVERIFY(!e.lane().isVisible());
        e.views->selectView(ViewMode::Standard);
        QVERIFY(e.lane().isVisible());

        QAction* toggle = e.window->action("mnuWaveform");
        QVERIFY(toggle->isChecked());
        toggle->trigger();
        QVERIFY(!e.lane().isVisible());
        QCOMPARE(e.window->viewport()->y(), e.lane().y());
        toggle->trigger();
        QVERIFY(e.lane().isVisible());
        QCOMPARE(e.window->viewport()->y(), cellsTop);
    }

    void dragRefinesTheTagAsOneUndoStepWithinItsNeighbours() {
        Editor e;
        QVERIFY(e.openMedia(clicks_));
        e.load(QStringLiteral("[00:00:30]あ[00:01:00]い[00:02:00]う\n"));
        e.views->goToCellAndPlace(2);
        const CellMark changed = CellMark::NewTag;

        // While dragged, the marker shows the tag it would get.
        {
            const int y = e.lane().height() / 2;
            const QPoint from(e.lane().xForMs(1000), y), to(e.lane().xForMs(1184), y);
            QTest::mousePress(&e.lane(), Qt::LeftButton, {}, from);
            QMouseEvent move(QEvent::MouseMove, to, e.lane().mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(&e.lane(), &move);
            QCOMPARE(e.lane().dragTimeText(), QStringLiteral("[00:01:18]"));
            QTest::mouseRelease(&e.lane(), Qt::LeftButton, {}, to);
            QVERIFY(e.lane().dragTimeText().isEmpty());
        }
        QCOMPARE(e.doc.obj[2].ToolTipText, QStringLiteral("[00:01:18]"));
        QCOMPARE(e.doc.obj[2].Mark, changed);
        QVERIFY(e.window->edits().isModified());
        // The text view shows the same change.
        e.views->selectView(ViewMode::Text);
        QVERIFY(e.window->textBox()->toPlainText().contains(QStringLiteral("[00:01:18]い")));
        e.views->selectView(ViewMode::Standard);
        e.views->goToCellAndPlace(2);

        e.window->edits().undo();
        QCOMPARE(e.doc.obj[2].ToolTipText, QStringLiteral("[00:01:00]"));
        QVERIFY(!e.window->edits().isModified());
        QVERIFY(!e.window->edits().canUndo());

        // Never past a neighbour's tag; Shift snaps to an onset within 50 ms.
        e.drag(1000, 2600);
        QCOMPARE(e.doc.obj[2].ToolTipText, QStringLiteral("[00:02:00]"));
        e.drag(2000, 100);
        QCOMPARE(e.doc.obj[2].ToolTipText, QStringLiteral("[00:00:30]"));
        e.drag(300, 1180, Qt::ShiftModifier);
        QCOMPARE(e.doc.obj[2].ToolTipText, MsecToTag(e.lane().waveform()->nearestOnset(1200, 10)));
        QCOMPARE(e.doc.obj[1].ToolTipText, QStringLiteral("[00:00:30]"));
        QCOMPARE(e.doc.obj[3].ToolTipText, QStringLiteral("[00:02:00]"));
    }

    // A marker's kana label is a handle as its line is: pressed there it drags (keeping its
    // distance to the pointer), and a click on it seeks to its tag, not to where the label is.
    void aMarkerIsTakenByItsLabelToo() {
        Editor e;
        QVERIFY(e.openMedia(clicks_));
        e.load(QStringLiteral("[00:00:30]あ[00:01:00]い[00:02:00]う\n"));
        e.views->goToCellAndPlace(2);
        const auto labelOf = [&](int cell) {
            for (const auto& [r, index] : e.lane().labelRects())
                if (e.lane().markers()[index].id == cell && e.lane().markers()[index].mora == 0)
                    return r;
            return QRect();
        };
        const QRect label = labelOf(3);
        QVERIFY(label.isValid());
        const QPoint on(label.right() - 1, label.center().y());
        const int x0 = e.lane().xForMs(2000);
        QVERIFY(on.x() - x0 > 5); // out of reach of the line itself

        QTest::mouseClick(&e.lane(), Qt::LeftButton, {}, on);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(e.playback->player()->enginePosition() - 2.0) < 0.05,
                                 10000);

        const QPoint to = on - QPoint(40, 0);
        QTest::mousePress(&e.lane(), Qt::LeftButton, {}, on);
        QMouseEvent move(QEvent::MouseMove, to, e.lane().mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&e.lane(), &move);
        QTest::mouseRelease(&e.lane(), Qt::LeftButton, {}, to);
        const int expected = int(std::lround(e.lane().msForX(x0 - 40) / 10.0)) * 10;
        QCOMPARE(e.doc.obj[3].ToolTipText, MsecToTag(expected));
        QVERIFY(expected < 2000 && expected > 1000);
    }

    // The marks of timed morae drag like a cell's, between the stops sung before and after
    // them; the current mora's mark is the one highlighted.
    void moraMarksDragBetweenTheirNeighbours() {
        Editor e;
        QVERIFY(e.openMedia(clicks_));
        e.load(QStringLiteral(
            "[00:00:30]明日[00:01:50]う\n\n@Ruby1=明日,あ[00:00:20]し[00:00:50]た\n"));
        e.views->goToCellAndPlace(1);
        e.key(Qt::Key_Right); // on し
        QCOMPARE(e.doc.state.CursorMora, 1);
        const auto labels = e.lane().labelRects();
        QVERIFY(!labels.empty());
        const WaveformLane::Marker& top = e.lane().markers()[labels.back().second];
        QCOMPARE(std::make_pair(top.id, top.mora), std::make_pair(1, 1));

        e.drag(500, 650);
        QCOMPARE(e.doc.rubies[0].morae[1].tag, QStringLiteral("[00:00:65]"));
        QCOMPARE(e.doc.obj[1].ToolTipText, QStringLiteral("[00:00:30]"));
        e.drag(650, 1400); // not past た
        QCOMPARE(e.doc.rubies[0].morae[1].tag, QStringLiteral("[00:00:80]"));
        e.window->edits().undo();
        e.window->edits().undo();
        QCOMPARE(e.doc.rubies[0].morae[1].tag, QStringLiteral("[00:00:50]"));
        // The base's own mark stops at the stop sung after it: its second mora.
        e.drag(300, 700);
        QCOMPARE(e.doc.obj[1].ToolTipText, QStringLiteral("[00:00:50]"));
    }

    void snapCommandMovesTheCurrentTagToTheNearestOnset() {
        Editor e;
        QVERIFY(e.openMedia(clicks_));
        e.load(QStringLiteral("[00:00:30]あ[00:01:00]い[00:02:00]う\n"));
        e.views->goToCellAndPlace(2);
        e.window->action("mnuSnapOnset")->trigger();
        // 850 ms is nearer than 1200 ms; tags hold hundredths.
        const int onset = e.lane().waveform()->nearestOnset(850, 10);
        QCOMPARE(e.doc.obj[2].ToolTipText, MsecToTag(onset / 10 * 10));
        e.window->edits().undo();
        QCOMPARE(e.doc.obj[2].ToolTipText, QStringLiteral("[00:01:00]"));

        // The text view shows text, not cells: a snap there would change a tag it does not show.
        e.views->selectView(ViewMode::Text);
        QVERIFY(!e.window->action("mnuSnapOnset")->isEnabled());
        e.views->selectView(ViewMode::Standard);
        QVERIFY(e.window->action("mnuSnapOnset")->isEnabled());
    }

    void clickSeeks() {
        Editor e;
        QVERIFY(e.openMedia(clicks_));
        e.load(QStringLiteral("[00:00:30]あ[00:01:00]い[00:02:00]う\n"));
        e.views->goToCellAndPlace(2);
        QTest::mouseClick(&e.lane(), Qt::LeftButton, {},
                          QPoint(e.lane().xForMs(2500), e.lane().height() / 2));
        // mpv seeks in the background: the engine gets there shortly after the click.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(e.playback->player()->enginePosition() - 2.5) < 0.05,
                                 10000);
    }

    void aFileCutShortShowsWhatThereIsAndSaysSo() {
        Editor e;
        const QString cut = QDir(media_.path()).filePath(QStringLiteral("cut.mp3"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-b:a", "128k", cut}));
        QFile f(cut);
        QVERIFY(f.resize(f.size() / 8));
        QVERIFY(e.openMedia(cut));
        QVERIFY(e.lane().waveform());
        QVERIFY(e.lane().waveform()->endedEarly);
        QVERIFY(e.lane().message().startsWith(
            QStringLiteral("ファイルが途中で終わっています（10.0 秒のうち ")));
        // Other media clears the word.
        QVERIFY(e.openMedia(clicks_));
        QVERIFY(e.lane().message().isEmpty());
    }

    void mediaWithoutSoundSaysSoAndOtherMediaCancels() {
        Editor e;
        const QString silent = QDir(media_.path()).filePath(QStringLiteral("silent.avi"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=25", "-c:v",
                        "mpeg4", silent}));
        QVERIFY(e.openMedia(silent));
        QVERIFY(!e.lane().waveform());
        QCOMPARE(e.lane().message(), kNoAudioText);

        const QString longOne = QDir(media_.path()).filePath(QStringLiteral("long.mp3"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=300:duration=240", longOne}));
        QSignalSpy cancelled(&e.setup->loader(), &WaveformLoader::cancelled);
        QVERIFY(e.playback->openMediaFile(longOne));
        QVERIFY(e.setup->loader().busy());
        // The lane says it is at work, and how far it got.
        QVERIFY(e.lane().message().startsWith(QStringLiteral("波形を読み込んでいます…")));
        QTRY_VERIFY_WITH_TIMEOUT(e.lane().message().endsWith(u'%'), 20000);
        QVERIFY(e.openMedia(clicks_));
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(e.lane().waveform()->onsetsMs.size(), kClickTimesMs.size());

        // A new document closes the media: its waveform goes.
        e.playback->resetForNewDocument();
        QVERIFY(!e.lane().waveform());
    }
};

QTEST_MAIN(TestWaveformLane)
#include "tst_waveformlane.moc"
