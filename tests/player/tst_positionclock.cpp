#include "player/positionclock.h"

#include <QTest>

using namespace utamark;
using Clock = PositionClock::Clock;
using std::chrono::milliseconds;

class PositionClockTest : public QObject {
    Q_OBJECT
private slots:
    void runsOnFromTheLastReportAtTheSpeed() {
        const Clock::time_point t0{};
        PositionClock c;
        c.restart(10.0, t0);
        QCOMPARE(c.estimate(t0 + milliseconds(40)), 10.04);
        c.setSpeed(0.5);
        QCOMPARE(c.estimate(t0 + milliseconds(40)), 10.02);
        // A report in the past of the base does not run backwards from it.
        QCOMPARE(c.estimate(t0 - milliseconds(40)), 10.0);
    }

    // A later engine report that lies behind what was already handed out must not take the
    // position back (a tag after a tag is never earlier), until a seek restarts the clock.
    void neverGoesBackBehindWhatWasHandedOut() {
        const Clock::time_point t0{};
        PositionClock c;
        c.restart(0.0, t0);
        QCOMPARE(c.take(t0 + milliseconds(100)), 0.1);
        c.rebase(0.05, t0 + milliseconds(100)); // the engine is 50 ms behind
        QCOMPARE(c.estimate(t0 + milliseconds(120)), 0.1);
        QCOMPARE(c.estimate(t0 + milliseconds(200)), 0.15);
        c.restart(0.02, t0 + milliseconds(200)); // a seek back
        QCOMPARE(c.estimate(t0 + milliseconds(200)), 0.02);
    }

    // A report that reached the clock late implies an early position: the reports before it,
    // delivered on time, keep the clock right. A report far ahead of the latest one is a stale
    // value, not a delay, and does not hold the clock up once a newer report has come.
    void liftsALateReportByTheRecentOnesButNotByStaleOnes() {
        const Clock::time_point t0{};
        PositionClock c;
        c.restart(0.0, t0);
        c.rebase(0.10, t0 + milliseconds(100));
        c.rebase(0.15, t0 + milliseconds(170)); // made at 150 ms, seen 20 ms late
        QCOMPARE(c.estimate(t0 + milliseconds(200)), 0.2);
        c.rebase(0.25, t0 + milliseconds(250));
        QCOMPARE(c.estimate(t0 + milliseconds(260)), 0.26);

        c.rebase(0.9, t0 + milliseconds(270)); // stale: followed until the next report
        QCOMPARE(c.estimate(t0 + milliseconds(280)), 0.91);
        c.rebase(0.29, t0 + milliseconds(290));
        QCOMPARE(c.estimate(t0 + milliseconds(300)), 0.30);
    }

    void stopsAtTheDuration() {
        const Clock::time_point t0{};
        PositionClock c;
        c.setDuration(1.0);
        c.restart(0.9, t0);
        QCOMPARE(c.estimate(t0 + milliseconds(500)), 1.0);
        c.setDuration(0.0); // unknown: no bound
        QCOMPARE(c.estimate(t0 + milliseconds(500)), 1.4);
    }
};

QTEST_APPLESS_MAIN(PositionClockTest)
#include "tst_positionclock.moc"
