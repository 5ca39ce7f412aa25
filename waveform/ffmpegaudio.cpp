/*
 * Opens a file's best audio stream with FFmpeg and returns the demuxer and decoder in owning
 * pointers, or a refusal status with a message for the user.
 */
#include "waveform/ffmpegaudio.h"

#include <QFile>
#include <QFileInfo>

namespace utamark::ffmpeg {

namespace {

// The refusal has empty owners, so whatever a partly built stream already holds is released when
// that stream leaves scope.
AudioStream Refused(DecodeResult::Status status, const QString& error) {
    AudioStream a;
    a.status = status;
    a.error = error;
    return a;
}

bool Sane(int rate, int channels) {
    return rate > 0 && rate <= kMaxSampleRate && channels > 0 && channels <= kMaxChannels;
}

} // namespace

AudioStream OpenAudioStream(const QString& path) {
    using Status = DecodeResult::Status;
    // isFile follows a link to what it names.
    const QFileInfo info(path);
    // A path that does not exist passes this check and fails in avformat_open_input instead.
    if (info.exists() && !info.isFile())
        return Refused(Status::Failed, kNotRegularFileText);
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, name.constData(), nullptr, nullptr) < 0)
        return Refused(Status::Failed, kCannotDecodeText);
    AudioStream a;
    // From here on `a` owns the demuxer, so every early return closes it.
    a.format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return Refused(Status::Failed, kCannotDecodeText);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    // Only a missing stream counts as NoAudio; every other failure is Failed.
    if (stream == AVERROR_STREAM_NOT_FOUND)
        return Refused(Status::NoAudio, kNoAudioText);
    if (stream < 0 || !codec)
        return Refused(Status::Failed, kCannotDecodeText);
    // The demuxer still reads the other streams' packets but hands them over without copying.
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (int(i) != stream)
            raw->streams[i]->discard = AVDISCARD_ALL;
    const AVStream* st = raw->streams[stream];
    // The container's parameters are checked first and the opened decoder's again, since opening
    // may set other values.
    if (!Sane(st->codecpar->sample_rate, st->codecpar->ch_layout.nb_channels))
        return Refused(Status::Failed, kCannotDecodeText);
    a.codec.reset(avcodec_alloc_context3(codec));
    if (!a.codec || avcodec_parameters_to_context(a.codec.get(), st->codecpar) < 0)
        return Refused(Status::Failed, kCannotDecodeText);
    // The decoder needs the stream's time base to read packet timestamps.
    a.codec->pkt_timebase = st->time_base;
    if (avcodec_open2(a.codec.get(), codec, nullptr) < 0 ||
        !Sane(a.codec->sample_rate, a.codec->ch_layout.nb_channels))
        return Refused(Status::Failed, kCannotDecodeText);
    a.status = Status::Ok;
    a.stream = stream;
    return a;
}

} // namespace utamark::ffmpeg
