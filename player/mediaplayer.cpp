#include "player/mediaplayer.h"

#include "lyrics/mediatypes.h"

#include <QByteArray>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>

namespace utamark {

namespace {

// Reply ids of the observed mpv properties.
enum ObservedProperty : quint64 {
    kTimePos = 1,
    kAudioPts,
    kEofReached,
    kDuration,
};

constexpr int kSilence = -10000; // hundredths of a dB
constexpr double kLoadTimeoutSeconds = 5.0;
constexpr double kRestartTimeoutSeconds = 1.0;

bool setOption(mpv_handle* handle, const char* name, const char* value) {
    return mpv_set_option_string(handle, name, value) >= 0;
}

bool getDouble(mpv_handle* handle, const char* name, double& value) {
    return handle && mpv_get_property(handle, name, MPV_FORMAT_DOUBLE, &value) >= 0;
}

bool getFlag(mpv_handle* handle, const char* name, bool& value) {
    int flag = 0;
    if (!handle || mpv_get_property(handle, name, MPV_FORMAT_FLAG, &flag) < 0)
        return false;
    value = flag != 0;
    return true;
}

bool setFlag(mpv_handle* handle, const char* name, bool value) {
    int flag = value ? 1 : 0;
    return handle && mpv_set_property(handle, name, MPV_FORMAT_FLAG, &flag) >= 0;
}

bool setDouble(mpv_handle* handle, const char* name, double value) {
    return handle && mpv_set_property(handle, name, MPV_FORMAT_DOUBLE, &value) >= 0;
}

// The extension is what follows the last dot of the whole path, so "a.b/readme" has the
// extension "b/readme" and is refused, as the editor always has.
QString extensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

} // namespace

void MediaPlayer::MpvDeleter::operator()(mpv_handle* handle) const {
    // The callback holds a plain pointer to the player; after this call mpv neither runs it
    // nor is inside it, so it cannot reach a player that is going away.
    mpv_set_wakeup_callback(handle, nullptr, nullptr);
    mpv_terminate_destroy(handle);
}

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
    if (!QFileInfo(path).isFile())
        return false;
    const QString extension = extensionOf(path);
    const bool video = kVideoExtensions.contains(extension);
    if (!video && !kAudioExtensions.contains(extension))
        return false;

    // The file open so far plays on until the new one has loaded: a file that fails to load
    // leaves the player as it was.
    MpvPtr handle = createMpv(video);
    if (!handle)
        return false;
    const QByteArray file = path.toUtf8();
    const char* load[] = {"loadfile", file.constData(), nullptr};
    if (mpv_command(handle.get(), load) < 0 || !waitUntilLoaded(handle.get()))
        return false;

    double duration = 0.0;
    if (!getDouble(handle.get(), "duration", duration))
        duration = 0.0;
    QSize videoSize;
    qint64 width = 0;
    qint64 height = 0;
    if (mpv_get_property(handle.get(), "width", MPV_FORMAT_INT64, &width) >= 0 &&
        mpv_get_property(handle.get(), "height", MPV_FORMAT_INT64, &height) >= 0)
        videoSize = QSize(int(width), int(height));

    // Observing sends each property's current value at once, so the state below needs no
    // further reads.
    if (mpv_observe_property(handle.get(), kTimePos, "time-pos", MPV_FORMAT_DOUBLE) < 0 ||
        mpv_observe_property(handle.get(), kAudioPts, "audio-pts", MPV_FORMAT_DOUBLE) < 0 ||
        mpv_observe_property(handle.get(), kEofReached, "eof-reached", MPV_FORMAT_FLAG) < 0 ||
        mpv_observe_property(handle.get(), kDuration, "duration", MPV_FORMAT_DOUBLE) < 0)
        return false;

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
    mpv_set_wakeup_callback(mpv_.get(), &MediaPlayer::onMpvWakeup, this);
    // Events queued while loading raised no wakeup of their own.
    onMpvWakeup(this);

    if (video)
        emit videoOpened(videoSize);
    else
        emit audioOpened();
    return true;
}

MediaPlayer::MpvPtr MediaPlayer::createMpv(bool video) const {
    // mpv_create refuses to run under a numeric locale that writes decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    MpvPtr handle(mpv_create());
    if (!handle)
        return {};
    mpv_handle* h = handle.get();

    // keep-open: at the end mpv stays paused on the file (so Play can seek back) instead of
    // unloading it. pause: a file opens stopped. hr-seek-demuxer-offset: exact seeks in MPEG
    // program streams otherwise land late.
    bool ok = setOption(h, "idle", "yes") && setOption(h, "keep-open", "yes") &&
              setOption(h, "pause", "yes") && setOption(h, "hr-seek-demuxer-offset", "1") &&
              setOption(h, "audio-display", "no") && // mp3 cover art is not a video
              // A slowed-down song keeps its pitch, so the singer still sounds like the singer.
              setOption(h, "audio-pitch-correction", "yes");

    const bool showVideo = video && output_ == Output::Real && owner_ != 0;
    if (output_ == Output::Headless) {
        ok = ok && setOption(h, "ao", "null");
    } else {
        // Without a sound device mpv would drop the audio and end an audio file at once; the
        // null output keeps time so tags can still be set.
        ok = ok && setOption(h, "ao", "pipewire,pulse,alsa,jack,null");
    }
    if (showVideo) {
        int64_t wid = owner_;
        // The GL output through EGL on the X window, else plain X11 images. Naming the context
        // matters: mpv's own probing also tries Wayland, DRM and Vulkan, and under Xvfb one of
        // those breaks the application's X connection.
        ok = ok && mpv_set_option(h, "wid", MPV_FORMAT_INT64, &wid) >= 0 &&
             setOption(h, "vo", "gpu,x11") && setOption(h, "gpu-context", "x11egl");
    } else {
        ok = ok && setOption(h, "vo", "null");
    }
    if (!ok)
        return {};

    // The editor owns keyboard, mouse and pointer; the video window only shows pictures.
    // None of these is needed for playback, so a refusal is ignored.
    setOption(h, "input-vo-keyboard", "no");
    setOption(h, "input-cursor", "no");
    setOption(h, "cursor-autohide", "no");
    setOption(h, "load-scripts", "no");
    setOption(h, "ytdl", "no");
    setOption(h, "terminal", "no");

    if (mpv_initialize(h) < 0)
        return {};
    return handle;
}

