// The decoding module's entry: the decoder over FFmpeg. Everything that links FFmpeg for the
// waveform is in this module and nowhere in the editor itself.

#include "waveform/decodingengine.h"
#include "waveform/ffmpegdecoder.h"
#include "waveform/offsetfinderffmpeg.h"

namespace utamark {

namespace {

class Engine final : public DecodingEngine {
public:
    DecodeResult decodeWaveform(const QString& path, const DecodeControl& control) override {
        return DecodeWaveformWithFfmpeg(path, control);
    }
    OffsetResult findOffset(const QString& reference, const QString& other,
                            const DecodeControl& control) override {
        return FindOffsetWithFfmpeg(reference, other, control);
    }
};

} // namespace

} // namespace utamark

extern "C" Q_DECL_EXPORT void* utamark_decoding_engine() {
    static utamark::Engine engine;
    return static_cast<utamark::DecodingEngine*>(&engine);
}
