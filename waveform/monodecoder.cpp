/*
 * Decodes at most a given length of a file's best audio stream into mono floats at a chosen rate.
 * OpenAudioStream supplies the demuxer and decoder, and packets go through the decoder into
 * MonoSink. MonoSink downmixes and resamples with one FFmpeg converter, which it rebuilds whenever
 * the input changes. Reading stops on cancel, at the end or a read error, when a frame is refused,
 * or once the limit is reached. The decoder and then the converter are flushed, and the result is
 * cut to the limit.
 */
#include "waveform/monodecoder.h"

#include "waveform/ffmpegaudio.h"

#include <algorithm>
#include <memory>

namespace utamark {

using namespace ffmpeg;

namespace {

// A cancelled result carries no message.
MonoSound Fail(DecodeResult::Status status, const QString& error = kCannotDecodeText) {
    MonoSound m;
    m.status = status;
    if (status != DecodeResult::Status::Cancelled)
        m.error = error;
    return m;
}

// Converts frames of whatever layout, format and rate to mono floats at one rate. The
// converter is made again when a stream changes its parameters mid-way.
class MonoSink {
public:
    MonoSink(int rate, std::size_t limit) : rate_(rate), limit_(limit) {}
    ~MonoSink() { av_channel_layout_uninit(&layout_); }

    // Empty frames count as taken. A rate or channel count out of range refuses the frame.
    bool take(const AVFrame* f) {
        const int channels = f->ch_layout.nb_channels;
        if (channels <= 0 || f->nb_samples <= 0)
            return true;
        if (channels > kMaxChannels || f->sample_rate <= 0 || f->sample_rate > kMaxSampleRate)
            return false;
        // The converter is rebuilt when the format, the rate or the layout differs from the frame
        // it was built for.
        if (!swr_ || f->format != format_ || f->sample_rate != inRate_ ||
            av_channel_layout_compare(&f->ch_layout, &layout_) != 0) {
            if (!reopen(f))
                return false;
        }
        // `room` is the most output these samples can give, counting what the converter still
        // holds.
        const int room = swr_get_out_samples(swr_.get(), f->nb_samples);
        return convert(const_cast<const uint8_t**>(f->extended_data), f->nb_samples, room);
    }

    // What the converter holds back.
    void flush() {
        // A null input drains the samples held inside the converter.
        if (swr_)
            convert(nullptr, 0, 4096);
    }
    bool full() const { return out_.size() >= limit_; }
    std::vector<float> take() {
        // The last frames can pass the limit, because fullness is checked only between packets.
        if (out_.size() > limit_)
            out_.resize(limit_);
        return std::move(out_);
    }

private:
    bool reopen(const AVFrame* f) {
        // The old converter's held samples are emptied at its own parameters before it is
        // replaced.
        flush();
        // Every channel weighs the same in the mix, as in the peaks: a downmix matrix of 1/n.
        AVChannelLayout in{};
        av_channel_layout_copy(&in, &f->ch_layout);
        // A layout of unspecified order is given the default layout of the same channel count, so
        // the converter can build its mix.
        if (in.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_uninit(&in);
            av_channel_layout_default(&in, f->ch_layout.nb_channels);
        }
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* s = nullptr;
        int r = swr_alloc_set_opts2(&s, &mono, AV_SAMPLE_FMT_FLT, rate_, &in,
                                    AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
        const int channels = in.nb_channels;
        if (r >= 0) {
            // One output row with every weight 1/n; stereo gets 0.5 and 0.5. The stride passed is
            // the row's length.
            std::vector<double> matrix(std::size_t(channels), 1.0 / channels);
            r = swr_set_matrix(s, matrix.data(), channels);
        }
        if (r >= 0)
            r = swr_init(s);
        av_channel_layout_uninit(&in);
        if (r < 0) {
            swr_free(&s);
            return false;
        }
        swr_.reset(s);
        format_ = f->format;
        inRate_ = f->sample_rate;
        av_channel_layout_uninit(&layout_);
        // The frame's own layout is stored, not the substitute, so the comparison in take matches
        // the next frames.
        av_channel_layout_copy(&layout_, &f->ch_layout);
        return true;
    }

    // out_ grows by `room` (at least 1) and is trimmed to what swr_convert wrote. On an error
    // nothing is added.
    bool convert(const uint8_t** in, int count, int room) {
        const std::size_t at = out_.size();
        out_.resize(at + std::size_t(std::max(room, 1)));
        auto* dst = reinterpret_cast<uint8_t*>(out_.data() + at);
        const int got = swr_convert(swr_.get(), &dst, room, in, count);
        out_.resize(at + std::size_t(std::max(got, 0)));
        return got >= 0;
    }

    int rate_;
    std::size_t limit_;
    SwrPtr swr_;
    int format_ = -1;
    int inRate_ = 0;
    AVChannelLayout layout_{};
    std::vector<float> out_;
};

} // namespace

MonoSound DecodeMonoWithFfmpeg(const QString& path, int rate, double maxSeconds,
                               const DecodeControl& control) {
    using Status = DecodeResult::Status;
    AudioStream audio = OpenAudioStream(path);
    if (!audio.ok())
        return Fail(audio.status, audio.error);
    AVFormatContext* raw = audio.format.get();
    AVCodecContext* ctx = audio.codec.get();
    const int stream = audio.stream;

    // A negative length becomes zero. The limit counts samples: 3600 s at 8000 Hz is 28,800,000.
    MonoSink sink(rate, std::size_t(std::max(maxSeconds, 0.0) * rate));
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return Fail(Status::Failed);
    bool refused = false;
    bool any = false;
    const auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame.get()) == 0) {
            // Once a frame is refused, `refused` stays set. The remaining frames are still
            // received and dropped.
            refused = refused || !sink.take(frame.get());
            any = true;
            av_frame_unref(frame.get());
        }
    };
    while (!refused && !sink.full()) {
        if (control.cancel && control.cancel->load())
            return Fail(Status::Cancelled);
        if (av_read_frame(raw, packet.get()) < 0)
            break; // the end, or a damaged tail: what was decoded is kept
        // A damaged packet loses its frames, as a player would lose them.
        if (packet->stream_index == stream && avcodec_send_packet(ctx, packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
    }
    // A null packet makes the decoder give out the frames it still holds.
    avcodec_send_packet(ctx, nullptr);
    drain();
    sink.flush();
    // A file that yielded no frame at all is Failed.
    if (refused || !any)
        return Fail(Status::Failed);
    MonoSound m;
    m.status = Status::Ok;
    m.rate = rate;
    m.samples = sink.take();
    return m;
}

} // namespace utamark
