#pragma once
// The media engine: playback over libmpv and decoding over FFmpeg. Both live in the shared module
// utamark-media, which pulls in those libraries (some two hundred shared objects with theirs);
// the program opens it the first time media is played or decoded, after its window is up.
// Callers use MediaPlayer and DecodeWaveform, which reach the engine through this interface.

#include "player/playbacksession.h"
#include "waveform/decoder.h"

#include <QString>
#include <memory>

namespace utamark {

class MediaEngine {
public:
    virtual ~MediaEngine() = default;

    // A fresh playback engine with `path` loaded (see PlaybackSession), or nullptr when the file
    // cannot be loaded. Waits (at most a few seconds) until the file is loaded.
    virtual std::unique_ptr<PlaybackSession> openPlayback(const QString& path,
                                                          const PlaybackOptions& options) = 0;
    // DecodeWaveform's work (see waveform/decoder.h); runs on any thread.
    virtual DecodeResult decodeWaveform(const QString& path, const DecodeControl& control) = 0;
};

// The module's file is lib<kMediaModule>.so; it exports kMediaEngineEntry, a C function without
// arguments that returns the MediaEngine (as void*).
inline const QString kMediaModule = QStringLiteral("utamark-media");
inline constexpr const char* kMediaEngineEntry = "utamark_media_engine";

// The engine, opening its module on the first call (from any thread); nullptr when the module
// cannot be opened, with the reason in `error`.
MediaEngine* LoadMediaEngine(QString* error = nullptr);

// Whether the media module has been opened yet.
bool MediaEngineLoaded();

} // namespace utamark
