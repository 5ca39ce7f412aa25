#include "player/mpvsession.h"

#include <QByteArray>

#include <mpv/client.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdint>

namespace utamark {

namespace {

using Clock = std::chrono::steady_clock;

// Reply ids of the observed mpv properties.
enum ObservedProperty : quint64 {
    kTimePos = 1,
    kAudioPts,
    kEofReached,
    kDuration,
};

constexpr double kLoadTimeoutSeconds = 5.0;
constexpr double kRestartTimeoutSeconds = 1.0;

bool setOption(mpv_handle* handle, const char* name, const char* value) {
    return mpv_set_option_string(handle, name, value) >= 0;
}

struct MpvDeleter {
    void operator()(mpv_handle* handle) const {
        // The callback holds a plain pointer to the player; after this call mpv neither runs it
        // nor is inside it, so it cannot reach a player that is going away.
        mpv_set_wakeup_callback(handle, nullptr, nullptr);
        mpv_terminate_destroy(handle);
    }
};
using MpvPtr = std::unique_ptr<mpv_handle, MpvDeleter>;

MpvPtr createMpv(const PlaybackOptions& options) {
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

    const bool showVideo = options.video && !options.headless && options.owner != 0;
    if (options.headless) {
        ok = ok && setOption(h, "ao", "null");
    } else {
        // Without a sound device mpv would drop the audio and end an audio file at once; the
        // null output keeps time so tags can still be set.
        ok = ok && setOption(h, "ao", "pipewire,pulse,alsa,jack,null");
    }
    if (showVideo) {
        int64_t wid = options.owner;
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
bool waitUntilLoaded(mpv_handle* handle) {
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

class MpvSession final : public PlaybackSession {
public:
    MpvSession(MpvPtr handle, double duration, QSize videoSize)
        : mpv_(std::move(handle)), duration_(duration), videoSize_(videoSize) {}

    double loadedDuration() const override { return duration_; }
    QSize videoSize() const override { return videoSize_; }

    void setWakeup(void (*wake)(void*), void* context) override {
        mpv_set_wakeup_callback(mpv_.get(), wake, context);
    }

    PlaybackEvent nextEvent() override {
        using Kind = PlaybackEvent::Kind;
        PlaybackEvent out;
        const mpv_event* event = mpv_wait_event(mpv_.get(), 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            out.kind = Kind::None;
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(event->data);
            out.hasValue = property->format == MPV_FORMAT_DOUBLE;
            if (out.hasValue)
                out.value = *static_cast<const double*>(property->data);
            out.flag = property->format == MPV_FORMAT_FLAG &&
                       *static_cast<const int*>(property->data) != 0;
            switch (event->reply_userdata) {
            case kTimePos: out.kind = Kind::TimePos; break;
            case kAudioPts: out.kind = Kind::AudioPts; break;
            case kEofReached: out.kind = Kind::EofReached; break;
            case kDuration: out.kind = Kind::Duration; break;
            default: out.kind = Kind::Other; break;
            }
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART:
            out.kind = Kind::PlaybackRestart;
            break;
        case MPV_EVENT_END_FILE:
            out.kind = Kind::EndFile;
            break;
        case MPV_EVENT_SHUTDOWN:
            out.kind = Kind::Shutdown;
            break;
        default:
            out.kind = Kind::Other;
            break;
        }
        return out;
    }

    bool paused(bool& value) const override { return getFlag("pause", value); }
    bool setPaused(bool value) override { return setFlag("pause", value); }
    bool speed(double& value) const override { return getDouble("speed", value); }
    bool setSpeed(double value) override { return setDouble("speed", value); }
    bool volume(double& value) const override { return getDouble("volume", value); }
    bool setVolume(double value) override { return setDouble("volume", value); }
    bool muted(bool& value) const override { return getFlag("mute", value); }
    bool setMuted(bool value) override { return setFlag("mute", value); }

    bool seek(double seconds) override {
        const QByteArray target = QByteArray::number(seconds, 'f', 6);
        const char* seek[] = {"seek", target.constData(), "absolute+exact", nullptr};
        return mpv_command(mpv_.get(), seek) >= 0;
    }

    bool videoBitRate(double& value) const override {
        // Measured from the packets once some video has been read; the container's own figure
        // is the fallback.
        return getDouble("video-bitrate", value) ||
               getDouble("current-tracks/video/demux-bitrate", value);
    }

    bool position(double& value) const override {
        return getDouble("audio-pts", value) || getDouble("time-pos", value);
    }

private:
    bool getDouble(const char* name, double& value) const {
        double v = 0.0;
        if (mpv_get_property(mpv_.get(), name, MPV_FORMAT_DOUBLE, &v) < 0)
            return false;
        value = v;
        return true;
    }
    bool getFlag(const char* name, bool& value) const {
        int flag = 0;
        if (mpv_get_property(mpv_.get(), name, MPV_FORMAT_FLAG, &flag) < 0)
            return false;
        value = flag != 0;
        return true;
    }
    bool setFlag(const char* name, bool value) {
        int flag = value ? 1 : 0;
        return mpv_set_property(mpv_.get(), name, MPV_FORMAT_FLAG, &flag) >= 0;
    }
    bool setDouble(const char* name, double value) {
        return mpv_set_property(mpv_.get(), name, MPV_FORMAT_DOUBLE, &value) >= 0;
    }

    MpvPtr mpv_;
    double duration_;
    QSize videoSize_;
};

} // namespace

std::unique_ptr<PlaybackSession> OpenMpvSession(const QString& path,
                                                const PlaybackOptions& options) {
    MpvPtr handle = createMpv(options);
    if (!handle)
        return {};
    const QByteArray file = path.toUtf8();
    const char* load[] = {"loadfile", file.constData(), nullptr};
    if (mpv_command(handle.get(), load) < 0 || !waitUntilLoaded(handle.get()))
        return {};

    double duration = 0.0;
    if (mpv_get_property(handle.get(), "duration", MPV_FORMAT_DOUBLE, &duration) < 0)
        duration = 0.0;
    QSize videoSize;
    int64_t width = 0;
    int64_t height = 0;
    if (mpv_get_property(handle.get(), "width", MPV_FORMAT_INT64, &width) >= 0 &&
        mpv_get_property(handle.get(), "height", MPV_FORMAT_INT64, &height) >= 0)
        videoSize = QSize(int(width), int(height));

    // Observing sends each property's current value at once, so the player's state needs no
    // further reads.
    if (mpv_observe_property(handle.get(), kTimePos, "time-pos", MPV_FORMAT_DOUBLE) < 0 ||
        mpv_observe_property(handle.get(), kAudioPts, "audio-pts", MPV_FORMAT_DOUBLE) < 0 ||
        mpv_observe_property(handle.get(), kEofReached, "eof-reached", MPV_FORMAT_FLAG) < 0 ||
        mpv_observe_property(handle.get(), kDuration, "duration", MPV_FORMAT_DOUBLE) < 0)
        return {};
    return std::make_unique<MpvSession>(std::move(handle), duration, videoSize);
}

} // namespace utamark
