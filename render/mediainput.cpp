/*
 * Opens media files with libavformat and decodes one chosen stream per reader. ProbeMedia opens a
 * file once to read its duration, which kinds of stream it has and its title. StreamReader owns a
 * demuxer and a decoder, feeds the decoder only its own stream's packets and drains it at the end
 * of the file. AudioInput passes the reader's frames through a resampler into a FIFO, drops
 * samples or adds leading silence for the placement's offset, and hands out frames of a fixed
 * size. VideoInput keeps one decoded picture pending, so at() can stop before a picture that is
 * not yet due, and scales each picture it shows into a letterboxed RGB32 image. Each class's
 * open() has to succeed before any other call on it.
 */
#include "render/mediainput.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QFile>
#include <algorithm>
#include <cmath>
#include <vector>

namespace utamark::render {

// The buffer starts zeroed and has FFmpeg's maximum message length, so the string is terminated
// even if av_strerror writes nothing into it.
QString AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

namespace {

// Returns null with `error` set when the file can't be opened or its streams can't be probed.
FormatPtr OpenFormat(const QString& path, QString& error) {
    AVFormatContext* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (const int r = avformat_open_input(&raw, name.constData(), nullptr, nullptr); r < 0) {
        error = AvError(r);
        return nullptr;
    }
    // The context is owned from here on, so the failed probe below still closes the input.
    FormatPtr format(raw);
    if (const int r = avformat_find_stream_info(raw, nullptr); r < 0) {
        error = AvError(r);
        return nullptr;
    }
    return format;
}

// Cover art is a video stream flagged as an attached picture, so that flag is what marks it as not
// moving.
bool IsPicture(const AVStream* s) {
    return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// For audio, libavformat's best choice is taken as is, and it is negative when there is none. For
// video, its choice is kept only when it moves; otherwise the first moving stream in file order is
// taken, or -1.
int BestStream(AVFormatContext* f, AVMediaType type) {
    if (type == AVMEDIA_TYPE_AUDIO)
        return av_find_best_stream(f, type, -1, -1, nullptr, 0);
    // A cover image in an MP3 is a video stream too, but not a picture that moves.
    const int best = av_find_best_stream(f, type, -1, -1, nullptr, 0);
    if (best >= 0 && IsPicture(f->streams[best]))
        return best;
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        if (IsPicture(f->streams[i]))
            return int(i);
    }
    return -1;
}

} // namespace

// When the file won't open, the facts come back at their defaults, carrying the open error.
MediaFacts ProbeMedia(const QString& path, QString& error) {
    MediaFacts facts;
    FormatPtr f = OpenFormat(path, error);
    if (!f)
        return facts;
    if (f->duration > 0)
        facts.duration = double(f->duration) / AV_TIME_BASE;
    // The container's duration wins. Only when it is unknown does the first stream with a positive
    // duration give it, scaled by that stream's time base: 1500 ticks at 1/1000 give 1.5 s.
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        const AVStream* s = f->streams[i];
        if (s->duration > 0 && facts.duration <= 0)
            facts.duration = double(s->duration) * av_q2d(s->time_base);
    }
    facts.audio = BestStream(f.get(), AVMEDIA_TYPE_AUDIO) >= 0;
    facts.picture = BestStream(f.get(), AVMEDIA_TYPE_VIDEO) >= 0;
    if (const AVDictionaryEntry* t = av_dict_get(f->metadata, "title", nullptr, 0))
        facts.title = QString::fromUtf8(t->value).trimmed();
    // The facts are returned filled even when `error` is set here, so callers have to test `error`
    // and not the facts.
    if (!facts.audio && !facts.picture)
        error = QStringLiteral("no audio or video stream");
    else if (facts.duration <= 0)
        error = QStringLiteral("unknown duration");
    return facts;
}

