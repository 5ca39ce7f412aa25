#pragma once
// How late (or early) the user presses a key after hearing a beat: the program plays clicks at
// known instants, the user presses a key on each, and the offsets of the presses give the input
// correction that cancels the user's (and the sound system's) delay. Arithmetic only: the
// dialog that plays the clicks and receives the keys is elsewhere.

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace utamark {

class LatencyCalibration {
public:
    // A press further than this from every click is a miss (a skipped click, a double press)
    // and does not count.
    static constexpr double kOutlierMs = 150.0;
    static constexpr int kCorrectionStepMs = 10;
    static constexpr int kCorrectionLimitMs = 500; // the range the settings dialog offers

    // `clicks` clicks, one every 60/bpm seconds, the first at `leadInSeconds`.
    LatencyCalibration(int clicks = 16, double bpm = 100.0, double leadInSeconds = 1.5);

    const std::vector<double>& clickTimes() const { return clicks_; } // seconds
    double lengthSeconds() const; // the last click plus a second of silence

    // A press at this position of the click track (seconds); returns its offset from the
    // nearest click in milliseconds (negative: early).
    double addPress(double seconds);
    void clear() { offsets_.clear(); }
    // Every press so far, misses included.
    int pressCount() const { return int(offsets_.size()); }

    // How long a click shows as a flash after it sounds, seconds.
    static constexpr double kFlashSeconds = 0.15;
    // The clicks at or before this position of the track.
    int clicksPlayed(double seconds) const;
    // A click sounded less than kFlashSeconds before this position.
    bool flashing(double seconds) const;

    struct Result {
        int used = 0;         // presses within kOutlierMs of a click
        int outliers = 0;     // presses that were not
        double meanMs = 0;    // mean offset of the used presses; positive: late
        double spreadMs = 0;  // their standard deviation
        int correctionMs = 0; // minus the mean, to the 10 ms, within -500..500
    };
    // None until a press counts.
    std::optional<Result> result() const;

    // The click track as a 16-bit mono WAV file: a short 1 kHz click at each click time.
    QByteArray clickTrackWav(int sampleRate = 44100) const;

private:
    std::vector<double> clicks_;
    std::vector<double> offsets_; // ms, every press
};

} // namespace utamark
