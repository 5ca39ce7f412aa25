// The waveform lane in the whole editor, with the real player and decoder on generated media.

#include "common/editorfixture.h"
#include "common/soundmedia.h"
#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/waveformlane.h"
#include "editor/waveformsetup.h"
#include "lyrics/timetag.h"
#include "waveform/decoder.h"
#include "waveform/waveformloader.h"

#include <QAction>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace utamark;
using namespace utamark::test;

namespace {

struct Editor : EditorFixture {
    WaveformSetup* setup = [this] {
        WaveformSetup* s = installWaveformLane(*window, *playback);
        s->registerCommands(context->commands);
        context->commands.bind(window->action("mnuSnapOnset"), QStringLiteral("mnuSnapOnset"));
        return s;
    }();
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
};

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
        const std::int32_t changed = e.doc.layout().NewTagColor;

        e.drag(1000, 1184);
        QCOMPARE(e.doc.obj[2].ToolTipText, QStringLiteral("[00:01:18]"));
        QCOMPARE(e.doc.obj[2].BackColor, changed);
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
