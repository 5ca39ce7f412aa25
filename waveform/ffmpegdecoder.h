#pragma once
// DecodeWaveform's work over FFmpeg's libraries; it runs inside the decoding module, and programs
// that link FFmpeg anyway (the benchmarks) may call it directly.

#include "waveform/decoder.h"

namespace utamark {

DecodeResult DecodeWaveformWithFfmpeg(const QString& path, const DecodeControl& control = {});

} // namespace utamark
