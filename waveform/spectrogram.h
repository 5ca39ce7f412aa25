#pragma once
// The short-time spectrum of a mono signal on a log-frequency axis, fed in pieces as it is
// decoded, one column per 10 ms like the peaks. Sung syllables show in it where the waveform of a
// mix shows mostly the drums.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace utamark {

// The rows of a spectrogram: log-spaced from kLowHz (row 0) to kHighHz (the last row).
struct SpectrogramAxis {
    static constexpr int kRows = 128;
    static constexpr double kLowHz = 60.0;
    static constexpr double kHighHz = 8000.0;
    // The centre frequency of a row, and the row nearest to a frequency (clamped).
    static double rowHz(int row) {
        return kLowHz * std::pow(kHighHz / kLowHz, double(row) / (kRows - 1));
    }
    static int rowFor(double hz) {
        if (!(hz > kLowHz))
            return 0;
        const double r = std::log(hz / kLowHz) / std::log(kHighHz / kLowHz) * (kRows - 1);
        return std::clamp(int(std::lround(r)), 0, kRows - 1);
    }
};

class SpectrogramBuilder {
public:
    explicit SpectrogramBuilder(int sampleRate);
    ~SpectrogramBuilder();
    SpectrogramBuilder(const SpectrogramBuilder&) = delete;
    SpectrogramBuilder& operator=(const SpectrogramBuilder&) = delete;

    void feed(const float* samples, std::size_t count);
    // Column after column, kRows levels each (0 silent .. 255 a full-scale sine), one column per
    // 10 ms of the signal, `columns` of them (as many as the peaks have buckets). Call once,
    // after the last feed.
    std::vector<std::uint8_t> finish(std::size_t columns);

private:
    struct Transform;
    void analyseColumn();

    int rate_;
    int size_;
    std::int64_t fed_ = 0;
    std::int64_t nextColumnEnd_;
    std::unique_ptr<Transform> tx_;
    std::vector<float> window_;
    std::vector<float> ring_;
    std::size_t ringPos_ = 0;
    // Per row, the spectrum bins it takes the largest of: [binFrom, binTo); for a row narrower
    // than a bin, binShare is where its centre lies between binFrom and the next (else -1).
    std::vector<int> binFrom_;
    std::vector<int> binTo_;
    std::vector<float> binShare_;
    std::vector<float> power_;
    std::vector<std::uint8_t> levels_;
};

} // namespace utamark
