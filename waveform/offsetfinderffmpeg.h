#pragma once
// FindOffset's work over FFmpeg's libraries, inside the decoding module; the benchmarks and
// tests may call it directly.

#include "waveform/offsetfinder.h"

namespace utamark {

OffsetResult FindOffsetWithFfmpeg(const QString& reference, const QString& other,
                                  const DecodeControl& control = {});

} // namespace utamark
