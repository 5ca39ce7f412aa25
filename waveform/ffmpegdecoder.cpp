#include "waveform/ffmpegdecoder.h"

#include "waveform/onsetdetector.h"
#include "waveform/spectrogram.h"

#include "waveform/ffmpegaudio.h"

#include <algorithm>
#include <memory>
#include <optional>

extern "C" {
#include <libavutil/opt.h>
}

namespace utamark {

using namespace ffmpeg;

namespace {

// Turns decoded frames of any layout and sample format into mono floats and sums them into
// 10 ms buckets.
class PeakSink {
public:
    explicit PeakSink(int rate)
        : rate_(rate), onsets_(rate), spectrum_(rate), bucketEnd_(boundary(1)) {}

    bool take(const AVFrame* frame) {
        const int channels = frame->ch_layout.nb_channels;
        if (channels <= 0 || frame->nb_samples <= 0)
            return true;
        // A stream may change its parameters mid-way; a damaged one to anything.
        if (channels > kMaxChannels || frame->sample_rate <= 0 ||
            frame->sample_rate > kMaxSampleRate)
            return false;
        const float* const* planes = nullptr;
        std::vector<const float*> converted;
        if (frame->format == AV_SAMPLE_FMT_FLTP && frame->sample_rate == rate_) {
            planes = reinterpret_cast<const float* const*>(frame->extended_data);
        } else {
            if (!convert(frame))
                return false;
            for (int c = 0; c < channels; ++c)
                converted.push_back(planeBuffers_[c].data());
            planes = converted.data();
        }
        const int count = convertedCount_ >= 0 ? convertedCount_ : frame->nb_samples;
        convertedCount_ = -1;
        mono_.resize(count);
        const float share = 1.0f / float(channels);
        for (int i = 0; i < count; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += planes[c][i];
            mono_[i] = std::clamp(sum * share, -1.0f, 1.0f);
        }
        add(mono_.data(), count);
        return true;
    }

