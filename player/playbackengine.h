#pragma once
// The playback engine: libmpv, in the shared module utamark-playback, which pulls in libmpv and
// what it needs (some two hundred shared objects); the player opens it the first time a file is
// opened, after the window is up. The interface lives here, with the player that uses it; the
// module implements it (playbackmodule.cpp) and engine/ only opens the module.

#include "player/playbacksession.h"

#include <QString>
#include <memory>

namespace utamark {

class PlaybackEngine {
public:
    virtual ~PlaybackEngine() = default;

    // A fresh playback engine with `path` loaded (see PlaybackSession), or nullptr when the file
    // cannot be loaded. Waits (at most a few seconds) until the file is loaded.
    virtual std::unique_ptr<PlaybackSession> openPlayback(const QString& path,
                                                          const PlaybackOptions& options) = 0;
};

// The module's file is lib<kPlaybackModule>.so; it exports kPlaybackEngineEntry, a C function
// without arguments that returns the PlaybackEngine (as void*).
inline const QString kPlaybackModule = QStringLiteral("utamark-playback");
inline constexpr const char* kPlaybackEngineEntry = "utamark_playback_engine";

// The engine, opening its module on the first call; nullptr when the module cannot be opened,
// with the reason in `error`.
PlaybackEngine* LoadPlaybackEngine(QString* error = nullptr);

// Whether the playback module has been opened yet.
bool PlaybackEngineLoaded();

} // namespace utamark
