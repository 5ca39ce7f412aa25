#include "player/mediaplayer.h"

#include "player/playbackengine.h"
#include "lyrics/mediatypes.h"
#include "lyrics/writetarget.h"
#include "player/playbacksession.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace utamark {

namespace {

constexpr int kSilence = -10000; // hundredths of a dB

// The extension is what follows the last dot of the whole path, so "a.b/readme" has the
// extension "b/readme" and is refused, as the editor always has.
QString extensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

} // namespace

MediaPlayer::MediaPlayer(Output output, QObject* parent)
    : QObject(parent), output_(output), positionTimer_(new QTimer(this)) {
    positionTimer_->setInterval(kDefaultReportIntervalMs);
    positionTimer_->setTimerType(Qt::PreciseTimer);
    connect(positionTimer_, &QTimer::timeout, this, &MediaPlayer::tick);
}

MediaPlayer::~MediaPlayer() {
    releaseMpv();
}

bool MediaPlayer::OpenFile(const QString& path) {
    openError_.clear();
    // A missing file keeps the caller's general message; a folder or a pipe is named as such.
    if (!QFileInfo(path).exists())
        return false;
    openError_ = NotAFileReason(path);
    if (!openError_.isEmpty())
        return false;
    const QString extension = extensionOf(path);
    const bool video = kVideoExtensions.contains(extension);
    if (!video && !kAudioExtensions.contains(extension))
        return false;

    // The file open so far plays on until the new one has loaded: a file that fails to load
    // leaves the player as it was.
    QString error;
    PlaybackEngine* engine = LoadPlaybackEngine(&error);
    if (!engine) {
        qWarning("playback engine: %s", qPrintable(error));
        openError_ = error;
        return false;
    }
    std::unique_ptr<PlaybackSession> handle = engine->openPlayback(
        path, PlaybackOptions{video, output_ == Output::Headless, owner_});
    if (!handle)
        return false;
    const double duration = handle->loadedDuration();
    const QSize videoSize = handle->videoSize();

    releaseMpv();
    mpv_ = std::move(handle);
    run_ = PlayState::Stopped;
    duration_ = duration;
    position_ = 0.0;
    lastPosition_ = 0.0;
    playedToEnd_ = false;
    clock_ = PositionClock();
    clock_.setDuration(duration);
    balance_ = 0;
    awaitingRestart_ = false;
    eofReached_ = false;
    audioPtsKnown_ = false;

    drainPosted_ = false;
    mpv_->setWakeup(&MediaPlayer::onMpvWakeup, this);
    // Events queued while loading raised no wakeup of their own.
    onMpvWakeup(this);

    if (video)
        emit videoOpened(videoSize);
    else
        emit audioOpened();
    return true;
}

void MediaPlayer::releaseMpv() {
    positionTimer_->stop();
    mpv_.reset();
    run_ = PlayState::Stopped;
    duration_ = 0.0;
    clock_.setDuration(0.0);
}

void MediaPlayer::onMpvWakeup(void* self) {
    // Runs on an mpv thread: only hand over to the GUI thread, once per batch of events.
    auto* player = static_cast<MediaPlayer*>(self);
    if (!player->drainPosted_.exchange(true))
        QMetaObject::invokeMethod(player, &MediaPlayer::drainEvents, Qt::QueuedConnection);
}

