/*
 * Runs the pump's thread: reads the song's sound frame by frame, stamps each with its sample count
 * as its time and sends it to the encoder, pausing while the sound is a second ahead of the
 * pictures. Each read updates the counters that lastsPast() waits on, and the outcome reaches
 * finish() under the shared mutex.
 */
#include "render/audiopump.h"

namespace utamark::render {

void AudioPump::run() {
    VideoRenderError failure = VideoRenderError::None;
    QString error;
    std::int64_t pts = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // With a rate of 48000 and pictures at 2 s, a frame is read only while pts is below
            // 144000.
            wake_.wait(lock, [&] { return stop_ || double(pts) / rate_ < pictures_ + 1.0; });
            if (stop_)
                break;
        }
        if (cancelled_) {
            failure = VideoRenderError::Cancelled;
            break;
        }
        const int got = sound_.read(samples_, samples_->nb_samples);
        share_ = sound_.share();
        {
            std::lock_guard lock(mutex_);
            read_ += got;
            ended_ = got == 0;
        }
        wake_.notify_all();
        if (got == 0) {
            if (!sound_.error().isEmpty()) {
                failure = VideoRenderError::MediaUnreadable;
                error = sound_.error();
            } else if (!encode_(nullptr, error)) {
                failure = VideoRenderError::EncodingFailed;
            }
            break;
        }
        samples_->pts = pts;
        pts += samples_->nb_samples;
        if (!encode_(samples_, error)) {
            failure = VideoRenderError::EncodingFailed;
            break;
        }
    }
    {
        std::lock_guard lock(mutex_);
        failure_ = failure;
        error_ = error;
        done_ = true;
    }
    failed_ = failure != VideoRenderError::None;
    wake_.notify_all();
}

} // namespace utamark::render
