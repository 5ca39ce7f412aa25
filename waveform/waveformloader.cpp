/*
 * Loads one media path's waveform at a time. load() starts a Job whose thread reads the cache, or
 * decodes and caches a good result, then queues finished() onto the loader's thread.
 * cancelRunning() sets a job's cancel flag and moves it to retired_, and finished() joins such a
 * job and drops it silently. Only the job still in job_ sets waveform_ or error_ and emits ready()
 * or failed().
 */
#include "waveform/waveformloader.h"

#include "waveform/decoder.h"
#include "waveform/waveformcache.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace utamark {

// Shared by the loader and its thread, so a retired job stays alive until finished() or the
// destructor joins it.
struct WaveformLoader::Job {
    std::atomic_bool cancel{false};
    std::thread thread;
    DecodeResult result;
};

WaveformLoader::WaveformLoader(QObject* parent) : QObject(parent) {}

// A std::thread still joinable when destroyed ends the program, so every retired thread is joined,
// the current one included after cancelRunning() moves it.
WaveformLoader::~WaveformLoader() {
    cancelRunning();
    for (auto& job : retired_)
        job->thread.join();
}

void WaveformLoader::load(const QString& mediaPath) {
    clear();
    path_ = mediaPath;
    auto job = std::make_shared<Job>();
    job_ = job;
    emit started();
    job->thread = std::thread([this, job, mediaPath] {
        DecodeResult result;
        if (auto cached = ReadCachedWaveform(mediaPath)) {
            result.status = DecodeResult::Status::Ok;
            result.waveform = std::move(*cached);
        } else {
            DecodeControl control;
            control.cancel = &job->cancel;
            control.progress = [this, job](double share) {
                QMetaObject::invokeMethod(
                    this,
                    [this, job, share] {
                        // Drops progress from a job that was cancelled or replaced before this
                        // queued call ran.
                        if (job == job_)
                            emit progress(share);
                    },
                    Qt::QueuedConnection);
            };
            result = DecodeWaveform(mediaPath, control);
            if (result.status == DecodeResult::Status::Ok)
                WriteCachedWaveform(mediaPath, result.waveform);
        }
        job->result = std::move(result);
        QMetaObject::invokeMethod(
            this, [this, job] { finished(job); }, Qt::QueuedConnection);
    });
}

void WaveformLoader::clear() {
    cancelRunning();
    path_.clear();
    waveform_.reset();
    error_.clear();
}

void WaveformLoader::cancelRunning() {
    if (!job_)
        return;
    job_->cancel = true;
    // Kept so its thread can be joined later in finished() instead of blocking here.
    retired_.push_back(std::move(job_));
    job_.reset();
    emit cancelled();
}

void WaveformLoader::finished(const std::shared_ptr<Job>& job) {
    // The thread queues this call as its last step, so the join waits at most briefly.
    job->thread.join();
    const auto old = std::find(retired_.begin(), retired_.end(), job);
    if (old != retired_.end()) {
        retired_.erase(old);
        return;
    }
    if (job != job_)
        return;
    job_.reset();
    if (job->result.status == DecodeResult::Status::Ok) {
        waveform_ = std::make_shared<const Waveform>(std::move(job->result.waveform));
        emit ready();
    } else {
        error_ = job->result.error;
        emit failed(error_);
    }
}

} // namespace utamark
