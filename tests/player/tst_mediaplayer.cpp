// The media player against real libmpv (no audio or video output) on media made by ffmpeg.

#include "player/mediaplayer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace utamark;

namespace {

// Everything the player reported, in order, with when it arrived.
struct Report {
    // True for a Complete signal, whose position is left at 0.0.
    bool complete = false;
    double position = 0.0;
    // Milliseconds since the Recorder was made or restartClock was last called.
    qint64 atMs = 0;
};

class Recorder {
public:
    explicit Recorder(MediaPlayer& player) {
        clock_.start();
        // context_ is the receiver, so these connections end when the Recorder is destroyed,
        // before the captured this could dangle.
        QObject::connect(&player, &MediaPlayer::ChangePosition, &context_, [this](double seconds) {
            reports.push_back({false, seconds, clock_.elapsed()});
        });
        QObject::connect(&player, &MediaPlayer::Complete, &context_, [this] {
            reports.push_back({true, 0.0, clock_.elapsed()});
        });
    }

    // Clears the reports as well, so later atMs values and first positions count from this moment.
    void restartClock() {
        reports.clear();
        clock_.restart();
    }
    qint64 elapsedMs() const { return clock_.elapsed(); }
    int completes() const {
        return int(std::count_if(reports.begin(), reports.end(),
                                 [](const Report& r) { return r.complete; }));
    }
    // -1 when nothing was reported, so checks such as ">= 1.0" fail instead of passing on an empty
    // record.
    double firstPosition() const { return reports.empty() ? -1.0 : reports.front().position; }
    // Walks backwards past Complete entries, whose 0.0 is not a position.
    double lastPosition() const {
        for (auto it = reports.rbegin(); it != reports.rend(); ++it)
            if (!it->complete)
                return it->position;
        return -1.0;
    }

    std::vector<Report> reports;

private:
    QObject context_;
    QElapsedTimer clock_;
};

// QTest::qWait sleeps 10 ms between event batches, which starves a 1 ms timer; the editor runs
// a plain event loop.
void runEventLoop(int ms) {
    QEventLoop loop;
    // PreciseTimer ends the loop close to the asked time, which the rate and clock checks divide
    // by.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool nonDecreasing(const std::vector<Report>& reports) {
    // Starting at minus infinity lets the first report through. Complete entries are skipped
    // because their 0.0 would break the order.
    double previous = -std::numeric_limits<double>::infinity();
    for (const Report& r : reports) {
        if (r.complete)
            continue;
        if (r.position < previous)
            return false;
        previous = r.position;
    }
    return true;
}

} // namespace

class TestMediaPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void opensKnownExtensionsIgnoringCase_data();
    void opensKnownExtensionsIgnoringCase();
    void refusedPathLeavesCurrentFileAndPosition_data();
    void refusedPathLeavesCurrentFileAndPosition();
    void fileMpvCannotReadFailsAndLeavesTheFilePlaying();
    void withoutFileEverythingReadsZeroAndNothingRuns();

    void playPauseStopMoveStateAndPosition();
    void runningPositionsAreFineMonotonicAndFollowTheClock();
    void writingPositionClampsAndReportsOnlyChanges();
    void seekWhilePausedResumesExactlyThere_data();
    void seekWhilePausedResumesExactlyThere();
    void endOfMediaReportsDurationThenCompleteOnce_data();
    void endOfMediaReportsDurationThenCompleteOnce();

    void volumeInCentidecibels_data();
    void volumeInCentidecibels();
    void playbackRateHalvesSpeedAndRefusesZero();
    void destroyingPlayingPlayerLeavesNoTimerBehind();

private:
    // Paths under the temporary folder that initTestCase fills.
    QString media(const QString& name) const { return dir_.filePath(name); }
    void ffmpeg(const QStringList& args);

    QTemporaryDir dir_;
};

void TestMediaPlayer::ffmpeg(const QStringList& args) {
    QProcess process;
    // -y lets ffmpeg overwrite without asking, and only errors are printed.
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    QVERIFY2(process.waitForFinished(60000), "ffmpeg did not finish");
    // On failure, ffmpeg's stderr becomes the failure message.
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
}

