#pragma once
// A real FFT of one size, both ways, over FFmpeg's av_tx, with aligned buffers of its own, and
// the cross-correlation the alignment of two recordings is made of. Inside the decoding module
// only (FFmpeg's headers).

#include <algorithm>
#include <cstddef>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace utamark {

// The smallest power of two not below n.
inline int NextPow2(std::size_t n) {
    int p = 1;
    while (std::size_t(p) < n)
        p *= 2;
    return p;
}

class RealFft {
public:
    explicit RealFft(int size) : size_(size) {
        float one = 1.0f;
        float inverseScale = 1.0f / float(size);
        const bool made =
            av_tx_init(&forward_, &forwardFn_, AV_TX_FLOAT_RDFT, 0, size, &one, 0) >= 0 &&
            av_tx_init(&inverse_, &inverseFn_, AV_TX_FLOAT_RDFT, 1, size, &inverseScale, 0) >= 0;
        real_ = static_cast<float*>(av_malloc(sizeof(float) * std::size_t(size + 2)));
        spectrum_ = static_cast<AVComplexFloat*>(
            av_malloc(sizeof(AVComplexFloat) * std::size_t(size / 2 + 1)));
        ok_ = made && real_ && spectrum_;
        // The transforms may read past the values they are given: zeros there, never
        // whatever the allocator left (a NaN from it spoiled whole correlations).
        if (ok_) {
            std::fill(real_, real_ + size + 2, 0.0f);
            std::fill(spectrum_, spectrum_ + size / 2 + 1, AVComplexFloat{0.0f, 0.0f});
        }
    }
    ~RealFft() {
        av_tx_uninit(&forward_);
        av_tx_uninit(&inverse_);
        av_free(real_);
        av_free(spectrum_);
    }
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    bool ok() const { return ok_; }
    int size() const { return size_; }
    int bins() const { return size_ / 2 + 1; }
    float* real() { return real_; }
    AVComplexFloat* spectrum() { return spectrum_; }
    // real() -> spectrum()
    void forward() { forwardFn_(forward_, spectrum_, real_, sizeof(float)); }
    // spectrum() -> real(), scaled by 1 / size; spectrum() is used up.
    void inverse() { inverseFn_(inverse_, real_, spectrum_, sizeof(AVComplexFloat)); }

    // The cross-correlation of `pattern` (its spectrum) along real(): after it, real()[j] is
    // the sum over k of pattern[k] * signal[j + k].
    void correlate(const std::vector<AVComplexFloat>& patternSpectrum,
                   const std::vector<AVComplexFloat>& signalSpectrum) {
        for (int b = 0; b < bins(); ++b) {
            const AVComplexFloat p = patternSpectrum[std::size_t(b)];
            const AVComplexFloat s = signalSpectrum[std::size_t(b)];
            spectrum_[b] = {p.re * s.re + p.im * s.im, p.re * s.im - p.im * s.re};
        }
        inverse();
    }
    // The spectrum of `values` (zero-padded to the size).
    std::vector<AVComplexFloat> spectrumOf(const float* values, std::size_t count) {
        std::fill(real_, real_ + size_, 0.0f);
        std::copy(values, values + std::min(count, std::size_t(size_)), real_);
        forward();
        return std::vector<AVComplexFloat>(spectrum_, spectrum_ + bins());
    }

private:
    int size_;
    AVTXContext* forward_ = nullptr;
    AVTXContext* inverse_ = nullptr;
    av_tx_fn forwardFn_ = nullptr;
    av_tx_fn inverseFn_ = nullptr;
    float* real_ = nullptr;
    AVComplexFloat* spectrum_ = nullptr;
    bool ok_ = false;
};

} // namespace utamark