// Each failure returns false with `error` set. The format context stays open in format_ even when
// opening the decoder fails.
bool StreamReader::open(const QString& path, AVMediaType type, QString& error) {
    format_ = OpenFormat(path, error);
    if (!format_)
        return false;
    const int index = BestStream(format_.get(), type);
    if (index < 0) {
        error = QStringLiteral("no such stream");
        return false;
    }
    stream_ = format_->streams[index];
    // The demuxer drops every other stream's packets. next() still checks stream_index as well.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        format_->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
    if (!decoder) {
        error = QStringLiteral("no decoder for ") + QString::fromUtf8(avcodec_get_name(stream_->codecpar->codec_id));
        return false;
    }
    codec_.reset(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(codec_.get(), stream_->codecpar);
    // Decoded frames then carry their timestamps in the stream's own time base, which
    // VideoInput::at() relies on.
    codec_->pkt_timebase = stream_->time_base;
    // Decoding on more threads pays for pictures; audio decodes fast enough on one.
    if (type == AVMEDIA_TYPE_VIDEO)
        codec_->thread_count = 0;
    if (const int r = avcodec_open2(codec_.get(), decoder, nullptr); r < 0) {
        error = AvError(r);
        return false;
    }
    return true;
}

// The byte end of the last packet of this stream, against the file size from the I/O context:
// packets reaching 3 MB of a 12 MB file give 0.25. Without an open file or a known size the result
// is 0.
double StreamReader::share() const {
    AVIOContext* io = format_ ? format_->pb : nullptr;
    const std::int64_t size = io ? avio_size(io) : 0;
    return size > 0 ? std::clamp(double(decodedTo_) / double(size), 0.0, 1.0) : 0.0;
}

// Asks the decoder for a frame, and on EAGAIN reads and sends one packet, then asks again. Once
// done_ is set, every later call returns false at once. Errors other than EAGAIN or EOF are kept
// in error_.
bool StreamReader::next(AVFrame* frame) {
    while (!done_) {
        const int r = avcodec_receive_frame(codec_.get(), frame);
        if (r == 0)
            return true;
        if (r == AVERROR_EOF) {
            done_ = true;
            break;
        }
        if (r != AVERROR(EAGAIN)) {
            error_ = AvError(r);
            done_ = true;
            break;
        }
        // After the null packet has been sent, EAGAIN means nothing more will come out.
        if (flushing_) {
            done_ = true;
            break;
        }
        const int read = av_read_frame(format_.get(), packet_.get());
        if (read < 0) {
            // The end of the file (or a read error, which ends the stream the same way): what
            // the decoder still holds comes out.
            flushing_ = true;
            // A null packet starts draining: from then on the decoder hands out the frames it
            // still holds and then AVERROR_EOF.
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == stream_->index) {
            // Where the decoder has got to in the file: the demuxer itself reads ahead (to
            // find the streams' formats, first of all).
            if (packet_->pos >= 0)
                decodedTo_ = std::max(decodedTo_, packet_->pos + packet_->size);
            const int sent = avcodec_send_packet(codec_.get(), packet_.get());
            // A damaged packet is skipped, as players do.
            (void)sent;
        }
        // Every packet read is released here, including those of other streams.
        av_packet_unref(packet_.get());
    }
    return false;
}

// An unspecified channel order, or no channel count, is replaced with the default layout for that
// count, with at least one channel.
bool AudioInput::open(const QString& path, int rate, int channels, QString& error,
                      AudioPlacement placement) {
    if (!reader_.open(path, AVMEDIA_TYPE_AUDIO, error))
        return false;
    rate_ = rate;
    channels_ = channels;
    AVCodecContext* c = reader_.codec();
    AVChannelLayout in;
    if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || c->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&in, std::max(c->ch_layout.nb_channels, 1));
    else
        av_channel_layout_copy(&in, &c->ch_layout);
    AVChannelLayout out;
    av_channel_layout_default(&out, channels);
    // Another speed is another rate said of the file: read at rate / speed it plays as the
    // media does. Both rates are scaled up for a fine ratio, kept where the resampler's step
    // (rate times its 1024 phases) fits an int.
    std::int64_t inRate = c->sample_rate, outRate = rate;
    // Example: a 48000 Hz file at speed 2 with `rate` 44100. Then slower is 24000, scale is
    // 2000000 / 44100 truncated to 45, and the rates become 1080000 → 1984500, which is the ratio
    // 44100 / 24000. A speed within 1e-9 of 1, or one that is not positive, leaves the rates as
    // they are.
    if (placement.speed > 0 && std::abs(placement.speed - 1.0) > 1e-9) {
        const double slower = c->sample_rate / placement.speed;
        const std::int64_t scale =
            std::max<std::int64_t>(1, std::int64_t(2000000 / std::max(slower, double(rate))));
        inRate = std::llround(slower * double(scale));
        outRate = std::int64_t(rate) * scale;
    }
    SwrContext* swr = nullptr;
    int r = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLTP, int(outRate), &in, c->sample_fmt,
                                int(inRate), 0, nullptr);
    av_channel_layout_uninit(&in);
    // The resampler is owned before swr_init, so it is freed when init fails too.
    swr_.reset(swr);
    if (r >= 0)
        r = swr_init(swr);
    if (r < 0) {
        error = AvError(r);
        return false;
    }
    // A planar float FIFO for the resampled samples, sized at first for 4096 samples per channel.
    // av_audio_fifo_write grows it as needed.
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, 4096));
    // A sound that starts later in the file is dropped up to there; one that starts before it
    // begins after silence.
    if (placement.offsetMs > 0) {
        // The skip is counted at the file's rate, before resampling: an offset of 1500 ms at 44100
        // Hz drops 66150 samples.
        skip_ = std::llround(placement.offsetMs / 1000.0 * c->sample_rate);
    } else if (placement.offsetMs < 0) {
        // The lead is counted at the output rate: an offset of -250 ms at 48000 Hz writes 12000
        // silent samples first. The buffer has at least one sample so the allocation works when
        // the lead rounds to 0.
        const int lead = int(std::llround(-placement.offsetMs / 1000.0 * rate));
        std::uint8_t** planes = nullptr;
        av_samples_alloc_array_and_samples(&planes, nullptr, channels, std::max(lead, 1),
                                           AV_SAMPLE_FMT_FLTP, 0);
        av_samples_set_silence(planes, 0, std::max(lead, 1), channels, AV_SAMPLE_FMT_FLTP);
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), lead);
        av_freep(&planes[0]);
        av_freep(&planes);
    }
    return true;
}