void TestMediaPlayer::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY2(!QStandardPaths::findExecutable("ffmpeg").isEmpty(), "ffmpeg makes the test media");
    // Test sources: a 3 s tone, a 1.5 s tone and a 1.5 s 160×120 picture at 25 fps.
    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:duration=3"};
    const QStringList shortTone{"-f", "lavfi", "-i", "sine=frequency=440:duration=1.5"};
    const QStringList picture{"-f", "lavfi", "-i", "testsrc=duration=1.5:size=160x120:rate=25"};

    ffmpeg(tone + QStringList{media("tone.wav")});
    // The upper-case extension checks that extensions are matched without regard to case.
    ffmpeg(shortTone + QStringList{"-c:a", "libmp3lame", "-f", "mp3", media("Song.MP3")});
    ffmpeg(picture + shortTone +
           QStringList{"-c:v", "mpeg4", "-c:a", "pcm_s16le", "-shortest", media("clip.avi")});
    // Video only, with no audio stream.
    ffmpeg(picture + QStringList{"-c:v", "wmv2", media("clip.wmv")});
    ffmpeg(picture + shortTone +
           QStringList{"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg", media("clip.mpg")});
    ffmpeg(picture + QStringList{"-c:v", "mpeg4", media("clip.mov")});

    // Playable bytes under names the player must refuse.
    QVERIFY(QDir(dir_.path()).mkpath("a.b"));
    // These three keep playable bytes but have names the player refuses: no extension in the file
    // name, an unsupported extension, and a folder.
    QVERIFY(QFile::copy(media("tone.wav"), media("a.b/readme")));
    QVERIFY(QFile::copy(media("tone.wav"), media("tone.aiff")));
    QVERIFY(QDir(dir_.path()).mkpath("folder.wav"));

    // Accepted extension, but text content, so the failure has to come from mpv rather than from
    // the name check.
    QFile bogus(media("notaudio.mp3"));
    QVERIFY(bogus.open(QIODevice::WriteOnly));
    bogus.write("this is text, not MPEG audio\n");
}

void TestMediaPlayer::opensKnownExtensionsIgnoringCase_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("video");
    QTest::addColumn<double>("duration");

    QTest::newRow("wav") << "tone.wav" << false << 3.0;
    QTest::newRow("upper-case MP3") << "Song.MP3" << false << 1.5;
    QTest::newRow("avi") << "clip.avi" << true << 1.5;
    QTest::newRow("wmv") << "clip.wmv" << true << 1.5;
    QTest::newRow("mpg program stream") << "clip.mpg" << true << 1.5;
    QTest::newRow("mov") << "clip.mov" << true << 1.5;
}

void TestMediaPlayer::opensKnownExtensionsIgnoringCase() {
    QFETCH(QString, file);
    QFETCH(bool, video);
    QFETCH(double, duration);

    // Headless output lets these tests run with no audio device and no window.
    MediaPlayer player(MediaPlayer::Output::Headless);
    QSignalSpy videoSpy(&player, &MediaPlayer::videoOpened);
    QSignalSpy audioSpy(&player, &MediaPlayer::audioOpened);
    QSignalSpy positionSpy(&player, &MediaPlayer::ChangePosition);

    QVERIFY(player.OpenFile(media(file)));
    // Valid as soon as OpenFile returns: the open command sizes the seek bar from it.
    QVERIFY2(std::abs(player.DurationTime() - duration) < 0.1,
             qPrintable(QString::number(player.DurationTime())));
    QCOMPARE(player.state(), PlayState::Stopped);
    QCOMPARE(player.PlaybackRate(), 100);
    // A volume of 0 is full level in centidecibels.
    QCOMPARE(player.Volume(), 0);
    QCOMPARE(videoSpy.count(), video ? 1 : 0);
    QCOMPARE(audioSpy.count(), video ? 0 : 1);
    if (video)
        QCOMPARE(videoSpy.at(0).at(0).toSize(), QSize(160, 120));
    else
        QCOMPARE(player.BitRate(), 0);
    // Opening a file reports no position by itself.
    QCOMPARE(positionSpy.count(), 0);
}

void TestMediaPlayer::refusedPathLeavesCurrentFileAndPosition_data() {
    QTest::addColumn<QString>("path");

    // The extension is taken from the whole path: here "b/readme".
    QTest::newRow("dot only in the folder name") << "a.b/readme";
    QTest::newRow("unsupported extension") << "tone.aiff";
    QTest::newRow("folder with an audio extension") << "folder.wav";
    QTest::newRow("missing file") << "missing.wav";
}

