#pragma once
// Gets the waveform of the opened media without holding up the window: from the cache, or by
// decoding on a worker thread that reports its progress. Loading other media, clear() or the
// loader's end cancels a decoding under way; its result is never reported.

#include "waveform/waveform.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace utamark {

class WaveformLoader final : public QObject {
    Q_OBJECT
public:
    explicit WaveformLoader(QObject* parent = nullptr);
    ~WaveformLoader() override;

    void load(const QString& mediaPath);
    void clear();

    bool busy() const { return job_ != nullptr; }
    const QString& mediaPath() const { return path_; }
    // The loaded waveform; null until ready() (and after clear or a failure).
    std::shared_ptr<const Waveform> waveform() const { return waveform_; }
    const QString& error() const { return error_; }

signals:
    void started();
    void progress(double share);
    void ready();
    void failed(const QString& message);
    // A decoding under way was given up, because of other media or clear().
    void cancelled();

private:
    struct Job;
    void cancelRunning();
    void finished(const std::shared_ptr<Job>& job);

    QString path_;
    std::shared_ptr<Job> job_;
    // Jobs given up but not yet joined; their threads stop at the next packet.
    std::vector<std::shared_ptr<Job>> retired_;
    std::shared_ptr<const Waveform> waveform_;
    QString error_;
};

} // namespace utamark
