#pragma once
// The playback engine over libmpv: one mpv instance per loaded file. Lives in the playback module.

#include "player/playbacksession.h"

#include <QString>
#include <memory>

namespace utamark {

// A fresh mpv instance with `path` loaded and paused at 0, or nullptr when mpv cannot start or
// load the file (within a few seconds).
std::unique_ptr<PlaybackSession> OpenMpvSession(const QString& path,
                                                const PlaybackOptions& options);

} // namespace utamark