void TestMediaPlayer::refusedPathLeavesCurrentFileAndPosition() {
    QFETCH(QString, path);

    MediaPlayer player(MediaPlayer::Output::Headless);
    QVERIFY(player.OpenFile(media("Song.MP3")));
    // Moved to 1.0 before the refused open; the first report after Play must still start there,
    // within [1.0, 1.2).
    player.setCurrentPosition(1.0);
    QSignalSpy videoSpy(&player, &MediaPlayer::videoOpened);
    QSignalSpy audioSpy(&player, &MediaPlayer::audioOpened);

    QVERIFY(!player.OpenFile(media(path)));
    // A refused path emits neither open signal, and the duration stays the MP3's 1.5 s.
    QCOMPARE(videoSpy.count() + audioSpy.count(), 0);
    QVERIFY(std::abs(player.DurationTime() - 1.5) < 0.1);

    // Still the same file, still at the position it was moved to.
    Recorder recorder(player);
    player.Play();
    QCOMPARE(player.state(), PlayState::Running);
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.reports.empty(), 5000);
    QVERIFY2(recorder.firstPosition() >= 1.0 && recorder.firstPosition() < 1.2,
             qPrintable(QString::number(recorder.firstPosition())));
}

void TestMediaPlayer::fileMpvCannotReadFailsAndLeavesTheFilePlaying() {
    MediaPlayer player(MediaPlayer::Output::Headless);
    QVERIFY(player.OpenFile(media("tone.wav")));
    player.Play();
    QSignalSpy audioSpy(&player, &MediaPlayer::audioOpened);

    // mpv fails on the content while the player is running. The state, duration and reports must
    // keep coming from tone.wav.
    QVERIFY(!player.OpenFile(media("notaudio.mp3")));
    QCOMPARE(audioSpy.count(), 0);
    QCOMPARE(player.state(), PlayState::Running);
    QVERIFY(std::abs(player.DurationTime() - 3.0) < 0.1);
    Recorder recorder(player);
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.reports.empty(), 5000);

    // The next good file replaces it.
    QVERIFY(player.OpenFile(media("Song.MP3")));
    // A successful open resets to Stopped with the new duration.
    QCOMPARE(player.state(), PlayState::Stopped);
    QVERIFY(std::abs(player.DurationTime() - 1.5) < 0.1);
}

void TestMediaPlayer::withoutFileEverythingReadsZeroAndNothingRuns() {
    MediaPlayer player(MediaPlayer::Output::Headless);
    QSignalSpy positionSpy(&player, &MediaPlayer::ChangePosition);

    // Every setter and Play is ignored without a file, so each getter reads 0 rather than what was
    // written.
    player.setVolume(-2000);
    player.setPlaybackRate(50);
    player.setBalance(300);
    player.setCurrentPosition(5.0);
    player.Play();

    QCOMPARE(player.state(), PlayState::Stopped);
    QCOMPARE(player.CurrentPosition(), 0.0);
    QCOMPARE(player.DurationTime(), 0.0);
    QCOMPARE(player.Volume(), 0);
    QCOMPARE(player.PlaybackRate(), 0);
    QCOMPARE(player.Balance(), 0);
    QCOMPARE(player.BitRate(), 0);
    // The timer already exists as a child without a file; it just never starts.
    QVERIFY(!player.findChild<QTimer*>()->isActive());
    QCOMPARE(positionSpy.count(), 0);
}

