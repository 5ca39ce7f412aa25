#include "waveform/spectrogram.h"

#include <algorithm>
#include <cmath>
#include <numbers>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace utamark {

namespace {

constexpr int kColumnsPerSecond = 100;
// Levels span this many decibels below a full-scale sine.
constexpr float kRangeDb = 96.0f;

} // namespace

struct SpectrogramBuilder::Transform {
    AVTXContext* ctx = nullptr;
    av_tx_fn fn = nullptr;
    // The transforms' SIMD code wants the alignment of av_malloc.
    float* in = nullptr;
    AVComplexFloat* out = nullptr;
    ~Transform() {
        av_tx_uninit(&ctx);
        av_free(in);
        av_free(out);
    }
};

SpectrogramBuilder::SpectrogramBuilder(int sampleRate)
    : rate_(std::max(sampleRate, kColumnsPerSecond)), tx_(std::make_unique<Transform>()) {
    // About 90 ms: at 44.1 kHz bins 11 Hz apart, fine enough to part the semitones of a voice
    // from about 200 Hz up; the rows below share bins.
    size_ = 256;
    while (size_ < rate_ / 11)
        size_ *= 2;
    nextColumnEnd_ = rate_ / (2 * kColumnsPerSecond) + size_ / 2;
    float scale = 1.0f;
    if (av_tx_init(&tx_->ctx, &tx_->fn, AV_TX_FLOAT_RDFT, 0, size_, &scale, 0) < 0)
        tx_->ctx = nullptr;
    tx_->in = static_cast<float*>(av_malloc(sizeof(float) * std::size_t(size_)));
    tx_->out =
        static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * std::size_t(size_ / 2 + 1)));
    if (!tx_->in || !tx_->out)
        av_tx_uninit(&tx_->ctx);
    window_.resize(std::size_t(size_));
    for (int i = 0; i < size_; ++i)
        window_[std::size_t(i)] = 0.5f - 0.5f * float(std::cos(2 * std::numbers::pi * i / size_));
    ring_.assign(std::size_t(size_), 0.0f);
    power_.resize(std::size_t(size_ / 2 + 1));

    // A row reaches halfway to its neighbours; a row narrower than a bin takes the bin at its
    // centre.
    const int rows = SpectrogramAxis::kRows;
    const double binHz = double(rate_) / size_;
    const double step = std::pow(SpectrogramAxis::kHighHz / SpectrogramAxis::kLowHz,
                                 0.5 / (rows - 1));
    binFrom_.resize(rows);
    binTo_.resize(rows);
    binShare_.resize(rows);
    for (int r = 0; r < rows; ++r) {
        const double centre = SpectrogramAxis::rowHz(r);
        int from = int(std::ceil(centre / step / binHz));
        int to = int(std::ceil(centre * step / binHz));
        binShare_[r] = -1;
        if (to <= from + 1) {
            // Narrower than a bin: between the two bins around its centre, so that each row
            // has its own value and the loudest row is the one nearest the tone.
            const double at = centre / binHz;
            from = int(at);
            to = from + 2;
            binShare_[r] = float(at - from);
        }
        binFrom_[r] = std::clamp(from, 0, size_ / 2 + 1);
        binTo_[r] = std::clamp(to, 0, size_ / 2 + 1);
    }
}

SpectrogramBuilder::~SpectrogramBuilder() = default;

void SpectrogramBuilder::feed(const float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        ring_[ringPos_] = samples[i];
        if (++ringPos_ == ring_.size())
            ringPos_ = 0;
        if (++fed_ == nextColumnEnd_)
            analyseColumn();
    }
}

void SpectrogramBuilder::analyseColumn() {
    const int rows = SpectrogramAxis::kRows;
    const std::size_t column = levels_.size() / rows;
    // Column k is centred on the middle of its 10 ms.
    nextColumnEnd_ = (std::int64_t(2 * (column + 1) + 1) * rate_) / (2 * kColumnsPerSecond) +
                     size_ / 2;
    levels_.resize(levels_.size() + std::size_t(rows), 0);
    if (!tx_->ctx)
        return;
    const int tail = size_ - int(ringPos_);
    for (int i = 0; i < tail; ++i)
        tx_->in[i] = ring_[ringPos_ + std::size_t(i)] * window_[std::size_t(i)];
    for (int i = tail; i < size_; ++i)
        tx_->in[i] = ring_[std::size_t(i - tail)] * window_[std::size_t(i)];
    tx_->fn(tx_->ctx, tx_->out, tx_->in, sizeof(float));
    for (int b = 0; b <= size_ / 2; ++b)
        power_[std::size_t(b)] = tx_->out[b].re * tx_->out[b].re + tx_->out[b].im * tx_->out[b].im;

    // A full-scale sine under a Hann window peaks at size / 4.
    const float full = float(size_) * float(size_) / 16.0f;
    std::uint8_t* out = levels_.data() + column * std::size_t(rows);
    for (int r = 0; r < rows; ++r) {
        float top = 0;
        if (binShare_[r] >= 0 && binTo_[r] == binFrom_[r] + 2) {
            const float f = binShare_[r];
            const float a = std::sqrt(power_[std::size_t(binFrom_[r])]);
            const float b = std::sqrt(power_[std::size_t(binFrom_[r] + 1)]);
            top = (a + f * (b - a)) * (a + f * (b - a));
        } else {
            for (int b = binFrom_[r]; b < binTo_[r]; ++b)
                top = std::max(top, power_[std::size_t(b)]);
        }
        if (top <= 0)
            continue;
        const float db = 10.0f * std::log10(top / full);
        const float level = (db + kRangeDb) / kRangeDb * 255.0f;
        out[r] = std::uint8_t(std::clamp(level, 0.0f, 255.0f));
    }
}

std::vector<std::uint8_t> SpectrogramBuilder::finish(std::size_t columns) {
    const float silence = 0.0f;
    // The columns still waiting for the second half of their window get silence there; no more
    // than one window of it, so a column past the signal's end stays silent without work.
    for (int i = 0; i < size_ && levels_.size() / SpectrogramAxis::kRows < columns; ++i)
        feed(&silence, 1);
    levels_.resize(columns * SpectrogramAxis::kRows, 0);
    return std::move(levels_);
}

} // namespace utamark
