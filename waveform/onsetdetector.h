#pragma once
// Finds where sounds begin in a mono signal fed in pieces as it is decoded.
//
// Detection is spectral flux on log magnitudes (Hann window, one frame per 10 ms), taken only
// where the frame's energy does not fall, so that the splatter of a sound that stops is not
// mistaken for one that starts. A frame's flux marks an onset when it is the largest within
// 30 ms and stands out from the mean of the frames before it. The frame only says "somewhere in
// this window"; the time is then placed on the sharpest rise of a 1 ms peak envelope inside it.

#include <cstdint>
#include <memory>
#include <vector>

namespace utamark {

class OnsetDetector {
public:
    explicit OnsetDetector(int sampleRate);
    ~OnsetDetector();
    OnsetDetector(const OnsetDetector&) = delete;
    OnsetDetector& operator=(const OnsetDetector&) = delete;

    void feed(const float* samples, std::size_t count);
    // The onsets in milliseconds, ascending, at least 50 ms apart. Call once, after the last feed.
    std::vector<std::int32_t> finish();

private:
    struct Fft;
    void analyseFrame();

    int rate_;
    int hop_;
    int size_;
    std::unique_ptr<Fft> fft_;
    std::vector<float> window_;
    std::vector<float> ring_; // the last size_ samples
    std::size_t ringPos_ = 0;
    std::int64_t fed_ = 0;
    int sinceFrame_ = 0;
    std::vector<float> prevMag_;
    float prevEnergy_ = 0;
    float prevPrevEnergy_ = 0;
    std::vector<float> flux_;     // one per frame
    std::vector<float> envelope_; // peak of |x| per millisecond
    float envPeak_ = 0;
    std::int64_t envEnd_ = 0;
};

} // namespace utamark