void TestMediaPlayer::playPauseStopMoveStateAndPosition() {
    MediaPlayer player(MediaPlayer::Output::Headless);
    QVERIFY(player.OpenFile(media("tone.wav")));
    // The player's single QTimer child drives position reports; it runs only while playing.
    QTimer* timer = player.findChild<QTimer*>();
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    Recorder recorder(player);

    player.Play();
    QCOMPARE(player.state(), PlayState::Running);
    QVERIFY(timer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.lastPosition() >= 0.3, 5000);
    // A reading taken between reports is never behind the last report.
    QVERIFY(player.CurrentPosition() >= recorder.lastPosition());

    // Play while running changes nothing: same timer, position goes on.
    const double beforeSecondPlay = recorder.lastPosition();
    player.Play();
    QCOMPARE(player.state(), PlayState::Running);
    // Still one timer, so a second Play did not start another.
    QCOMPARE(player.findChildren<QTimer*>().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.lastPosition() > beforeSecondPlay, 5000);
    QVERIFY(nonDecreasing(recorder.reports));

    player.Pause();
    QCOMPARE(player.state(), PlayState::Paused);
    const double pausedAt = recorder.lastPosition();
    recorder.restartClock();
    QTest::qWait(100);
    // While paused, CurrentPosition reads 0.0 and no reports arrive.
    QCOMPARE(player.CurrentPosition(), 0.0);
    QVERIFY(recorder.reports.empty());
    player.Pause(); // only while running
    QCOMPARE(player.state(), PlayState::Paused);

    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.reports.empty(), 5000);
    // Resuming must report within 0.1 s after the paused position.
    QVERIFY2(recorder.firstPosition() >= pausedAt && recorder.firstPosition() < pausedAt + 0.1,
             qPrintable(QStringLiteral("paused at %1, resumed at %2")
                            .arg(pausedAt)
                            .arg(recorder.firstPosition())));

    // Stopped reports nothing; the display resets itself.
    recorder.restartClock();
    player.Stopped();
    QCOMPARE(player.state(), PlayState::Stopped);
    // Stopped halts the timer, reports nothing and reads 0.0.
    QVERIFY(!timer->isActive());
    QVERIFY(recorder.reports.empty());
    QCOMPARE(player.CurrentPosition(), 0.0);

    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.reports.empty(), 5000);
    // Play after Stopped starts again from the beginning, below 0.1 s.
    QVERIFY2(recorder.firstPosition() < 0.1, qPrintable(QString::number(recorder.firstPosition())));
    player.Stopped();

    // A seek moves a stopped player; Stopped on a stopped player leaves it there.
    player.setCurrentPosition(2.0);
    player.Stopped();
    QCOMPARE(player.state(), PlayState::Stopped);
    recorder.restartClock();
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.reports.empty(), 5000);
    // The seek made while stopped survives the second Stopped, so playback starts within [2.0,
    // 2.1).
    QVERIFY2(recorder.firstPosition() >= 2.0 && recorder.firstPosition() < 2.1,
             qPrintable(QString::number(recorder.firstPosition())));
    player.Stopped();
}

void TestMediaPlayer::runningPositionsAreFineMonotonicAndFollowTheClock() {
    MediaPlayer player(MediaPlayer::Output::Headless);
    QVERIFY(player.OpenFile(media("tone.wav")));
    Recorder recorder(player);

    // Reports come at the display's pace; a reading at any instant (as a tag key makes) gives
    // the position of that instant.
    std::vector<double> readings;
    QTimer reader;
    reader.setTimerType(Qt::PreciseTimer);
    connect(&reader, &QTimer::timeout, &player, [&] {
        const double p = player.CurrentPosition();
        if (readings.empty() || p != readings.back())
            readings.push_back(p);
    });
    recorder.restartClock();
    player.Play();
    // A 1 ms precise timer samples CurrentPosition much faster than reports arrive.
    reader.start(1);
    // A plain event loop, not qWait, so the 1 ms timer is not starved.
    runEventLoop(1000);
    reader.stop();
    player.Pause();

    QVERIFY(nonDecreasing(recorder.reports));
    QVERIFY(std::is_sorted(readings.begin(), readings.end()));
    // mpv's own position moves about 20 times a second; tags need the milliseconds between.
    QVERIFY2(readings.size() > 100, qPrintable(QString::number(readings.size())));
    QVERIFY2(recorder.reports.size() > 40, qPrintable(QString::number(recorder.reports.size())));
    for (const Report& r : recorder.reports) {
        // Each report must sit within 0.1 s of the wall-clock time since Play from 0. A report at
        // atMs 500, for example, must carry between 0.4 and 0.6.
        const double wallClock = r.atMs / 1000.0;
        QVERIFY2(
            std::abs(r.position - wallClock) < 0.1,
            qPrintable(
                QStringLiteral("reported %1 s at %2 s of playing").arg(r.position).arg(wallClock)));
    }
}

