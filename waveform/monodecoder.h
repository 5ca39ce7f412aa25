#pragma once
// A media file's sound as one channel of floats at a chosen rate, for comparing two recordings.
// Runs inside the decoding module; the benchmarks and tests may call it directly.

#include "waveform/decoder.h"

#include <vector>

namespace utamark {

struct MonoSound {
    DecodeResult::Status status = DecodeResult::Status::Failed;
    QString error; // a message for the user unless Ok or Cancelled
    int rate = 0;
    std::vector<float> samples; // the mean of the channels
};

// Decodes at most `maxSeconds` of `path`'s audio, resampled to `rate`.
MonoSound DecodeMonoWithFfmpeg(const QString& path, int rate, double maxSeconds,
                               const DecodeControl& control = {});

} // namespace utamark
