#include "waveform/decodingengine.h"

#include "engine/moduleloader.h"

namespace utamark {

DecodingEngine* LoadDecodingEngine(QString* error) {
    return static_cast<DecodingEngine*>(
        OpenModuleEntry(kDecodingModule, kDecodingEngineEntry, error));
}

bool DecodingEngineLoaded() {
    return ModuleIsOpen(kDecodingModule);
}

// Declared with the decoding's types (decoder.h); it opens the engine on the first call.
DecodeResult DecodeWaveform(const QString& path, const DecodeControl& control) {
    QString error;
    DecodingEngine* engine = LoadDecodingEngine(&error);
    if (!engine) {
        qWarning("decoding engine: %s", qPrintable(error));
        DecodeResult r;
        r.status = DecodeResult::Status::Failed;
        r.error = error; // names the missing module and where it was looked for
        return r;
    }
    return engine->decodeWaveform(path, control);
}

} // namespace utamark

namespace utamark {

// Declared with the offset's types (offsetfinder.h); it opens the engine on the first call.
OffsetResult FindOffset(const QString& reference, const QString& other,
                        const DecodeControl& control) {
    QString error;
    DecodingEngine* engine = LoadDecodingEngine(&error);
    if (!engine) {
        OffsetResult r;
        r.status = OffsetResult::Status::ReferenceFailed;
        r.error = error;
        return r;
    }
    return engine->findOffset(reference, other, control);
}

} // namespace utamark
