#pragma once
// The song's media as the video renderer reads it: its audio converted for the AAC encoder,
// its picture scaled into the frame. Each reads the file through a demuxer of its own, so the
// two run at their own pace. Internal to the renderer.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QImage>
#include <QString>
#include <memory>

namespace utamark::render {

QString AvError(int code);

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// What the media holds, read once before rendering.
struct MediaFacts {
    double duration = 0; // seconds
    bool audio = false;
    bool picture = false; // a video stream that is not a cover image
    QString title;
};
// Empty `error` on success.
MediaFacts ProbeMedia(const QString& path, QString& error);

// One stream of a file opened with its decoder.
class StreamReader {
public:
    // Opens `path`'s best stream of `type` (cover images left out); false with `error` set.
    bool open(const QString& path, AVMediaType type, QString& error);
    // The next decoded frame into `frame`; false at the end or on an error (`error()` says).
    bool next(AVFrame* frame);
    AVCodecContext* codec() const { return codec_.get(); }
    // How far into the file the packets decoded so far reach, 0..1 (0 when its size is
    // unknown).
    double share() const;
    AVStream* stream() const { return stream_; }
    const QString& error() const { return error_; }

private:
    FormatPtr format_;
    CodecPtr codec_;
    PacketPtr packet_{av_packet_alloc()};
    AVStream* stream_ = nullptr;
    bool flushing_ = false;
    bool done_ = false;
    std::int64_t decodedTo_ = 0; // the end of the last packet decoded, in bytes
    QString error_;
};

// The song's audio as planar float at `rate` in `channels` (1: mono, 2: stereo), in frames of
// the encoder's size.
// Where a sound is placed: what is at `offsetMs` + t / `speed` in its file comes out at t.
struct AudioPlacement {
    double offsetMs = 0;
    double speed = 1;
};

class AudioInput {
public:
    bool open(const QString& path, int rate, int channels, QString& error,
              AudioPlacement placement = AudioPlacement());
    // Lasts as long as the sound of `path` (the media under another sound), padded with
    // silence or cut to it; read() then counts that sound's samples.
    bool lastAsLongAs(const QString& path, QString& error);
    // Fills `frame` (allocated by the caller for `samples` samples) with the next samples and
    // returns how many of them the song holds: 0 when none are left. The last frame is padded
    // with silence.
    int read(AVFrame* frame, int samples);
    const QString& error() const {
        return length_ && !length_->error().isEmpty() ? length_->error() : reader_.error();
    }
    // How much of the file has been read, 0..1 (0 while unknown).
    double share() const { return length_ ? length_->share() : reader_.share(); }

private:
    bool decodeMore();
    int readOwn(AVFrame* frame, int samples);
    // Feeds the resampler `count` samples of the decoded frame from `from` on.
    void convert(int from, int count);
    StreamReader reader_;
    std::unique_ptr<AudioInput> length_; // the sound this one lasts as long as
    FramePtr scratch_;                   // its samples, counted and dropped
    std::int64_t skip_ = 0;              // the file's samples still to drop at its start
    struct SwrFreer {
        void operator()(SwrContext* s) const { swr_free(&s); }
    };
    struct FifoFreer {
        void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
    };
    std::unique_ptr<SwrContext, SwrFreer> swr_;
    std::unique_ptr<AVAudioFifo, FifoFreer> fifo_;
    FramePtr decoded_{av_frame_alloc()};
    int rate_ = 0;
    int channels_ = 2;
    bool ended_ = false;
};

// The song's picture at a time, scaled to fit a frame and centred on black.
class VideoInput {
public:
    bool open(const QString& path, QSize frame, QString& error);
    // The picture showing at `seconds` (the last one before it); null before the first.
    const QImage& at(double seconds);
    // Whether the pictures go on past `seconds`, once at() has been asked for it: a later
    // picture is waiting, or the last one lasts beyond it.
    bool lastsPast(double seconds) const;
    const QString& error() const { return reader_.error(); }
    double share() const { return reader_.share(); }

private:
    void convert(const AVFrame* f);
    StreamReader reader_;
    struct SwsFreer {
        void operator()(SwsContext* s) const { sws_freeContext(s); }
    };
    std::unique_ptr<SwsContext, SwsFreer> sws_;
    FramePtr pending_{av_frame_alloc()};
    bool hasPending_ = false;
    bool ended_ = false;
    double lastEnd_ = 0; // when the last picture shown ends, in seconds
    QSize frame_;
    QRect target_;
    QImage image_;
    int swsW_ = 0, swsH_ = 0, swsFormat_ = -1;
};

} // namespace utamark::render
