// Timing with the real player (no sound output) on generated media: the speed steps and the
// media timeline at half speed, the tag taken afresh at the key, replay and the line loop, the
// display's pace while playing, and the latency test.

#include "common/editorfixture.h"
#include "common/testmedia.h"
#include "editor/playback.h"
#include "editor/timingcommands.h"
#include "lyrics/timetag.h"
#include "player/dragtipslider.h"
#include "player/transportpanel.h"
#include "settingsui/latencydialog.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace utamark;

namespace {

struct Editor : test::EditorFixture {
    bool open(const QString& path) { return playback->openMediaFile(path); }
    MediaPlayer& player() { return *playback->player(); }
    QString label1() const { return window->transportPanel()->currentTimeLabel()->text(); }
    void key(Qt::Key k) { QTest::keyClick(window->windowHandle(), k); }
    void run(const char* action) { window->action(action)->trigger(); }
    // Reads the time tag stored on a cell; cells are numbered from 1, so the first key press tags
    // cell 1.
    int tagMs(int cell) const { return TagToMsec(doc.obj[cell].ToolTipText); }
};

// A plain event loop, as the editor runs: QTest::qWait sleeps between event batches.
void runEventLoop(int ms) {
    // A precise timer keeps the quit from being shifted, so the loop runs close to the requested
    // time.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls done between 1 ms event-loop runs and returns false once more than timeoutMs has passed;
// done is checked first, so a condition that is already true returns at once.
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        runEventLoop(1);
    }
    return true;
}

// Made once in initTestCase and shared by every test; the temporary directory and the tone inside
// it are removed when mediaDir is destroyed at exit.
QString tone; // 10 s
QTemporaryDir mediaDir;

} // namespace

class TimingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Points the standard locations at test directories, so settings written here stay away
        // from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        InstallFontSubstitutes();
        tone = test::makeTone(QDir(mediaDir.path()), QStringLiteral("tone.wav"), 10);
        QVERIFY(QFile::exists(tone));
    }

    void speedKeysStepTheRateInTensDownToHalfAndShowIt() {
        Editor e;
        QVERIFY(e.open(tone));
        TransportPanel& panel = *e.window->transportPanel();
        // Six steps from 100 would reach 40, but the rate stops at 50, so the sixth press changes
        // nothing; the slider shows the rate in tens, 50 as 5.
        for (int i = 0; i < 6; ++i)
            e.run("mnuSpeedDown");
        QCOMPARE(e.player().PlaybackRate(), 50);
        QCOMPARE(panel.rateSlider()->value(), 5);
        QCOMPARE(panel.rateSlider()->toolTip(), QStringLiteral("再生速度：50%"));
        QCOMPARE(panel.speedLabel()->text(), QStringLiteral("速度 50%"));
        e.run("mnuSpeedUp");
        QCOMPARE(e.player().PlaybackRate(), 60);
        QCOMPARE(panel.speedLabel()->text(), QStringLiteral("速度 60%"));
        // A file opened next plays at the speed the slider shows.
        QVERIFY(e.open(tone));
        QCOMPARE(e.player().PlaybackRate(), 60);
        e.run("mnuSpeedNormal");
        QCOMPARE(e.player().PlaybackRate(), 100);
        QCOMPARE(panel.speedLabel()->text(), QStringLiteral("速度 100%"));
        QCOMPARE(panel.rateSlider()->dragText(), QStringLiteral("再生速度：100%"));
        // Normal speed is also the top of the range, so a further step up stays at 100.
        e.run("mnuSpeedUp");
        QCOMPARE(e.player().PlaybackRate(), 100);
    }

    // A press at media time t stores t, whatever the speed: at half speed the tags advance half
    // as fast as the wall clock and agree with the engine's own position.
    void tagsStayOnTheMediaTimelineAtHalfSpeed() {
        Editor e;
        e.load(QStringLiteral("あいう"));
        QVERIFY(e.open(tone));
        // With no correction, a tag is the raw media position at the press.
        e.settings.InputCorrection = 0;
        for (int i = 0; i < 5; ++i)
            e.run("mnuSpeedDown");
        QCOMPARE(e.player().PlaybackRate(), 50);

        QElapsedTimer wall;
        e.run("mnuPlayBack");
        wall.start();
        // At half speed, 1200 ms of wall time is about 600 ms of media.
        runEventLoop(1200);
        e.key(Qt::Key_Space);
        const qint64 firstWall = wall.elapsed();
        const double firstEngine = e.player().enginePosition();
        runEventLoop(800);
        e.key(Qt::Key_Space);
        const qint64 secondWall = wall.elapsed();
        const double secondEngine = e.player().enginePosition();
        e.run("mnuPause");

        const int first = e.tagMs(1);
        const int second = e.tagMs(2);
        // The engine's position moves in coarse steps; the tag names the hundredth.
        QVERIFY2(std::abs(first + 5 - firstEngine * 1000) <= 80,
                 qPrintable(QStringLiteral("%1 vs %2").arg(first).arg(firstEngine)));
        QVERIFY2(std::abs(second + 5 - secondEngine * 1000) <= 80,
                 qPrintable(QStringLiteral("%1 vs %2").arg(second).arg(secondEngine)));
        // Media milliseconds per wall millisecond between the two presses: about 400 over 800
        // gives 0.5.
        const double rate = double(second - first) / double(secondWall - firstWall);
        QVERIFY2(rate > 0.4 && rate < 0.6, qPrintable(QString::number(rate)));
        // At 1200 ms of wall time the first tag is near 600; at full speed it would be near 1200,
        // which fails this bound.
        QVERIFY2(first < 0.75 * firstWall, qPrintable(QString::number(first)));
    }

    // The display lags by up to a report; the tag does not.
    void tagKeyTakesThePositionAfreshBetweenReports() {
        Editor e;
        e.load(QStringLiteral("あい"));
        QVERIFY(e.open(tone));
        e.settings.InputCorrection = 0;
        // With reports every 700 ms, the last report before the press at about 1000 ms came at
        // about 700 ms, so a tag taken from the display would be about 300 ms behind.
        e.player().setReportInterval(700);
        e.run("mnuPlayBack");
        runEventLoop(1000);
        e.key(Qt::Key_Space);
        const double engine = e.player().enginePosition();
        e.run("mnuPause");
        QVERIFY2(std::abs(e.tagMs(1) + 5 - engine * 1000) <= 80,
                 qPrintable(QStringLiteral("%1 vs %2").arg(e.doc.obj[1].ToolTipText).arg(engine)));
        // The label shows the position the tag was taken from.
        QCOMPARE(e.doc.obj[1].ToolTipText.mid(1, 8), e.label1());
    }

    void displayFollowsPlaybackAtScreenPace() {
        Editor e;
        QVERIFY(e.open(tone));
        std::vector<double> shown;
        QStringList labels;
        // Records every shown position, and each label only when it changes.
        QObject::connect(e.playback, &PlaybackController::positionShown, e.window, [&](double s) {
            shown.push_back(s);
            if (labels.isEmpty() || labels.back() != e.label1())
                labels.append(e.label1());
        });
        QVERIFY(e.player().reportInterval() >= 16);
        QVERIFY(e.player().reportInterval() <= 100);
        e.run("mnuPlayBack");
        QElapsedTimer wall;
        wall.start();
        runEventLoop(1000);
        const double seconds = wall.elapsed() / 1000.0;
        e.run("mnuPause");
        // At least 15 different labels in about one second, so the display moves on at close to
        // screen pace.
        QVERIFY2(labels.size() >= 15, qPrintable(labels.join(u' ')));
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        // For example, a 40 ms interval over 1.0 s gives 25 reports, and the check below allows up
        // to 25 × 1.1 + 2 = 29.5.
        const double paceLimit = 1000.0 / e.player().reportInterval() * seconds;
        QVERIFY2(double(shown.size()) <= paceLimit * 1.1 + 2,
                 qPrintable(QString::number(shown.size())));
    }

    void replayPlaysFromTwoSecondsBeforeTheTag() {
        Editor e;
        e.load(QStringLiteral("あ[00:02:50]い"));
        QVERIFY(e.open(tone));
        QCOMPARE(e.context->timing().replayLeadMs(), 2000);
        e.key(Qt::Key_Right); // onto the tagged cell, which seeks to it
        QCOMPARE(e.label1(), QStringLiteral("00:02:50"));
        e.run("mnuReplay");
        // The tag 00:02:50 is 2.50 s, and starting 2000 ms earlier gives 0.50 s, shown as
        // 00:00:50.
        QCOMPARE(e.label1(), QStringLiteral("00:00:50"));
        QCOMPARE(e.player().state(), PlayState::Running);
        QCOMPARE(e.doc.state.CursorIndex, 2);
        // The labels are zero-padded and of fixed width, so comparing them as strings orders them
        // by time.
        QTRY_VERIFY_WITH_TIMEOUT(e.label1() >= QStringLiteral("00:00:70"), 5000);
        e.run("mnuPause");
    }

    void loopReturnsToTheLinesFirstTagUntilSwitchedOff() {
        Editor e;
        // The first line starts at 0.50 s and the next line's tag, 1.10 s, ends it.
        e.load(QStringLiteral("[00:00:50]あい\n[00:01:10]う"));
        QVERIFY(e.open(tone));
        e.key(Qt::Key_Right); // cell 2, untagged: no seek
        std::vector<double> shown;
        QObject::connect(e.playback, &PlaybackController::positionShown, e.window,
                         [&](double s) { shown.push_back(s); });
        QAction* loop = e.window->action("mnuLoopLine");
        loop->trigger();
        QVERIFY(loop->isChecked());
        QVERIFY(e.context->timing().looping());
        QCOMPARE(e.player().state(), PlayState::Running);
        // The loop starts from the line's first tag even though the cursor's cell has none.
        QCOMPARE(shown.front(), 0.5);

        const auto turns = [&shown] {
            int n = 0;
            for (std::size_t i = 1; i < shown.size(); ++i)
                if (shown[i] < shown[i - 1])
                    ++n;
            return n;
        };
        QVERIFY(runUntil([&] { return turns() >= 2; }, 8000));
        for (std::size_t i = 1; i < shown.size(); ++i) {
            if (shown[i] < shown[i - 1]) {
                QCOMPARE(shown[i], 0.5);
                // Each jump back lands on 0.5 and comes only once the line's end at 1.1 s has been
                // reached.
                QVERIFY2(shown[i - 1] >= 1.1, qPrintable(QString::number(shown[i - 1])));
            }
        }
        // Late by at most about a report, never on into the next line.
        QVERIFY(*std::max_element(shown.begin(), shown.end()) < 1.3);
        QCOMPARE(e.doc.state.CursorIndex, 2);

        loop->trigger();
        QVERIFY(!loop->isChecked());
        QVERIFY(!e.context->timing().looping());
        // Once the loop is off, playback runs on past the line's end while the cursor stays on
        // cell 2.
        QVERIFY(runUntil([&] { return shown.back() > 1.5; }, 5000));
        e.run("mnuPause");
        QCOMPARE(e.doc.state.CursorIndex, 2);
    }

    void loopWithoutSpanSaysHowAndStaysOff() {
        Editor e;
        e.load(QStringLiteral("あい\nう"));
        QVERIFY(e.open(tone));
        QAction* loop = e.window->action("mnuLoopLine");
        loop->trigger();
        QVERIFY(!loop->isChecked());
        QVERIFY(!e.context->timing().looping());
        // With no tags the line has no span, so a single message explains why, and the player is
        // never started.
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].title, QStringLiteral("この行を繰り返す"));
        QCOMPARE(e.player().state(), PlayState::Stopped);
    }

    // Real presses on the clicks the engine plays; the correction goes into utamark.ini.
    void latencyTestMeasuresPressesAndStoresTheCorrection() {
        Editor e;
        e.settings.InputCorrection = 0;
        LatencyDialog d(e.context->parts(), MediaPlayer::Output::Headless, e.window);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!d.calibration().result());
        QVERIFY(d.start());
        QCOMPARE(d.player()->state(), PlayState::Running);
        const std::vector<double>& clicks = d.calibration().clickTimes();
        // Waits until the player's position reaches the given time, then presses Space on the
        // dialog.
        const auto pressAt = [&](double position) {
            QVERIFY(runUntil([&] { return d.player()->CurrentPosition() >= position; }, 10000));
            QTest::keyClick(&d, Qt::Key_Space);
        };
        for (int k = 0; k < 3; ++k)
            pressAt(clicks[std::size_t(k)] + 0.07);
        // 300 ms after the fourth click is more than 150 ms from any click, so that press counts
        // as an outlier.
        pressAt(clicks[3] + 0.3); // between two clicks: a miss
        const auto r = d.calibration().result();
        QVERIFY(r);
        QCOMPARE(r->used, 3);
        QCOMPARE(r->outliers, 1);
        QVERIFY2(r->meanMs >= 65 && r->meanMs < 130, qPrintable(QString::number(r->meanMs)));
        // The mean is rounded to the nearest 10 ms and negated: a mean of 84 ms gives lround(8.4)
        // = 8, so the correction is -80.
        QCOMPARE(r->correctionMs, -10 * int(std::lround(r->meanMs / 10)));
        QVERIFY2(d.resultText().contains(QStringLiteral("外れ（150 ms 超）：1")),
                 qPrintable(d.resultText()));

        QVERIFY(d.applyCorrection());
        QCOMPARE(int(e.settings.InputCorrection), r->correctionMs);
        QFile ini(e.path(QStringLiteral("utamark.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = ini.readAll().split('\n');
        // Splitting on '\n' after a final newline leaves an empty last part, so 25 lines give 26
        // parts; the twentieth line holds the correction.
        QCOMPARE(lines.size(), 26); // 25 lines, each ended
        QCOMPARE(lines[19].trimmed(), QByteArray::number(r->correctionMs));
        d.reject();
        // Closing the dialog releases its player.
        QVERIFY(!d.player());
    }
};

QTEST_MAIN(TimingTest)
#include "tst_timing.moc"
