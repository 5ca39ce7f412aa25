#include "render/audiopump.h"
#include "render/mediainput.h"
#include "render/yuvcanvas.h"
#include "render/videorenderffmpeg.h"
#include "lyrics/writetarget.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

namespace utamark {

using namespace render;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};

// Below this a sound's rate cannot be (telephones sample at 8 kHz).
constexpr int kLowestSampleRate = 4000;

// The AAC encoder takes these rates; another rate is resampled to 48 kHz.
int AacRate(int rate) {
    for (int r : {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000})
        if (r == rate)
            return rate;
    return 48000;
}

class FfmpegRenderJob final : public VideoRenderJob {
public:
    FfmpegRenderJob(std::vector<SungLine> lines, QString title, VideoRenderSettings settings)
        : lines_(std::move(lines)), title_(std::move(title)), s_(std::move(settings)) {}

    VideoRenderResult run(const std::function<void(double)>& progress) override;
    void cancel() override { cancelled_ = true; }

private:
    VideoRenderResult fail(VideoRenderError error, const QString& detail) {
        VideoRenderResult r;
        r.error = error;
        r.detail = detail;
        return r;
    }
    bool openVideoEncoder(QString& error);
    bool openAudioEncoder(int inputRate, int inputChannels, QString& error);
    // Sends a frame (null: the end) and writes what the encoder gives back through `packet`.
    // Safe from the video's and the audio's threads at once: the writes take turns.
    bool encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, AVPacket* packet,
                QString& error);
    VideoRenderResult render(const std::function<void(double)>& progress, const QString& temp);

    std::vector<SungLine> lines_;
    QString title_;
    VideoRenderSettings s_;
    std::atomic<bool> cancelled_{false};

    std::unique_ptr<AVFormatContext, OutputCloser> out_;
    CodecPtr video_, audio_;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    std::mutex muxer_; // held while a packet is written
};

bool FfmpegRenderJob::openVideoEncoder(QString& error) {
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (!x264) {
        error = QStringLiteral("libx264");
        return false;
    }
    video_.reset(avcodec_alloc_context3(x264));
    AVCodecContext* c = video_.get();
    c->width = s_.size.width();
    c->height = s_.size.height();
    c->time_base = AVRational{1, s_.fps};
    c->framerate = AVRational{s_.fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = s_.fps * 2;
    // The matrix the frames are converted with, said in the stream: players would otherwise
    // take BT.709 for HD sizes.
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    if (out_->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c->priv_data, "preset", s_.preset.toUtf8().constData(), 0);
    if (const int r = avcodec_open2(c, x264, nullptr); r < 0) {
        error = AvError(r);
        return false;
    }
    videoStream_ = avformat_new_stream(out_.get(), nullptr);
    avcodec_parameters_from_context(videoStream_->codecpar, c);
    videoStream_->time_base = c->time_base;
    videoStream_->avg_frame_rate = c->framerate;
    return true;
}

bool FfmpegRenderJob::openAudioEncoder(int inputRate, int inputChannels, QString& error) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) {
        error = QStringLiteral("aac");
        return false;
    }
    audio_.reset(avcodec_alloc_context3(aac));
    AVCodecContext* c = audio_.get();
    c->sample_rate = AacRate(inputRate);
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    // Mono stays mono (stereo would only double the encoder's work for the same sound); more
    // channels are mixed down to stereo.
    const int channels = std::clamp(inputChannels, 1, 2);
    av_channel_layout_default(&c->ch_layout, channels);
    c->bit_rate = 96000 * channels;
    c->time_base = AVRational{1, c->sample_rate};
    if (out_->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2(c, aac, nullptr); r < 0) {
        error = AvError(r);
        return false;
    }
    audioStream_ = avformat_new_stream(out_.get(), nullptr);
    avcodec_parameters_from_context(audioStream_->codecpar, c);
    audioStream_->time_base = c->time_base;
    return true;
}