void MediaPlayer::drainEvents() {
    drainPosted_ = false;
    bool fileEnded = false;
    while (mpv_) {
        const PlaybackEvent event = mpv_->nextEvent();
        if (event.kind == PlaybackEvent::Kind::None)
            break;
        const auto now = Clock::now();
        // Until a seek has restarted playback, and after the end of the file has been read,
        // mpv's positions are stale or already jump to the end while the last audio still plays.
        const bool takePosition = run_ == PlayState::Running && !awaitingRestart_ && !eofReached_;
        switch (event.kind) {
        case PlaybackEvent::Kind::AudioPts:
            // The audio clock is what the user hears; time-pos of a video runs a frame ahead
            // of it.
            audioPtsKnown_ = event.hasValue;
            if (event.hasValue && takePosition)
                clock_.rebase(event.value, now);
            break;
        case PlaybackEvent::Kind::TimePos:
            if (event.hasValue && !audioPtsKnown_ && takePosition)
                clock_.rebase(event.value, now);
            break;
        case PlaybackEvent::Kind::EofReached:
            eofReached_ = event.flag;
            break;
        case PlaybackEvent::Kind::Duration:
            if (event.hasValue) {
                duration_ = event.value;
                clock_.setDuration(event.value);
            }
            break;
        case PlaybackEvent::Kind::PlaybackRestart:
            awaitingRestart_ = false;
            break;
        case PlaybackEvent::Kind::EndFile:
            // With keep-open the file only goes away when it can no longer be read.
            fileEnded = true;
            break;
        case PlaybackEvent::Kind::Shutdown:
            releaseMpv();
            return;
        default:
            break;
        }
    }
    if (run_ != PlayState::Running)
        return;
    if (fileEnded)
        finishAtEnd();
    else if (eofReached_)
        tick();
}

bool MediaPlayer::mpvPausedItself() const {
    bool paused = false;
    return mpv_ && mpv_->paused(paused) && paused;
}

void MediaPlayer::tick() {
    if (!mpv_ || run_ != PlayState::Running) {
        positionTimer_->stop();
        return;
    }
    const auto now = Clock::now();
    const double position = clock_.estimate(now);
    // mpv reads the end of the file before the buffered audio has played: the end comes when
    // the clock reaches the duration, or when mpv's keep-open has paused at the end.
    if (eofReached_ && ((duration_ > 0.0 && position >= duration_) || mpvPausedItself())) {
        finishAtEnd();
        return;
    }
    clock_.take(now);
    if (position != lastPosition_) {
        lastPosition_ = position;
        emit ChangePosition(position);
    }
}

void MediaPlayer::finishAtEnd() {
    positionTimer_->stop();
    setPaused(true);
    run_ = PlayState::Stopped;
    // The final report is exactly the duration: the transport compares the shown position with
    // the shown total time to know the media has played through.
    const double end = duration_ > 0.0 ? duration_ : clock_.estimate(Clock::now());
    position_ = end;
    clock_.restart(end, Clock::now());
    playedToEnd_ = true;
    lastPosition_ = end;
    const QPointer<MediaPlayer> alive(this);
    emit ChangePosition(end);
    if (alive)
        emit Complete();
}

bool MediaPlayer::seekTo(double seconds) {
    if (!mpv_ || !mpv_->seek(seconds))
        return false;
    awaitingRestart_ = true;
    return true;
}

bool MediaPlayer::setPaused(bool paused) {
    return mpv_ && mpv_->setPaused(paused);
}

void MediaPlayer::Move(int left, int top, int width, int height) {
    Q_UNUSED(left);
    Q_UNUSED(top);
    Q_UNUSED(width);
    Q_UNUSED(height);
}

void MediaPlayer::setReportInterval(int ms) {
    positionTimer_->setInterval(std::max(1, ms));
}

int MediaPlayer::reportInterval() const {
    return positionTimer_->interval();
}

int MediaPlayer::PlaybackRate() const {
    double speed = 0.0;
    return mpv_ && mpv_->speed(speed) ? int(std::lround(speed * 100.0)) : 0;
}

void MediaPlayer::setPlaybackRate(int percent) {
    if (!mpv_ || percent < 1)
        return;
    const auto now = Clock::now();
    const double position = run_ == PlayState::Running ? clock_.estimate(now) : position_;
    if (!mpv_->setSpeed(percent / 100.0))
        return;
    clock_.setSpeed(percent / 100.0);
    // After a speed change mpv's audio clock is off by up to half a second (it even jumps
    // back) until the next seek; a seek to where playback stands puts it right.
    if (seekTo(position) && run_ == PlayState::Running)
        clock_.restart(position, now);
}

