// The media module's entry: the engine over libmpv and FFmpeg. Everything that links those
// libraries is in this module and nowhere in the editor itself.

#include "engine/mediaengine.h"
#include "player/mpvsession.h"
#include "waveform/ffmpegdecoder.h"

namespace utamark {

namespace {

class Engine final : public MediaEngine {
public:
    std::unique_ptr<PlaybackSession> openPlayback(const QString& path,
                                                  const PlaybackOptions& options) override {
        return OpenMpvSession(path, options);
    }
    DecodeResult decodeWaveform(const QString& path, const DecodeControl& control) override {
        return DecodeWaveformWithFfmpeg(path, control);
    }
};

} // namespace

} // namespace utamark

extern "C" Q_DECL_EXPORT void* utamark_media_engine() {
    static utamark::Engine engine;
    return static_cast<utamark::MediaEngine*>(&engine);
}
