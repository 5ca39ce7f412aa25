#pragma once
// A media file's audio opened over FFmpeg, for the decoders of this folder: the owners of
// FFmpeg's objects and the one way a file's best audio stream is found and its decoder opened.
// Inside the decoding module only (FFmpeg's headers).

#include "waveform/decoder.h"

#include <QString>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace utamark::ffmpeg {

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;

struct AudioStream {
    DecodeResult::Status status = DecodeResult::Status::Failed;
    QString error; // a message for the user unless Ok
    FormatPtr format;
    CodecPtr codec; // open
    int stream = -1;
    bool ok() const { return status == DecodeResult::Status::Ok; }
};

// Opens the best audio stream of `path` with its decoder; the demuxer discards the other
// streams. Refused: what is not a regular file (a FIFO would hold the open until a writer
// comes, a device may never end), a file without audio, and rates or channel counts beyond
// kMaxSampleRate / kMaxChannels (before any buffer is sized by them).
AudioStream OpenAudioStream(const QString& path);

} // namespace utamark::ffmpeg
