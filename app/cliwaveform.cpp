#include "app/cliwaveform.h"

#include "waveform/decoder.h"

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

namespace utamark {

namespace {

// Written in blocks: a five-minute song has 30,000 buckets.
class Out {
public:
    ~Out() { flush(); }
    Out& operator<<(const QString& s) {
        text_ += s;
        if (text_.size() > 1 << 16)
            flush();
        return *this;
    }
    void flush() {
        const QByteArray b = text_.toUtf8();
        std::fwrite(b.constData(), 1, b.size(), stdout);
        text_.clear();
    }

private:
    QString text_;
};

QString number(float v) {
    return QString::number(double(v), 'f', 4);
}

} // namespace

std::optional<int> RunWaveformCommand(const QString& command, const QString& media) {
    if (command != u"peaks" && command != u"onsets")
        return std::nullopt;
    // The libraries' own warnings about damaged frames are no use to a script: it gets the
    // outcome by the exit code.
    av_log_set_level(AV_LOG_QUIET);
    const auto say = [&](const QString& message) {
        const QByteArray b = (media + QStringLiteral(": ") + message + u'\n').toUtf8();
        std::fwrite(b.constData(), 1, b.size(), stderr);
    };
    const DecodeResult r = DecodeWaveform(media);
    if (r.status != DecodeResult::Status::Ok) {
        say(r.error);
        return 2;
    }
    const Waveform& w = r.waveform;
    // What was decoded is printed all the same: it is the sound up to the break.
    if (w.endedEarly)
        say(EndedEarlyText(w));
    Out out;
    if (command == u"peaks") {
        const int msPerBucket = 1000 / Waveform::kBucketsPerSecond;
        for (int i = 0; i < w.bucketCount(); ++i)
            out << QString::number(i * msPerBucket) + u'\t' + number(w.min[i]) + u'\t' +
                       number(w.max[i]) + u'\n';
    } else {
        for (const auto ms : w.onsetsMs)
            out << QString::number(ms) + u'\n';
    }
    return 0;
}

} // namespace utamark