    Waveform finish() {
        if (samples_ > boundary(std::int64_t(min_.size())))
            closeBucket();
        Waveform w;
        w.min = std::move(min_);
        w.max = std::move(max_);
        w.durationMs = samples_ * 1000 / rate_;
        w.onsetsMs = onsets_.finish();
        w.spectrogram = spectrum_.finish(w.min.size());
        return w;
    }

private:
    // Samples of another format (or rate, when a stream changes mid-way) as planar floats at
    // the first frame's rate, same channels.
    bool convert(const AVFrame* frame) {
        const bool same = swr_ && frame->format == swrFormat_ && frame->sample_rate == swrRate_ &&
                          av_channel_layout_compare(&frame->ch_layout, &swrLayout_) == 0;
        if (!same) {
            SwrContext* s = nullptr;
            // This version of the call takes the layouts by non-const pointer.
            AVChannelLayout layout{};
            av_channel_layout_copy(&layout, &frame->ch_layout);
            const int made =
                swr_alloc_set_opts2(&s, &layout, AV_SAMPLE_FMT_FLTP, rate_, &layout,
                                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&layout);
            if (made < 0 || swr_init(s) < 0) {
                swr_free(&s);
                return false;
            }
            swr_.reset(s);
            swrFormat_ = frame->format;
            swrRate_ = frame->sample_rate;
            av_channel_layout_uninit(&swrLayout_);
            av_channel_layout_copy(&swrLayout_, &frame->ch_layout);
        }
        const int channels = frame->ch_layout.nb_channels;
        const int room = swr_get_out_samples(swr_.get(), frame->nb_samples);
        planeBuffers_.resize(channels);
        std::vector<uint8_t*> out(channels);
        for (int c = 0; c < channels; ++c) {
            planeBuffers_[c].resize(std::max(room, 1));
            out[c] = reinterpret_cast<uint8_t*>(planeBuffers_[c].data());
        }
        const int got =
            swr_convert(swr_.get(), out.data(), room,
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (got < 0)
            return false;
        convertedCount_ = got;
        return true;
    }

    void add(const float* x, int count) {
        onsets_.feed(x, std::size_t(count));
        spectrum_.feed(x, std::size_t(count));
        for (int i = 0; i < count; ++i) {
            lo_ = std::min(lo_, x[i]);
            hi_ = std::max(hi_, x[i]);
            // Bucket boundaries fall where samples * 100 / rate steps, so none drift at 44.1 kHz.
            if (++samples_ == bucketEnd_)
                closeBucket();
        }
    }

    void closeBucket() {
        min_.push_back(lo_);
        max_.push_back(hi_);
        lo_ = 1.0f;
        hi_ = -1.0f;
        bucketEnd_ = boundary(std::int64_t(min_.size()) + 1);
    }

    std::int64_t boundary(std::int64_t bucket) const {
        return (bucket * rate_ + Waveform::kBucketsPerSecond - 1) / Waveform::kBucketsPerSecond;
    }

public:
    ~PeakSink() { av_channel_layout_uninit(&swrLayout_); }

private:
    int rate_;
    OnsetDetector onsets_;
    SpectrogramBuilder spectrum_;
    SwrPtr swr_;
    int swrFormat_ = -1;
    int swrRate_ = 0;
    AVChannelLayout swrLayout_{};
    std::vector<std::vector<float>> planeBuffers_;
    int convertedCount_ = -1;
    std::vector<float> mono_;
    std::vector<float> min_;
    std::vector<float> max_;
    float lo_ = 1.0f;
    float hi_ = -1.0f;
    std::int64_t samples_ = 0;
    std::int64_t bucketEnd_;
};

DecodeResult fail(DecodeResult::Status status) {
    DecodeResult r;
    r.status = status;
    if (status == DecodeResult::Status::NoAudio)
        r.error = kNoAudioText;
    else if (status == DecodeResult::Status::Failed)
        r.error = kCannotDecodeText;
    return r;
}

} // namespace

DecodeResult DecodeWaveformWithFfmpeg(const QString& path, const DecodeControl& control) {
    using Status = DecodeResult::Status;
    const auto cancelled = [&] { return control.cancel && control.cancel->load(); };

    AudioStream audio = OpenAudioStream(path);
    if (!audio.ok()) {
        DecodeResult r;
        r.status = audio.status;
        r.error = audio.error;
        return r;
    }
    const FormatPtr& format = audio.format;
    AVCodecContext* ctx = audio.codec.get();
    const int stream = audio.stream;
    const AVStream* st = format->streams[stream];

    // The whole length, for the progress: the stream's own or the container's.
    double total = 0;
    if (st->duration > 0)
        total = double(st->duration) * av_q2d(st->time_base);
    else if (format->duration > 0)
        total = double(format->duration) / AV_TIME_BASE;

    PeakSink sink(ctx->sample_rate);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return fail(Status::Failed);

    bool decodedAny = false;
    // What the decoder gave for the packet sent: frames (ok), a damaged packet (its frames are
    // lost, as a player would lose them), or samples the sink cannot take (the end).
    enum class Drained { Ok, Damaged, Refused };
    const auto drain = [&]() -> Drained {
        for (;;) {
            const int r = avcodec_receive_frame(ctx, frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return Drained::Ok;
            if (r < 0)
                return Drained::Damaged;
            const bool ok = sink.take(frame.get());
            av_frame_unref(frame.get());
            if (!ok)
                return Drained::Refused;
            decodedAny = true;
        }
    };

    int sinceProgress = 0;
    bool damagedTail = false;
    // The last packet was damaged: a file cut off inside its last packet ends so.
    bool lastDamaged = false;
    for (;;) {
        if (cancelled())
            return fail(Status::Cancelled);
        const int r = av_read_frame(format.get(), packet.get());
        if (r < 0) {
            // The end, or a damaged tail: keep what was decoded.
            damagedTail = r != AVERROR_EOF;
            break;
        }
        if (packet->stream_index == stream) {
            if (control.progress && total > 0 && packet->pts != AV_NOPTS_VALUE &&
                ++sinceProgress >= 64) {
                sinceProgress = 0;
                control.progress(
                    std::clamp(double(packet->pts) * av_q2d(st->time_base) / total, 0.0, 1.0));
            }
            const Drained d = avcodec_send_packet(ctx, packet.get()) >= 0
                                  ? drain()
                                  : Drained::Damaged;
            if (d == Drained::Refused) {
                av_packet_unref(packet.get());
                return fail(Status::Failed);
            }
            lastDamaged = d == Drained::Damaged;
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(ctx, nullptr);
    const Drained flushed = drain();
    if (flushed == Drained::Refused || !decodedAny)
        return fail(Status::Failed);
    damagedTail = damagedTail || lastDamaged || flushed == Drained::Damaged;
    if (cancelled())
        return fail(Status::Cancelled);
    if (control.progress)
        control.progress(1.0);

    DecodeResult result;
    result.status = Status::Ok;
    result.waveform = sink.finish();
    Waveform& w = result.waveform;
    // A file cut short still declares its whole length (an MP3's frame count, a WAV's data
    // size). Encoders pad and streams in a video differ by a little; a second or 3 % is slack.
    const std::int64_t declaredMs = total > 0 && total < 1e7 ? std::int64_t(total * 1000) : 0;
    const std::int64_t slack = std::max<std::int64_t>(1000, declaredMs * 3 / 100);
    if (damagedTail || w.durationMs + slack < declaredMs) {
        w.endedEarly = true;
        w.declaredMs = std::max(declaredMs, w.durationMs);
    }
    return result;
}

} // namespace utamark