void TestMediaPlayer::writingPositionClampsAndReportsOnlyChanges() {
    MediaPlayer player(MediaPlayer::Output::Headless);
    QVERIFY(player.OpenFile(media("tone.wav")));
    const double duration = player.DurationTime();
    QSignalSpy positionSpy(&player, &MediaPlayer::ChangePosition);

    // Each write reports before it returns, and only when the position changed.
    const struct {
        double written;
        double reported; // < 0: no report
    } steps[] = {
        {1.5, 1.5},     {1.5, -1},           {-3.0, 0.0}, {0.0, -1}, {duration + 10.0, duration},
        {duration, -1}, {std::nan(""), 0.0},
    };
    for (const auto& step : steps) {
        positionSpy.clear();
        player.setCurrentPosition(step.written);
        if (step.reported < 0) {
            QCOMPARE(positionSpy.count(), 0);
        } else {
            QCOMPARE(positionSpy.count(), 1);
            QCOMPARE(positionSpy.at(0).at(0).toDouble(), step.reported);
        }
    }

    // Moved to the end, Play starts again from 0.
    player.setCurrentPosition(duration);
    Recorder recorder(player);
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.reports.empty(), 5000);
    QVERIFY2(recorder.firstPosition() < 0.1, qPrintable(QString::number(recorder.firstPosition())));

    // A seek while running reports the target at once and goes on from there.
    recorder.restartClock();
    player.setCurrentPosition(2.0);
    // The seek target is reported at once, exactly 2.0, before any tick.
    QCOMPARE(recorder.firstPosition(), 2.0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.lastPosition() > 2.05, 5000);
    QVERIFY(nonDecreasing(recorder.reports));
    // Playback continued from 2.0, not from the earlier position, so it is still below 2.3 just
    // after passing 2.05.
    QVERIFY(recorder.lastPosition() < 2.3);
    player.Stopped();
}

void TestMediaPlayer::seekWhilePausedResumesExactlyThere_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("target");

    QTest::newRow("wav") << "tone.wav" << 2.0;
    QTest::newRow("mpg program stream") << "clip.mpg" << 1.0;
}

// mpv reads back an early position after a seek while paused; the player must not.
void TestMediaPlayer::seekWhilePausedResumesExactlyThere() {
    QFETCH(QString, file);
    QFETCH(double, target);

    MediaPlayer player(MediaPlayer::Output::Headless);
    QVERIFY(player.OpenFile(media(file)));
    Recorder recorder(player);
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.lastPosition() >= 0.3, 5000);
    player.Pause();

    player.setCurrentPosition(target);
    QTest::qWait(150); // long enough for mpv to settle on its early position
    recorder.restartClock();
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.lastPosition() >= target + 0.2, 5000);
    // The first report after resuming must lie in [target, target + 0.05), ruling out mpv's early
    // read-back.
    QVERIFY2(recorder.firstPosition() >= target && recorder.firstPosition() < target + 0.05,
             qPrintable(QString::number(recorder.firstPosition())));
    QVERIFY(nonDecreasing(recorder.reports));
    player.Stopped();
}

void TestMediaPlayer::endOfMediaReportsDurationThenCompleteOnce_data() {
    QTest::addColumn<QString>("file");

    QTest::newRow("wav") << "tone.wav";
    QTest::newRow("mpg, audio shorter than video") << "clip.mpg";
    QTest::newRow("wmv, video only") << "clip.wmv";
}

void TestMediaPlayer::endOfMediaReportsDurationThenCompleteOnce() {
    QFETCH(QString, file);

    MediaPlayer player(MediaPlayer::Output::Headless);
    QVERIFY(player.OpenFile(media(file)));
    const double duration = player.DurationTime();
    const double lead = 0.5;
    // Starts 0.5 s before the end, so Complete should come after about half a second of playing.
    player.setCurrentPosition(duration - lead);
    Recorder recorder(player);

    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.completes() == 1, 5000);
    // The Recorder was made just before Play, so this is roughly the time from Play to Complete.
    const qint64 playedMs = recorder.reports.back().atMs;
    // Waits for any late report that might follow Complete.
    QTest::qWait(200);

    QCOMPARE(recorder.completes(), 1);
    QVERIFY(recorder.reports.back().complete); // nothing after Complete
    QVERIFY(recorder.reports.size() >= 2);
    // The report just before Complete carries exactly the duration.
    const Report& final = recorder.reports[recorder.reports.size() - 2];
    QVERIFY(!final.complete);
    QCOMPARE(final.position, duration);
    QVERIFY(nonDecreasing(recorder.reports));
    for (const Report& r : recorder.reports)
        QVERIFY(r.position <= duration);
    // mpv has read the whole file well before the last buffered audio is heard (a video's
    // position may run a frame ahead).
    QVERIFY2(playedMs >= (lead - 0.1) * 1000, qPrintable(QString::number(playedMs)));

    // After Complete the player is Stopped, its timer is off and it reads 0.0.
    QCOMPARE(player.state(), PlayState::Stopped);
    QVERIFY(!player.findChild<QTimer*>()->isActive());
    QCOMPARE(player.CurrentPosition(), 0.0);

    // Play again starts from 0, and that rewind reports nothing by itself.
    recorder.restartClock();
    player.Play();
    // Right after Play nothing has been reported, so rewinding from the end emits no position.
    QVERIFY(recorder.reports.empty());
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.reports.empty(), 5000);
    QVERIFY2(recorder.firstPosition() < 0.1, qPrintable(QString::number(recorder.firstPosition())));
    player.Stopped();
}

