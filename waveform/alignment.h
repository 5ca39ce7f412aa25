#pragma once
// Where one recording of a piece of music lies in time against another: the offset and a
// constant speed difference, found by cross-correlating the two (FFmpeg's FFT), with a score
// that tells the same music from something else. The voice may be missing from one of them (an
// off-vocal against its vocal version); gain, encoder and channels do not matter. Runs inside
// the decoding module.

#include <vector>

namespace utamark {

struct Alignment {
    // The two share enough sound to be compared at all.
    bool compared = false;
    // A sound at t ms in the reference sounds at offsetMs + t / speed in the other.
    double offsetMs = 0;
    double speed = 1;
    // 0..1: how much of the reference's sound the other repeats where it is placed.
    double score = 0;
};

// The rate the sounds are compared at: fine enough for a tenth of a millisecond through the
// peak's interpolation, and what every encoder keeps of the waveform.
inline constexpr int kAlignmentRate = 8000;
// The largest speed difference looked for, either way.
inline constexpr double kMaxSpeedDifference = 0.02;

// Both mono at kAlignmentRate.
Alignment AlignSounds(const std::vector<float>& reference, const std::vector<float>& other);

} // namespace utamark
