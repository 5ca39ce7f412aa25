/*
 * Hands out the playback engine by opening its shared module and calling its exported entry
 * function, and tells whether that module is open.
 */
#include "player/playbackengine.h"

#include "engine/moduleloader.h"

namespace utamark {

PlaybackEngine* LoadPlaybackEngine(QString* error) {
    return static_cast<PlaybackEngine*>(
        OpenModuleEntry(kPlaybackModule, kPlaybackEngineEntry, error));
}

bool PlaybackEngineLoaded() {
    return ModuleIsOpen(kPlaybackModule);
}

} // namespace utamark
