/*
 * Builds a schedule of metronome clicks, records how far each key press lands from its nearest
 * click, and turns those offsets into a rounded input correction. The constructor fixes the click
 * times, which ascend and drive lengthSeconds, clicksPlayed, flashing and clickTrackWav. addPress
 * appends to the offsets that result reads, and clear empties them.
 */
#include "settings/latencycalibration.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace utamark {

LatencyCalibration::LatencyCalibration(int clicks, double bpm, double leadInSeconds) {
    // With the defaults, 100 bpm gives 0.6 s between clicks, and the 16th click falls at 1.5 + 15
    // × 0.6 = 10.5 s.
    const double beat = 60.0 / bpm;
    for (int i = 0; i < clicks; ++i)
        clicks_.push_back(leadInSeconds + i * beat);
}

double LatencyCalibration::lengthSeconds() const {
    return (clicks_.empty() ? 0.0 : clicks_.back()) + 1.0;
}

int LatencyCalibration::clicksPlayed(double seconds) const {
    // upper_bound relies on the ascending click times and counts the clicks at or before
    // `seconds`, so a position exactly on a click counts that click as played.
    return int(std::upper_bound(clicks_.begin(), clicks_.end(), seconds) - clicks_.begin());
}

bool LatencyCalibration::flashing(double seconds) const {
    const int played = clicksPlayed(seconds);
    // played - 1 is the latest click already sounded, and played > 0 guards that index before the
    // first click.
    return played > 0 && seconds - clicks_[std::size_t(played - 1)] < kFlashSeconds;
}

double LatencyCalibration::addPress(double seconds) {
    double best = 0.0;
    bool found = false;
    for (double click : clicks_) {
        const double offset = (seconds - click) * 1000.0;
        // Keeps the signed offset with the smallest magnitude; because only a strictly smaller one
        // replaces it, a tie keeps the earlier click.
        if (!found || std::abs(offset) < std::abs(best)) {
            best = offset;
            found = true;
        }
    }
    // Without clicks every press is a miss. To the microsecond: finer digits are only the
    // noise of the seconds' binary fractions, and would tip a rounding to 10 ms either way.
    const double offset = found ? std::round(best * 1000.0) / 1000.0 : kOutlierMs * 2;
    // A miss is stored too, so pressCount includes it and result counts it among the outliers.
    offsets_.push_back(offset);
    return offset;
}

std::optional<LatencyCalibration::Result> LatencyCalibration::result() const {
    Result r;
    double sum = 0.0;
    for (double o : offsets_) {
        if (std::abs(o) > kOutlierMs) {
            ++r.outliers;
            continue;
        }
        ++r.used;
        sum += o;
    }
    // No result when there are no presses or every press is an outlier, which also avoids dividing
    // by zero.
    if (r.used == 0)
        return std::nullopt;
    r.meanMs = sum / r.used;
    double squares = 0.0;
    for (double o : offsets_)
        if (std::abs(o) <= kOutlierMs)
            squares += (o - r.meanMs) * (o - r.meanMs);
    r.spreadMs = std::sqrt(squares / r.used);
    // A mean of 47 ms late gives lround(-4.7) = -5 steps, so a correction of -50 ms, then clamped
    // to ±500.
    const long steps = std::lround(-r.meanMs / kCorrectionStepMs);
    r.correctionMs = int(
        std::clamp(steps * kCorrectionStepMs, long(-kCorrectionLimitMs), long(kCorrectionLimitMs)));
    return r;
}

QByteArray LatencyCalibration::clickTrackWav(int sampleRate) const {
    // With the defaults at 44100 Hz, 11.5 s gives 507150 samples.
    const auto samples = qint32(std::ceil(lengthSeconds() * sampleRate));
    std::vector<qint16> pcm(std::size_t(samples), 0);
    // 15 ms of a decaying 1 kHz tone: sharp enough to hear where it starts.
    const int clickSamples = sampleRate * 15 / 1000;
    for (double click : clicks_) {
        const auto start = qint64(std::llround(click * sampleRate));
        // The start + k < samples test keeps a click near the end inside the buffer.
        for (int k = 0; k < clickSamples && start + k < samples; ++k) {
            const double t = double(k) / sampleRate;
            const double v = std::sin(2 * std::numbers::pi * 1000.0 * t) * std::exp(-t * 300.0);
            pcm[std::size_t(start + k)] = qint16(std::lround(v * 30000.0));
        }
    }

    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = quint32(samples) * 2;
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // sample data.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // The fmt body is 16 bytes: PCM format 1, one channel, the rate, a byte rate of twice the
    // rate, a block align of 2 and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(sampleRate) << quint32(sampleRate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (qint16 s : pcm)
        out << s;
    return wav;
}

} // namespace utamark
