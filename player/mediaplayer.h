#pragma once

#include "player/positionclock.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>

class QTimer;

namespace utamark {

class PlaybackSession;

// The player's state as the transport shows it.
enum class PlayState { Stopped = 0, Paused = 1, Running = 2 };

// The editor's one media player: plays one audio or video file at a time through libmpv and
// reports where playback stands, to the millisecond, so that a key press can be turned into a
// time tag. libmpv lives in the playback module (player/playbackengine.h), opened by the first
// OpenFile: constructing a player loads nothing.
//
// Units: positions and durations in seconds; volume in hundredths of a decibel (0 full,
// -10000 silence); playback rate in percent; balance -10000 (left only) .. 10000 (right only);
// state stopped, paused or running (PlayState).
//
// "Stopped" is this player's own state: mpv's `stop` would unload the file, so a stopped player
// is an mpv player paused at position 0 (or at the end, after the media played through).
//
// Each successful OpenFile builds a fresh mpv instance, so Owner takes effect at the next
// OpenFile, and volume and rate start from full volume and normal speed; callers re-apply their
// volume after opening.
//
// Which calls report synchronously (the signal is emitted before the call returns):
//   - setCurrentPosition emits ChangePosition when the clamped value differs from the last
//     reported one;
//   - OpenFile emits videoOpened or audioOpened just before it returns true.
// Everything else is reported from the event loop: ChangePosition from the position timer
// while running (paced for the display, see setReportInterval), and at the end of the media one last ChangePosition followed by Complete.
// Stopped, Pause and Play report nothing by themselves.
//
// All members are for the GUI thread. Every mpv call is checked; a failing call is skipped,
// a failing read gives 0, and only OpenFile reports failure (by returning false), also when the
// playback module cannot be opened.
class MediaPlayer : public QObject {
    Q_OBJECT

public:
    enum class Output {
        Real,     // sound device; video into the Owner window
        Headless, // no audio or video output, for tests; playback still runs in real time
    };

    explicit MediaPlayer(Output output = Output::Real, QObject* parent = nullptr);
    ~MediaPlayer() override;

    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // Opens an existing regular file with a known extension (video: mpg mpeg avi mov wmv;
    // audio: wav mp2 mp3 wma; case ignored), stopped at 0 at normal speed. A path that is not
    // a file, has another extension or cannot be loaded by mpv returns false and leaves the
    // current file as it was, playing or not. Waits (at most a few seconds)
    // until mpv has loaded the file, so DurationTime() is valid as soon as this returns true.
    bool OpenFile(const QString& path);
    // Why the last OpenFile failed when it knows better than "no such file or no known format":
    // a folder or a pipe, or the playback module missing. "" otherwise.
    QString openError() const { return openError_; }

    // mpv scales the video to fill the Owner window, so the window layer sizes that window and
    // there is no separate video rectangle to move.
    void Move(int left, int top, int width, int height);

    int PlaybackRate() const; // percent; 0 without a file
    // Refused (ignored) below 1. Seeks to where playback stands, which keeps mpv's clock right.
    // The pitch is kept (mpv's tempo scaling); positions stay on the media's own timeline.
    void setPlaybackRate(int percent);

    // How often a running player reports its position, in milliseconds (default
    // kDefaultReportIntervalMs). Reports only feed displays, so nothing gains from more of them
    // than the screen shows; whoever needs the position at an instant (a tag key) reads
    // CurrentPosition() then, which is interpolated to the millisecond whatever the pace.
    void setReportInterval(int ms);
    int reportInterval() const;
    static constexpr int kDefaultReportIntervalMs = 16;

    double CurrentPosition() const;          // 0 unless running
    void setCurrentPosition(double seconds); // seeks in every state; clamped to 0..duration

    // mpv's own playback position as it stands now (the audio clock when there is audio), in
    // the coarse steps mpv advances it by; for measuring this player's reports against.
    double enginePosition() const;

    int BitRate() const; // video bit rate, bits/s; 0 for audio or when mpv does not know it yet
    double DurationTime() const; // 0 without a file

    // mpv has no channel balance of its own: the value is kept (per open file, like a volume)
    // and read back, but the output is not panned. Nothing in the editor sets it.
    int Balance() const;
    void setBalance(int value);

    int Volume() const;
    void setVolume(int centiDecibels); // -10000..0; -10000 mutes; other values are refused

    // Native X11 id of the window that shows video (Qt's xcb platform); 0 for none, and then
    // video is not shown. Read by OpenFile: set it before opening.
    qint64 Owner() const;
    void setOwner(qint64 windowId);

    PlayState state() const;

    // Play starts the position timer; Pause, Stopped, the end of the media and the
    // destructor stop it. Play at the end of the media starts again from 0.
    void Play();
    void Pause();   // only while running
    void Stopped(); // to position 0; nothing when already stopped

signals:
    void ChangePosition(double seconds);
    void Complete();
    // Emitted by OpenFile for the window layer: a video file enables the video window toggle
    // (videoSize is the picture size in pixels, invalid when unknown); an audio file releases and
    // disables the toggle and hides the video window.
    void videoOpened(QSize videoSize);
    void audioOpened();

private:
    using Clock = std::chrono::steady_clock;

    void releaseMpv();
    static void onMpvWakeup(void* self);
    void drainEvents();
    void tick();
    void finishAtEnd();
    bool seekTo(double seconds);
    bool setPaused(bool paused);
    bool mpvPausedItself() const;

    const Output output_;
    std::unique_ptr<PlaybackSession> mpv_;
    QTimer* positionTimer_;
    std::atomic<bool> drainPosted_{false};

    qint64 owner_ = 0;
    PlayState run_ = PlayState::Stopped;
    double lastPosition_ = 0.0; // what the last ChangePosition said
    double duration_ = 0.0;
    QString openError_;
    int balance_ = 0;

    // The position of a stopped or paused player, and where Play starts from. Kept rather than
    // read back from mpv, whose position after a seek while paused is briefly too early.
    double position_ = 0.0;
    bool playedToEnd_ = false;

    // The running position between mpv's coarse reports. Reading it hands a position out,
    // which bounds later readings: the const readers change it.
    mutable PositionClock clock_;

    bool awaitingRestart_ = false; // a seek is under way; mpv positions until then are stale
    bool eofReached_ = false;
    bool audioPtsKnown_ = false;
};

} // namespace utamark
