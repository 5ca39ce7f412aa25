// The playback module's entry: the engine over libmpv. Everything that links libmpv is in this
// module and nowhere in the editor itself.

#include "player/mpvsession.h"
#include "player/playbackengine.h"

namespace utamark {

namespace {

class Engine final : public PlaybackEngine {
public:
    std::unique_ptr<PlaybackSession> openPlayback(const QString& path,
                                                  const PlaybackOptions& options) override {
        return OpenMpvSession(path, options);
    }
};

} // namespace

} // namespace utamark

extern "C" Q_DECL_EXPORT void* utamark_playback_engine() {
    static utamark::Engine engine;
    return static_cast<utamark::PlaybackEngine*>(&engine);
}
