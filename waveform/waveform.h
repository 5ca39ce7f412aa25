#pragma once
// The sound of a media file as the editor draws it: min/max peaks of the mono mix at a fixed
// number of buckets per second, its spectrogram with one column per bucket, and the times at
// which sounds begin.

#include <QString>
#include <cstdint>
#include <vector>

namespace utamark {

struct Waveform {
    static constexpr int kBucketsPerSecond = 100;

    // Bucket i covers [i * 10 ms, (i + 1) * 10 ms); values are the mono mix in -1..1.
    std::vector<float> min;
    std::vector<float> max;
    // Onset times in milliseconds, ascending.
    std::vector<std::int32_t> onsetsMs;
    // Column after column, one per bucket, SpectrogramAxis::kRows levels each (0..255, from
    // 96 dB below a full-scale sine up to it); row 0 is the lowest frequency.
    std::vector<std::uint8_t> spectrogram;
    std::int64_t durationMs = 0;
    // The file ended before the length it declares (cut short, or damaged): what was decoded
    // is kept; declaredMs is the length it claims.
    bool endedEarly = false;
    std::int64_t declaredMs = 0;

    int bucketCount() const { return int(min.size()); }
    // The onset nearest to `ms` no further away than `withinMs`, or -1.
    std::int32_t nearestOnset(std::int32_t ms, std::int32_t withinMs) const;
};

} // namespace utamark
