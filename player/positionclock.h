#pragma once
// Where playback stands between two reports of the engine. mpv advances its position in steps of
// ~50 ms (or a frame), too coarse for tags in hundredths; between its reports the position is
// the last report plus the steady time since then, scaled by the speed. It never goes back
// behind what was already handed out (until the next seek), and never past the duration.
//
// Pure arithmetic over time points handed in, so it is tested without a player or a clock.

#include <algorithm>
#include <chrono>

namespace utamark {

class PositionClock {
public:
    using Clock = std::chrono::steady_clock;

    // The engine reported `seconds` at `now`.
    void rebase(double seconds, Clock::time_point now) {
        base_ = seconds;
        baseTime_ = now;
    }
    // Playback jumped (a seek, a start, a stop): earlier positions no longer bound the next.
    void restart(double seconds, Clock::time_point now) {
        floor_ = seconds;
        rebase(seconds, now);
    }

    void setSpeed(double speed) { speed_ = speed; }
    double speed() const { return speed_; }
    // 0 for unknown: no upper bound then.
    void setDuration(double seconds) { duration_ = seconds; }

    // The position at `now`, without handing it out.
    double estimate(Clock::time_point now) const {
        const double elapsed = std::chrono::duration<double>(now - baseTime_).count();
        double position = std::max(base_ + std::max(elapsed, 0.0) * speed_, floor_);
        if (duration_ > 0.0)
            position = std::min(position, duration_);
        return position;
    }
    // The position at `now`, handed out: no later reading goes below it.
    double take(Clock::time_point now) {
        floor_ = estimate(now);
        return floor_;
    }

private:
    double base_ = 0.0;
    Clock::time_point baseTime_{};
    double speed_ = 1.0;
    double floor_ = 0.0;
    double duration_ = 0.0;
};

} // namespace utamark