double MediaPlayer::CurrentPosition() const {
    if (!mpv_ || run_ != PlayState::Running)
        return 0.0;
    if (eofReached_ && mpvPausedItself())
        return duration_;
    return clock_.take(Clock::now());
}

void MediaPlayer::setCurrentPosition(double seconds) {
    double target = 0.0;
    if (seconds > 0.0) // also sends NaN to 0
        target = std::min(seconds, duration_);
    if (seekTo(target)) {
        position_ = target;
        playedToEnd_ = false;
        clock_.restart(target, Clock::now());
    }
    if (target != lastPosition_) {
        lastPosition_ = target;
        emit ChangePosition(target);
    }
}

int MediaPlayer::BitRate() const {
    double bitRate = 0.0;
    if (mpv_ && mpv_->videoBitRate(bitRate))
        return int(std::lround(bitRate));
    return 0;
}

double MediaPlayer::enginePosition() const {
    double value = 0.0;
    if (mpv_ && mpv_->position(value))
        return value;
    return 0.0;
}

double MediaPlayer::DurationTime() const {
    return mpv_ ? duration_ : 0.0;
}

int MediaPlayer::Balance() const {
    return mpv_ ? balance_ : 0;
}

void MediaPlayer::setBalance(int value) {
    if (mpv_ && value >= -10000 && value <= 10000)
        balance_ = value;
}

int MediaPlayer::Volume() const {
    bool muted = false;
    double volume = 0.0;
    if (!mpv_ || !mpv_->muted(muted) || !mpv_->volume(volume))
        return 0;
    if (muted || volume <= 0.0)
        return kSilence;
    // mpv's volume scale is cubic: 100 * 10^(centidB / 6000) gives that many centidecibels.
    const long centiDecibels = std::lround(6000.0 * std::log10(volume / 100.0));
    return int(std::clamp(centiDecibels, long(kSilence), 0L));
}

void MediaPlayer::setVolume(int centiDecibels) {
    if (!mpv_ || centiDecibels < kSilence || centiDecibels > 0)
        return;
    if (centiDecibels == kSilence) {
        mpv_->setMuted(true);
        return;
    }
    if (mpv_->setVolume(100.0 * std::pow(10.0, centiDecibels / 6000.0)))
        mpv_->setMuted(false);
}

qint64 MediaPlayer::Owner() const {
    return owner_;
}

void MediaPlayer::setOwner(qint64 windowId) {
    owner_ = windowId;
}

PlayState MediaPlayer::state() const {
    return mpv_ ? run_ : PlayState::Stopped;
}

void MediaPlayer::Play() {
    if (!mpv_ || run_ == PlayState::Running)
        return;
    if (playedToEnd_ || (duration_ > 0.0 && position_ >= duration_)) {
        if (seekTo(0.0))
            position_ = 0.0;
        playedToEnd_ = false;
    }
    // What mpv reported before the restart (positions of a paused seek among them) must not
    // count as news once running.
    drainEvents();
    if (!mpv_ || !setPaused(false))
        return;
    run_ = PlayState::Running;
    clock_.restart(position_, Clock::now());
    positionTimer_->start();
}

void MediaPlayer::Pause() {
    if (!mpv_ || run_ != PlayState::Running || !setPaused(true))
        return;
    position_ = clock_.estimate(Clock::now());
    run_ = PlayState::Paused;
    // A paused player has nothing to report; Play starts the timer again.
    positionTimer_->stop();
}

void MediaPlayer::Stopped() {
    if (!mpv_ || run_ == PlayState::Stopped)
        return;
    positionTimer_->stop();
    setPaused(true);
    seekTo(0.0);
    run_ = PlayState::Stopped;
    position_ = 0.0;
    clock_.restart(0.0, Clock::now());
    playedToEnd_ = false;
    lastPosition_ = 0.0;
}

} // namespace utamark
