#pragma once
// The sound of a media file as the editor draws it: min/max peaks of the mono mix at a fixed
// number of buckets per second, and the times at which sounds begin.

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
    std::int64_t durationMs = 0;

    int bucketCount() const { return int(min.size()); }
    // The onset nearest to `ms` no further away than `withinMs`, or -1.
    std::int32_t nearestOnset(std::int32_t ms, std::int32_t withinMs) const;
};

} // namespace utamark