bool FfmpegRenderJob::encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame,
                             AVPacket* packet, QString& error) {
    int r = avcodec_send_frame(codec, frame);
    if (r < 0) {
        error = AvError(r);
        return false;
    }
    for (;;) {
        // Flushing gives back many frames' packets at once.
        if (!frame && cancelled_) {
            error = QStringLiteral("cancelled");
            return false;
        }
        r = avcodec_receive_packet(codec, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            error = AvError(r);
            return false;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        {
            std::lock_guard lock(muxer_);
            r = av_interleaved_write_frame(out_.get(), packet);
        }
        if (r < 0) {
            error = AvError(r);
            return false;
        }
    }
}

VideoRenderResult FfmpegRenderJob::run(const std::function<void(double)>& progress) {
    // The rule of every file the program writes; the song and the image are inputs.
    const WriteTarget target =
        CheckWriteTarget(s_.outputPath, {s_.mediaPath, s_.imagePath, s_.audioPath});
    if (!target.ok())
        return fail(VideoRenderError::CannotWrite, target.refusal);
    // In the target's folder, so that putting it in place stays on one file system; its own,
    // so that two renders to one target do not write into each other.
    PendingFile file(target);
    if (file.writePath().isEmpty())
        return fail(VideoRenderError::CannotWrite, file.error());
    VideoRenderResult r = render(progress, file.writePath());
    out_.reset();
    // A step the cancel interrupted (a write, the encoder's flush) fails for that reason.
    if (!r.ok() && cancelled_)
        r = fail(VideoRenderError::Cancelled, QString());
    if (r.ok())
        if (const QString error = file.commit(); !error.isEmpty())
            r = fail(VideoRenderError::CannotWrite, error);
    return r; // an uncommitted file goes with `file`
}

VideoRenderResult FfmpegRenderJob::render(const std::function<void(double)>& progress,
                                          const QString& temp) {
    const Clock::time_point started = Clock::now();
    QString error;
    const MediaFacts facts = ProbeMedia(s_.mediaPath, error);
    if (!error.isEmpty())
        return fail(VideoRenderError::MediaUnreadable, error);

    // The title is the song's, chosen by the caller as the exports choose it.
    const KaraokeTimeline timeline(std::move(lines_), title_);
    KaraokePainter painter(timeline, s_.size, s_.style);
    // A line that would show cut off is refused before anything is written.
    if (const int tooLong = painter.firstLineTooLong(); tooLong >= 0) {
        const int number = timeline.lines()[std::size_t(tooLong)].number;
        return fail(VideoRenderError::LineTooLong,
                    QString::number(number > 0 ? number : tooLong + 1));
    }

    // The background. Without sound the pictures are read to find the song's end even when
    // they are not the background.
    QImage still;
    VideoInput picture;
    const bool readPictures =
        facts.picture && (s_.background == VideoBackground::Media || !facts.audio);
    const bool moving = readPictures && s_.background == VideoBackground::Media;
    if (readPictures && !picture.open(s_.mediaPath, s_.size, error))
        return fail(VideoRenderError::MediaUnreadable, error);
    if (!moving && s_.background == VideoBackground::Image) {
        const QImage image(s_.imagePath);
        if (image.isNull())
            return fail(VideoRenderError::ImageUnreadable, s_.imagePath);
        still = CoverImage(image, s_.size);
    } else if (!moving) {
        still = QImage(s_.size, QImage::Format_RGB32);
        still.fill(s_.backgroundColor);
    }

    AudioInput input;
    int inputRate = 0, inputChannels = 0;
    // Another sound (an off-vocal) is placed against the media's, which sets its length.
    const bool accompanied = !s_.audioPath.isEmpty();
    const VideoRenderError soundError =
        accompanied ? VideoRenderError::AudioUnreadable : VideoRenderError::MediaUnreadable;
    if (accompanied && !facts.audio)
        return fail(VideoRenderError::MediaUnreadable,
                    QStringLiteral("伴奏を合わせる音声がありません。"));
    if (facts.audio) {
        StreamReader probe;
        if (!probe.open(accompanied ? s_.audioPath : s_.mediaPath, AVMEDIA_TYPE_AUDIO, error))
            return fail(soundError, error);
        inputRate = probe.codec()->sample_rate;
        inputChannels = probe.codec()->ch_layout.nb_channels;
        // A rate far below any sound's is a damaged header: the few bytes of the file would
        // stretch to hours (a second of 44.1 kHz sound said to be at 1 Hz lasts half a day).
        if (inputRate < kLowestSampleRate)
            return fail(soundError,
                        QStringLiteral(
                            "サンプリング周波数 %1 Hz の音声は扱えません（%2 Hz 以上が必要です）。")
                            .arg(inputRate)
                            .arg(kLowestSampleRate));
    }

    AVFormatContext* raw = nullptr;
    const QByteArray tempName = QFile::encodeName(temp);
    if (const int rc = avformat_alloc_output_context2(&raw, nullptr, "mp4", tempName.constData());
        rc < 0)
        return fail(VideoRenderError::EncodingFailed, AvError(rc));
    out_.reset(raw);
    // A cancel also ends a write that blocks (a slow or stalled disk).
    out_->interrupt_callback.callback = [](void* job) -> int {
        return static_cast<FfmpegRenderJob*>(job)->cancelled_ ? 1 : 0;
    };
    out_->interrupt_callback.opaque = this;
    if (!openVideoEncoder(error))
        return fail(video_ ? VideoRenderError::EncodingFailed : VideoRenderError::EncoderMissing,
                    error);
    if (facts.audio) {
        if (!openAudioEncoder(inputRate, inputChannels, error))
            return fail(audio_ ? VideoRenderError::EncodingFailed
                               : VideoRenderError::EncoderMissing,
                        error);
        const AudioPlacement placement{s_.audioOffsetMs, s_.audioSpeed};
        if (!input.open(accompanied ? s_.audioPath : s_.mediaPath, audio_->sample_rate,
                        audio_->ch_layout.nb_channels, error, accompanied ? placement : AudioPlacement{}))
            return fail(soundError, error);
        if (accompanied && !input.lastAsLongAs(s_.mediaPath, error))
            return fail(VideoRenderError::MediaUnreadable, error);
    }
    if (const int rc = avio_open2(&out_->pb, tempName.constData(), AVIO_FLAG_WRITE,
                                  &out_->interrupt_callback, nullptr);
        rc < 0)
        return fail(VideoRenderError::CannotWrite, AvError(rc));
    if (const int rc = avformat_write_header(out_.get(), nullptr); rc < 0)
        return fail(VideoRenderError::CannotWrite, AvError(rc));

    // Over a still background only the rows the lyrics are drawn on are painted and converted
    // again; a moving one is painted and converted whole.
    std::optional<StillCanvas> stillFrames;
    if (!moving)
        stillFrames.emplace(still);
    QImage canvas;
    if (moving)
        canvas = QImage(s_.size, QImage::Format_RGB32);
    YuvConverter toYuv(s_.size);
    FramePtr yuv(av_frame_alloc());
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = s_.size.width();
    yuv->height = s_.size.height();
    av_frame_get_buffer(yuv.get(), 0);
    FramePtr samples(av_frame_alloc());
    if (audio_) {
        samples->format = AV_SAMPLE_FMT_FLTP;
        samples->nb_samples = audio_->frame_size > 0 ? audio_->frame_size : 1024;
        samples->sample_rate = audio_->sample_rate;
        av_channel_layout_copy(&samples->ch_layout, &audio_->ch_layout);
        av_frame_get_buffer(samples.get(), 0);
    }

    VideoRenderResult result;
    PacketPtr videoPacket(av_packet_alloc()), audioPacket(av_packet_alloc());
    // Last of the locals, so that its thread has stopped before what it uses goes.
    std::optional<AudioPump> sound;
    if (audio_)
        sound.emplace(input, samples.get(), audio_->sample_rate, cancelled_,
                      [&](const AVFrame* f, QString& e) {
                          return encode(audio_.get(), audioStream_, f, audioPacket.get(), e);
                      });
    auto soundFailure = [&]() {
        VideoRenderError failure = VideoRenderError::None;
        QString detail;
        sound->finish(failure, detail);
        return fail(failure, detail);
    };
    KaraokeFrame shown;
    bool painted = false;
    double done = 0;
    int frames = 0;
    // The song lasts as long as the data its streams hold, whatever its header declares: a
    // frame is made while the sound or the pictures go on past its time (by a millisecond).
    for (int n = 0;; ++n) {
        if (cancelled_)
            return fail(VideoRenderError::Cancelled, QString());
        if (sound && sound->failed())
            return soundFailure();
        const double t = double(n) / s_.fps;
        if (sound)
            sound->picturesAt(t);
        const QImage* background = readPictures ? &picture.at(t) : nullptr;
        const bool more =
            (sound && sound->lastsPast(t + 1e-3)) || (readPictures && picture.lastsPast(t + 1e-3));
        if (!more && n > 0)
            break;
        if (sound && sound->failed())
            return soundFailure();

        const Clock::time_point paintStart = Clock::now();
        const std::int64_t ms = std::llround(t * 1000.0);
        KaraokeFrame frame = timeline.frameAt(ms);
        // Over a still background an unchanged frame is the picture already converted.
        const bool same = !moving && painted && frame == shown;
        QRect drawn;
        if (!same) {
            if (moving)
                std::memcpy(canvas.bits(), background->constBits(),
                            std::size_t(background->sizeInBytes()));
            QPainter p(moving ? &canvas : &stillFrames->begin());
            drawn = painter.paint(p, frame);
            p.end();
            shown = std::move(frame);
            painted = true;
        }
        const Clock::time_point convertStart = Clock::now();
        result.paintSeconds += std::chrono::duration<double>(convertStart - paintStart).count();
        // The encoder has copied the last frame by now (it holds no reference to ours), so
        // this costs nothing; were it otherwise, the copy would keep the rows left alone.
        if (const int rc = av_frame_make_writable(yuv.get()); rc < 0)
            return fail(VideoRenderError::EncodingFailed, AvError(rc));
        if (moving)
            toYuv.convert(canvas, 0, s_.size.height(), yuv.get());
        else if (!same)
            stillFrames->finish(drawn, yuv.get());
        result.convertSeconds += Since(convertStart);
        yuv->pts = n;
        if (!encode(video_.get(), videoStream_, yuv.get(), videoPacket.get(), error))
            return fail(VideoRenderError::EncodingFailed, error);
        frames = n + 1;
        // Progress is the share of the file read (the song's length is known only at its end).
        done = std::max(done, std::min(sound ? sound->share() : picture.share(), 0.999));
        if (progress)
            progress(done);
    }
    // What the video encoder still holds, and the rest of the song's sound.
    if (!encode(video_.get(), videoStream_, nullptr, videoPacket.get(), error))
        return fail(cancelled_ ? VideoRenderError::Cancelled : VideoRenderError::EncodingFailed,
                    error);
    if (sound) {
        VideoRenderError failure = VideoRenderError::None;
        if (!sound->finish(failure, error))
            return fail(failure, error);
    }
    if (cancelled_)
        return fail(VideoRenderError::Cancelled, QString());
    if (const int rc = av_write_trailer(out_.get()); rc < 0)
        return fail(VideoRenderError::CannotWrite, AvError(rc));
    if (const int rc = avio_closep(&out_->pb); rc < 0)
        return fail(VideoRenderError::CannotWrite, AvError(rc));
    if (progress)
        progress(1.0);
    result.frames = frames;
    result.seconds = Since(started);
    return result;
}

} // namespace

std::unique_ptr<VideoRenderJob> CreateVideoRenderJobWithFfmpeg(std::vector<SungLine> lines,
                                                               QString title,
                                                               VideoRenderSettings settings) {
    // The encoders' statistics are no news to the user; failures come back as results.
    av_log_set_level(AV_LOG_ERROR);
    return std::make_unique<FfmpegRenderJob>(std::move(lines), std::move(title),
                                             std::move(settings));
}

} // namespace utamark