// The other sound opens at this one's rate and channels with the default placement. length_ is
// replaced only when that open succeeds.
bool AudioInput::lastAsLongAs(const QString& path, QString& error) {
    auto length = std::make_unique<AudioInput>();
    if (!length->open(path, rate_, channels_, error))
        return false;
    length_ = std::move(length);
    scratch_.reset(av_frame_alloc());
    return true;
}

// room bounds the output of `count` input samples together with what the resampler still holds.
void AudioInput::convert(int from, int count) {
    const int room = swr_get_out_samples(swr_.get(), count);
    std::uint8_t** planes = nullptr;
    av_samples_alloc_array_and_samples(&planes, nullptr, channels_, std::max(room, 1),
                                       AV_SAMPLE_FMT_FLTP, 0);
    const AVSampleFormat format = AVSampleFormat(decoded_->format);
    const int bytes = av_get_bytes_per_sample(format);
    const int inChannels = decoded_->ch_layout.nb_channels;
    std::vector<const std::uint8_t*> in(std::size_t(std::max(inChannels, 1)));
    // A planar frame gives one pointer per channel, each advanced by `from` samples. A packed
    // frame gives a single pointer into the interleaved data, advanced by `from` times the channel
    // count: packed stereo 16-bit at `from` 100 starts 400 bytes in.
    for (int ch = 0; ch < int(in.size()); ++ch)
        in[std::size_t(ch)] =
            av_sample_fmt_is_planar(format)
                ? decoded_->extended_data[ch] + std::ptrdiff_t(from) * bytes
                : (ch == 0 ? decoded_->extended_data[0] + std::ptrdiff_t(from) * bytes * inChannels
                           : nullptr);
    const int got = swr_convert(swr_.get(), planes, room, in.data(), count);
    if (got > 0)
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), got);
    av_freep(&planes[0]);
    av_freep(&planes);
}

// Returns false only once nothing more can reach the FIFO. The call that meets the end of the
// stream flushes the resampler and reports whether that flush yielded samples; every call after it
// returns false.
bool AudioInput::decodeMore() {
    if (ended_)
        return false;
    if (!reader_.next(decoded_.get())) {
        // What the resampler holds back comes out last.
        const int room = 4096;
        std::uint8_t** planes = nullptr;
        av_samples_alloc_array_and_samples(&planes, nullptr, channels_, room, AV_SAMPLE_FMT_FLTP,
                                           0);
        const int got = swr_convert(swr_.get(), planes, room, nullptr, 0);
        if (got > 0)
            av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), got);
        av_freep(&planes[0]);
        av_freep(&planes);
        ended_ = true;
        return got > 0;
    }
    const int count = decoded_->nb_samples;
    // Example: skip_ of 1500 with frames of 1024 samples. The first frame is dropped whole,
    // leaving 476 to skip, and the second feeds 548 samples starting at 476.
    const int dropped = int(std::min<std::int64_t>(skip_, count));
    skip_ -= dropped;
    if (dropped < count)
        convert(dropped, count - dropped);
    av_frame_unref(decoded_.get());
    return true;
}

// Decodes until the FIFO holds `samples` or the source runs out, copies what is there and fills
// the rest with silence. It returns only the count of real samples.
int AudioInput::readOwn(AVFrame* frame, int samples) {
    while (av_audio_fifo_size(fifo_.get()) < samples && decodeMore()) {
    }
    const int have = std::min(av_audio_fifo_size(fifo_.get()), samples);
    av_frame_make_writable(frame);
    if (have > 0)
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->data), have);
    if (have < samples)
        av_samples_set_silence(frame->data, std::max(have, 0), samples - std::max(have, 0),
                               channels_, AV_SAMPLE_FMT_FLTP);
    return std::max(have, 0);
}

