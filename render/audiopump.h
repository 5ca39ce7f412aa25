#pragma once

#include "render/mediainput.h"
#include "render/videorender.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace utamark::render {

// The song's sound, read and encoded on a thread of its own while the pictures are painted and
// encoded, at most a second ahead of them so that the file interleaves closely.
class AudioPump {
public:
    // `encode` sends a frame (null: the end) to the encoder; false on an error, with the
    // reason set.
    using Encode = std::function<bool(const AVFrame*, QString&)>;
    AudioPump(AudioInput& sound, AVFrame* samples, int rate, const std::atomic<bool>& cancelled,
              Encode encode)
        : sound_(sound), samples_(samples), rate_(rate), cancelled_(cancelled),
          encode_(std::move(encode)) {
        thread_ = std::thread([this] { run(); });
    }
    ~AudioPump() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // The pictures have reached `seconds`; `std::numeric_limits<double>::infinity()` lets the
    // sound run to its end.
    void picturesAt(double seconds) {
        {
            std::lock_guard lock(mutex_);
            pictures_ = seconds;
        }
        wake_.notify_all();
    }
    // Waits for the sound to be encoded to its end (the encoder flushed); false when reading
    // or encoding it failed or the render was cancelled, with `failure` and `error` saying
    // which and why.
    bool finish(VideoRenderError& failure, QString& error) {
        picturesAt(std::numeric_limits<double>::infinity());
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return done_; });
        failure = failure_;
        error = error_;
        return failure_ == VideoRenderError::None;
    }
    // Whether the sound has failed (or stopped for a cancel) by now; finish() says why.
    bool failed() const { return failed_; }
    // Whether the song's sound goes on past `seconds` (the pictures at it or beyond): waits
    // until the sound has been read that far or has ended. True once the sound has failed, so
    // that the caller goes on to find out.
    bool lastsPast(double seconds) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return done_ || ended_ || double(read_) / rate_ > seconds; });
        return (done_ && failure_ != VideoRenderError::None) || double(read_) / rate_ > seconds;
    }
    // How much of the song's file the sound has read, 0..1.
    double share() const { return share_; }

private:
    void run();

    AudioInput& sound_;
    AVFrame* samples_;
    const int rate_;
    const std::atomic<bool>& cancelled_;
    const Encode encode_;
    std::mutex mutex_;
    std::condition_variable wake_;
    double pictures_ = 0;
    std::int64_t read_ = 0; // samples of the song read so far, without the last frame's padding
    bool ended_ = false;    // the song's sound has been read to its end
    std::atomic<double> share_{0.0};
    bool stop_ = false;
    bool done_ = false;
    VideoRenderError failure_ = VideoRenderError::None;
    QString error_;
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

} // namespace utamark::render
