#pragma once
// The decoding engine: FFmpeg, in the shared module utamark-decoding, which pulls in FFmpeg's
// libraries; DecodeWaveform opens it on its first call, after the window is up. The interface
// lives here, with the waveform that uses it; the module implements it (decodingmodule.cpp) and
// engine/ only opens the module.

#include "waveform/decoder.h"
#include "waveform/offsetfinder.h"

#include <QString>

namespace utamark {

class DecodingEngine {
public:
    virtual ~DecodingEngine() = default;

    // DecodeWaveform's work (see waveform/decoder.h); runs on any thread.
    virtual DecodeResult decodeWaveform(const QString& path, const DecodeControl& control) = 0;
    // FindOffset's work (see waveform/offsetfinder.h); runs on any thread.
    virtual OffsetResult findOffset(const QString& reference, const QString& other,
                                    const DecodeControl& control) = 0;
};

// The module's file is lib<kDecodingModule>.so; it exports kDecodingEngineEntry, a C function
// without arguments that returns the DecodingEngine (as void*).
inline const QString kDecodingModule = QStringLiteral("utamark-decoding");
inline constexpr const char* kDecodingEngineEntry = "utamark_decoding_engine";

// The engine, opening its module on the first call (from any thread); nullptr when the module
// cannot be opened, with the reason in `error`.
DecodingEngine* LoadDecodingEngine(QString* error = nullptr);

// Whether the decoding module has been opened yet.
bool DecodingEngineLoaded();

} // namespace utamark