void TestMediaPlayer::volumeInCentidecibels_data() {
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("read");

    // Centidecibels: 0 is full level and -10000 is silence.
    QTest::newRow("full") << 0 << 0;
    QTest::newRow("-6 dB") << -600 << -600;
    QTest::newRow("-20 dB") << -2000 << -2000;
    QTest::newRow("-60 dB") << -6000 << -6000;
    QTest::newRow("silence") << -10000 << -10000;
    // Out-of-range writes are ignored, leaving the -2500 set first.
    QTest::newRow("above full is refused") << 1 << -2500;
    QTest::newRow("below silence is refused") << -10001 << -2500;
}

void TestMediaPlayer::volumeInCentidecibels() {
    QFETCH(int, written);
    QFETCH(int, read);

    MediaPlayer player(MediaPlayer::Output::Headless);
    QVERIFY(player.OpenFile(media("tone.wav")));
    player.setVolume(-2500);
    player.setVolume(written);
    QCOMPARE(player.Volume(), read);

    // Silence is a mute that the next volume lifts.
    player.setVolume(-10000);
    player.setVolume(-1200);
    QCOMPARE(player.Volume(), -1200);
}

void TestMediaPlayer::playbackRateHalvesSpeedAndRefusesZero() {
    MediaPlayer player(MediaPlayer::Output::Headless);
    QVERIFY(player.OpenFile(media("tone.wav")));
    player.setPlaybackRate(50);
    QCOMPARE(player.PlaybackRate(), 50);
    // A rate of 0 is refused and the 50 stays; rates are percent.
    player.setPlaybackRate(0);
    QCOMPARE(player.PlaybackRate(), 50);

    // Media seconds per wall-clock second; a position that stalls after a change shows here.
    Recorder recorder(player);
    // Media seconds advanced per wall-clock second. At 50 %, 0.25 s over 0.5 s gives 0.5; a
    // position that stalls after a change lowers the figure.
    const auto rateOver = [&player](int ms) {
        QElapsedTimer clock;
        clock.start();
        const double start = player.CurrentPosition();
        runEventLoop(ms);
        return (player.CurrentPosition() - start) / (clock.nsecsElapsed() / 1e9);
    };

    player.Play();
    const double halved = rateOver(500);
    QVERIFY2(std::abs(halved - 0.5) < 0.1, qPrintable(QString::number(halved)));

    player.setPlaybackRate(200);
    QCOMPARE(player.PlaybackRate(), 200);
    const double doubled = rateOver(400);
    // The wider 0.25 tolerance allows for the shorter 400 ms window at double speed.
    QVERIFY2(std::abs(doubled - 2.0) < 0.25, qPrintable(QString::number(doubled)));
    QVERIFY(nonDecreasing(recorder.reports));
    player.Stopped();
}

void TestMediaPlayer::destroyingPlayingPlayerLeavesNoTimerBehind() {
    // Held in a unique_ptr so the player can be destroyed in the middle of playback.
    auto player = std::make_unique<MediaPlayer>(MediaPlayer::Output::Headless);
    QVERIFY(player->OpenFile(media("clip.avi")));
    int reports = 0;
    QObject context;
    connect(player.get(), &MediaPlayer::ChangePosition, &context, [&reports] { ++reports; });
    player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(reports > 10, 5000);
    // QPointer turns null when the timer, a child of the player, is deleted along with it.
    const QPointer<QTimer> timer = player->findChild<QTimer*>();
    QVERIFY(timer && timer->isActive());

    player.reset();
    QVERIFY(timer.isNull());
    // mpv events and ticks that were on their way must not reach the destroyed player.
    QTest::qWait(200);

    // Destroyed straight after opening, with the first events still queued.
    player = std::make_unique<MediaPlayer>(MediaPlayer::Output::Headless);
    QVERIFY(player->OpenFile(media("clip.mpg")));
    player->Play();
    // Destroyed right after Play, while the first mpv events may still be queued.
    player.reset();
    QTest::qWait(100);
}

// A GUI-less application is enough, since the players are headless.
QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