// Waiting here keeps OpenFile simple for its callers: they read DurationTime right after it.
// Loaded is enough to succeed; the first playback restart (the first picture decoded, so the
// video size is known) is worth a little longer wait.
bool MediaPlayer::waitUntilLoaded(mpv_handle* handle) const {
    auto deadline = Clock::now() + std::chrono::duration<double>(kLoadTimeoutSeconds);
    bool loaded = false;
    for (;;) {
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0)
            return loaded;
        const mpv_event* event = mpv_wait_event(handle, left);
        switch (event->event_id) {
        case MPV_EVENT_FILE_LOADED:
            loaded = true;
            deadline = std::min(
                deadline, Clock::now() + std::chrono::duration<double>(kRestartTimeoutSeconds));
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (loaded)
                return true;
            break;
        case MPV_EVENT_END_FILE:
        case MPV_EVENT_SHUTDOWN:
            return false;
        default:
            break;
        }
    }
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
        const mpv_event* event = mpv_wait_event(mpv_.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        const auto now = Clock::now();
        // Until a seek has restarted playback, and after the end of the file has been read,
        // mpv's positions are stale or already jump to the end while the last audio still plays.
        const bool takePosition = run_ == PlayState::Running && !awaitingRestart_ && !eofReached_;
        switch (event->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(event->data);
            const bool isDouble = property->format == MPV_FORMAT_DOUBLE;
            const double value = isDouble ? *static_cast<const double*>(property->data) : 0.0;
            switch (event->reply_userdata) {
            case kAudioPts:
                // The audio clock is what the user hears; time-pos of a video runs a frame
                // ahead of it.
                audioPtsKnown_ = isDouble;
                if (isDouble && takePosition)
                    clock_.rebase(value, now);
                break;
            case kTimePos:
                if (isDouble && !audioPtsKnown_ && takePosition)
                    clock_.rebase(value, now);
                break;
            case kEofReached:
                eofReached_ = property->format == MPV_FORMAT_FLAG &&
                              *static_cast<const int*>(property->data) != 0;
                break;
            case kDuration:
                if (isDouble) {
                    duration_ = value;
                    clock_.setDuration(value);
                }
                break;
            default:
                break;
            }
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART:
            awaitingRestart_ = false;
            break;
        case MPV_EVENT_END_FILE:
            // With keep-open the file only goes away when it can no longer be read.
            fileEnded = true;
            break;
        case MPV_EVENT_SHUTDOWN:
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
    return getFlag(mpv_.get(), "pause", paused) && paused;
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
    if (!mpv_)
        return false;
    const QByteArray target = QByteArray::number(seconds, 'f', 6);
    const char* seek[] = {"seek", target.constData(), "absolute+exact", nullptr};
    if (mpv_command(mpv_.get(), seek) < 0)
        return false;
    awaitingRestart_ = true;
    return true;
}

bool MediaPlayer::setPaused(bool paused) {
    return setFlag(mpv_.get(), "pause", paused);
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
    return getDouble(mpv_.get(), "speed", speed) ? int(std::lround(speed * 100.0)) : 0;
}

void MediaPlayer::setPlaybackRate(int percent) {
    if (!mpv_ || percent < 1)
        return;
    const auto now = Clock::now();
    const double position = run_ == PlayState::Running ? clock_.estimate(now) : position_;
    if (!setDouble(mpv_.get(), "speed", percent / 100.0))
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
    // Measured from the packets once some video has been read; the container's own figure
    // is the fallback.
    double bitRate = 0.0;
    if (getDouble(mpv_.get(), "video-bitrate", bitRate) ||
        getDouble(mpv_.get(), "current-tracks/video/demux-bitrate", bitRate))
        return int(std::lround(bitRate));
    return 0;
}

double MediaPlayer::enginePosition() const {
    double value = 0.0;
    if (getDouble(mpv_.get(), "audio-pts", value) || getDouble(mpv_.get(), "time-pos", value))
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
    if (!getFlag(mpv_.get(), "mute", muted) || !getDouble(mpv_.get(), "volume", volume))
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
        setFlag(mpv_.get(), "mute", true);
        return;
    }
    if (setDouble(mpv_.get(), "volume", 100.0 * std::pow(10.0, centiDecibels / 6000.0)))
        setFlag(mpv_.get(), "mute", false);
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
