#pragma once
// One media file loaded in the playback engine: what MediaPlayer drives. The engine behind it is
// libmpv, in the playback module (player/playbackengine.h); this header names none of its types,
// so the player itself links no media library.
//
// Reads return false when the engine cannot answer (the value is then untouched); writes return
// false when the engine refuses. All calls are for one thread, except the wakeup function, which
// the engine calls from a thread of its own.

#include <QSize>
#include <QtGlobal>

namespace utamark {

struct PlaybackOptions {
    bool video = false;    // the file is a video
    bool headless = false; // no audio or video output (tests); playback still runs in real time
    qint64 owner = 0;      // native X11 window that shows the video; 0 for none
};

// One report from the engine. Properties come with their new value; kinds the player does not
// use arrive as Other.
struct PlaybackEvent {
    enum class Kind {
        None,            // nothing more queued
        TimePos,         // the playback position (value, when hasValue)
        AudioPts,        // the audio clock (value, when hasValue)
        EofReached,      // flag: the end of the file has been read
        Duration,        // value, when hasValue
        PlaybackRestart, // playback (re)started after a load or a seek
        EndFile,         // the file went away (it could no longer be read)
        Shutdown,        // the engine is ending
        Other,
    };
    Kind kind = Kind::None;
    bool hasValue = false;
    double value = 0.0;
    bool flag = false;
};

class PlaybackSession {
public:
    virtual ~PlaybackSession() = default;

    // What loading found: the duration in seconds (0 when unknown) and the picture size
    // (invalid for audio or when unknown).
    virtual double loadedDuration() const = 0;
    virtual QSize videoSize() const = 0;

    // `wake(context)` is called, on an engine thread, whenever events wait to be read; it must
    // only hand over to the player's thread. nullptr stops the calls; after that call returns,
    // the engine neither calls nor is inside the old function.
    virtual void setWakeup(void (*wake)(void*), void* context) = 0;
    // The next queued event without waiting; Kind::None when there is none.
    virtual PlaybackEvent nextEvent() = 0;

    virtual bool paused(bool& value) const = 0;
    virtual bool setPaused(bool value) = 0;
    virtual bool speed(double& value) const = 0; // 1.0 is normal speed
    virtual bool setSpeed(double value) = 0;     // the pitch is kept
    virtual bool volume(double& value) const = 0; // the engine's own scale, 100 full
    virtual bool setVolume(double value) = 0;
    virtual bool muted(bool& value) const = 0;
    virtual bool setMuted(bool value) = 0;
    // An exact seek to `seconds` on the media's timeline; done when PlaybackRestart arrives.
    virtual bool seek(double seconds) = 0;
    // The video bit rate in bits/s, measured or else the container's figure.
    virtual bool videoBitRate(double& value) const = 0;
    // The engine's own position as it stands now: the audio clock when there is audio, else
    // the playback position.
    virtual bool position(double& value) const = 0;
};

} // namespace utamark
