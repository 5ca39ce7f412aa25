#include "waveform/onsetdetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace utamark {

namespace {

constexpr int kFramesPerSecond = 100;
// Frames either side that a peak of the flux must top (30 ms).
constexpr int kPeakReach = 3;
// Frames before a peak whose mean it must exceed by kThreshold (of the largest flux).
constexpr int kMeanReach = 10;
constexpr float kThreshold = 0.1f;
constexpr std::int32_t kMinGapMs = 50;
// A frame whose energy falls below this share of the one before is a sound ending.
constexpr float kFallingEnergy = 0.8f;
// Compression of the magnitudes: quiet sounds count, loud ones do not swamp them.
constexpr float kLogGain = 10.0f;

// log2 to about 0.01: a third of the time of std::log over the 15 million bins of a song.
float fastLog2(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const float exponent = float(int((bits >> 23) & 0xff) - 128);
    bits = (bits & 0x007fffffu) | 0x3f800000u; // the mantissa as 1..2; the curve is log2 + 1
    float m;
    std::memcpy(&m, &bits, sizeof m);
    return exponent + (-0.34484843f * m + 2.02466578f) * m - 0.67487759f;
}

} // namespace

struct OnsetDetector::Fft {
    AVTXContext* ctx = nullptr;
    av_tx_fn fn = nullptr;
    // The transforms' SIMD code wants the alignment of av_malloc.
    AVComplexFloat* in = nullptr;
    AVComplexFloat* out = nullptr;
    ~Fft() {
        av_tx_uninit(&ctx);
        av_free(in);
        av_free(out);
    }
};

OnsetDetector::OnsetDetector(int sampleRate)
    : rate_(std::max(sampleRate, kFramesPerSecond)), hop_(rate_ / kFramesPerSecond),
      fft_(std::make_unique<Fft>()) {
    // A window of at least two hops, so that every sample is seen whole by one frame.
    size_ = 64;
    while (size_ < 2 * hop_)
        size_ *= 2;
    envEnd_ = (rate_ + 999) / 1000;
    float scale = 1.0f;
    if (av_tx_init(&fft_->ctx, &fft_->fn, AV_TX_FLOAT_FFT, 0, size_, &scale, 0) < 0)
        fft_->ctx = nullptr;
    fft_->in = static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * size_));
    fft_->out = static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * size_));
    if (!fft_->in || !fft_->out)
        av_tx_uninit(&fft_->ctx);
    window_.resize(size_);
    for (int i = 0; i < size_; ++i)
        window_[i] = 0.5f - 0.5f * float(std::cos(2 * std::numbers::pi * i / size_));
    ring_.assign(size_, 0.0f);
    prevMag_.assign(size_ / 2, 0.0f);
}

OnsetDetector::~OnsetDetector() = default;

void OnsetDetector::feed(const float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float x = samples[i];
        ring_[ringPos_] = x;
        if (++ringPos_ == ring_.size())
            ringPos_ = 0;
        envPeak_ = std::max(envPeak_, std::fabs(x));
        // Millisecond m holds the samples up to ceil((m + 1) * rate / 1000).
        if (++fed_ == envEnd_) {
            envelope_.push_back(envPeak_);
            envPeak_ = 0;
            envEnd_ = (std::int64_t(envelope_.size() + 1) * rate_ + 999) / 1000;
        }
        if (++sinceFrame_ == hop_) {
            sinceFrame_ = 0;
            analyseFrame();
        }
    }
}

void OnsetDetector::analyseFrame() {
    if (!fft_->ctx) {
        flux_.push_back(0);
        return;
    }
    // The ring holds the oldest sample at ringPos_.
    const int tail = size_ - int(ringPos_);
    for (int i = 0; i < tail; ++i)
        fft_->in[i] = {ring_[ringPos_ + i] * window_[i], 0.0f};
    for (int i = tail; i < size_; ++i)
        fft_->in[i] = {ring_[i - tail] * window_[i], 0.0f};
    fft_->fn(fft_->ctx, fft_->out, fft_->in, sizeof(AVComplexFloat));
    float flux = 0;
    float energy = 0;
    for (int b = 1; b < size_ / 2; ++b) {
        const float re = fft_->out[b].re;
        const float im = fft_->out[b].im;
        const float power = re * re + im * im;
        energy += power;
        const float mag = fastLog2(1.0f + kLogGain * std::sqrt(power));
        flux += std::max(0.0f, mag - prevMag_[b]);
        prevMag_[b] = mag;
    }
    const float before = std::max(prevEnergy_, prevPrevEnergy_);
    if (energy < kFallingEnergy * before)
        flux = 0;
    prevPrevEnergy_ = prevEnergy_;
    prevEnergy_ = energy;
    flux_.push_back(flux);
}

std::vector<std::int32_t> OnsetDetector::finish() {
    std::vector<std::int32_t> onsets;
    const float top = flux_.empty() ? 0.0f : *std::max_element(flux_.begin(), flux_.end());
    if (top <= 0)
        return onsets;
    const int n = int(flux_.size());
    const auto f = [&](int k) { return flux_[k] / top; };
    for (int k = 0; k < n; ++k) {
        const float v = f(k);
        if (v < kThreshold)
            continue;
        bool peak = true;
        for (int j = std::max(0, k - kPeakReach); j <= std::min(n - 1, k + kPeakReach) && peak; ++j)
            peak = j < k ? f(j) < v : f(j) <= v;
        if (!peak)
            continue;
        float mean = 0;
        const int from = std::max(0, k - kMeanReach);
        for (int j = from; j < k; ++j)
            mean += f(j);
        if (k > from)
            mean /= float(k - from);
        if (v < mean + kThreshold)
            continue;

        // Frame k saw the samples up to the end of hop k + 1; the onset is in that window.
        const std::int64_t end = std::int64_t(k + 1) * hop_;
        const std::int64_t begin = end - size_;
        const int a = int(std::max<std::int64_t>(1, begin * 1000 / rate_ - 2));
        const int b = int(std::min<std::int64_t>(std::int64_t(envelope_.size()) - 1,
                                                 (end * 1000 + rate_ - 1) / rate_));
        std::int32_t at = std::int32_t(std::max<std::int64_t>(0, (begin + end) / 2) * 1000 / rate_);
        float bestRise = 0;
        for (int i = a; i <= b; ++i) {
            float before = 0;
            for (int j = std::max(0, i - 5); j < i; ++j)
                before = std::max(before, envelope_[j]);
            const float rise = envelope_[i] - before;
            if (rise > bestRise) {
                bestRise = rise;
                at = i;
            }
        }
        if (!onsets.empty() && at - onsets.back() < kMinGapMs)
            continue;
        onsets.push_back(at);
    }
    return onsets;
}

} // namespace utamark