// With another sound in charge, its count is what is returned, and 0 as soon as it runs out, even
// if this sound has more. The scratch buffer is sized at the first call, so later calls count at
// most that many samples.
int AudioInput::read(AVFrame* frame, int samples) {
    if (!length_)
        return readOwn(frame, samples);
    // The media's sound says how long; this one's fills it.
    if (!scratch_->data[0]) {
        scratch_->format = AV_SAMPLE_FMT_FLTP;
        scratch_->nb_samples = samples;
        av_channel_layout_default(&scratch_->ch_layout, channels_);
        if (av_frame_get_buffer(scratch_.get(), 0) < 0)
            return 0;
    }
    const int got = length_->readOwn(scratch_.get(), std::min(samples, scratch_->nb_samples));
    if (got <= 0)
        return 0;
    // This sound's own samples are read too. Past `got` they are silenced, which cuts this sound
    // at the other's end; if this sound ends first, readOwn has already padded it with silence.
    readOwn(frame, samples);
    if (got < samples)
        av_samples_set_silence(frame->data, got, samples - got, channels_, AV_SAMPLE_FMT_FLTP);
    return got;
}

// The image starts black at the frame's size, so at() returns black until a first picture is
// converted.
bool VideoInput::open(const QString& path, QSize frame, QString& error) {
    if (!reader_.open(path, AVMEDIA_TYPE_VIDEO, error))
        return false;
    frame_ = frame;
    image_ = QImage(frame, QImage::Format_RGB32);
    image_.fill(Qt::black);
    return true;
}

// The scaler and the target box are rebuilt only when the picture's size or pixel format changes.
// The black fill then clears bars left behind by the previous size.
void VideoInput::convert(const AVFrame* f) {
    if (f->width != swsW_ || f->height != swsH_ || f->format != swsFormat_) {
        swsW_ = f->width;
        swsH_ = f->height;
        swsFormat_ = f->format;
        // Fit the picture, with its pixels' own shape, inside the frame.
        AVRational sar = f->sample_aspect_ratio;
        // Example: a 720×576 picture with a sample aspect ratio of 16:15 has an aspect of 4:3. On
        // a 1280×720 frame the first try gives a height of 960, which is too tall, so the picture
        // becomes 960×720 and stands 160 pixels from the left.
        const double aspect = (sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0) * f->width / f->height;
        int w = frame_.width(), h = int(std::lround(frame_.width() / aspect));
        if (h > frame_.height()) {
            h = frame_.height();
            w = int(std::lround(frame_.height() * aspect));
        }
        w = std::clamp(w & ~1, 2, frame_.width());
        h = std::clamp(h & ~1, 2, frame_.height());
        target_ = QRect((frame_.width() - w) / 2, (frame_.height() - h) / 2, w, h);
        sws_.reset(sws_getContext(f->width, f->height, AVPixelFormat(f->format), w, h,
                                  AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr));
        image_.fill(Qt::black);
    }
    if (!sws_)
        return;
    // The destination starts at the target's top left inside image_ (4 bytes a pixel) and steps a
    // whole image row at a time, so scaling writes only inside the target.
    std::uint8_t* dst[4] = {image_.bits() + target_.y() * image_.bytesPerLine() + target_.x() * 4,
                            nullptr, nullptr, nullptr};
    const int stride[4] = {int(image_.bytesPerLine()), 0, 0, 0};
    sws_scale(sws_.get(), f->data, f->linesize, 0, f->height, dst, stride);
}

// Converts every picture due by `seconds`, in order, and keeps the first later one pending for the
// next call. A smaller `seconds` never goes back to an earlier picture. A frame without a
// timestamp counts as due at 0.
const QImage& VideoInput::at(double seconds) {
    const double tb = av_q2d(reader_.stream()->time_base);
    for (;;) {
        if (!hasPending_) {
            if (ended_ || !reader_.next(pending_.get())) {
                ended_ = true;
                break;
            }
            hasPending_ = true;
        }
        const std::int64_t pts = pending_->best_effort_timestamp;
        const double t = pts == AV_NOPTS_VALUE ? 0.0 : pts * tb;
        // Half a millisecond of slack: a picture due exactly at the frame's time shows in it.
        if (t > seconds + 0.0005)
            break;
        // A picture lasts its own duration, else a frame of the stream's rate.
        double lasts = pending_->pkt_duration > 0 ? pending_->pkt_duration * tb : 0.0;
        // Without its own duration, a picture lasts one frame at the stream's average rate, or
        // nothing when that rate is unknown.
        if (lasts <= 0.0) {
            const AVRational rate = reader_.stream()->avg_frame_rate;
            lasts = rate.num > 0 && rate.den > 0 ? 1.0 / av_q2d(rate) : 0.0;
        }
        lastEnd_ = std::max(lastEnd_, t + lasts);
        convert(pending_.get());
        av_frame_unref(pending_.get());
        hasPending_ = false;
    }
    return image_;
}

bool VideoInput::lastsPast(double seconds) const {
    return hasPending_ || lastEnd_ > seconds;
}

} // namespace utamark::render
