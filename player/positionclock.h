#pragma once
// Where playback stands between two reports of the engine. mpv advances its position in steps of
// ~50 ms (or a frame), too coarse for tags in hundredths; between its reports the position is
// a report plus the steady time since then, scaled by the speed. It never goes back behind what
// was already handed out (until the next seek), and never past the duration.
//
// A report reaches the GUI thread some time after mpv made it, and that delay makes the position
// it implies too early (by up to 20 ms when the thread is busy). So the latest report is lifted
// to the latest position implied by the few reports before it, by at most kMaxDelay: the least
// delayed of them shows where the engine stands (its clock does not drift against the steady
// clock over such a span). A report further ahead than that is no delay but a stale value from
// before a seek or a pause, and is passed over as soon as a newer report comes.
//
// Pure arithmetic over time points handed in, so it is tested without a player or a clock.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>

namespace utamark {

class PositionClock {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kMaxDelay = 0.025; // seconds

    // The engine reported `seconds` at `now`.
    void rebase(double seconds, Clock::time_point now) {
        reports_[next_] = {seconds, now};
        next_ = (next_ + 1) % reports_.size();
        count_ = std::min(count_ + 1, reports_.size());
    }
    // Playback jumped (a seek, a start, a stop): earlier positions no longer bound the next, and
    // the position runs from here until the engine reports.
    void restart(double seconds, Clock::time_point now) {
        floor_ = seconds;
        base_ = {seconds, now};
        count_ = 0;
    }

    void setSpeed(double speed) { speed_ = speed; }
    double speed() const { return speed_; }
    // 0 for unknown: no upper bound then.
    void setDuration(double seconds) { duration_ = seconds; }

    // The position at `now`, without handing it out.
    double estimate(Clock::time_point now) const {
        const auto from = [this, now](const Report& r) {
            const double elapsed = std::chrono::duration<double>(now - r.at).count();
            return r.seconds + std::max(elapsed, 0.0) * speed_;
        };
        double position = from(base_);
        if (count_ > 0) {
            const double latest = from(reports_[(next_ + reports_.size() - 1) % reports_.size()]);
            position = latest;
            for (std::size_t i = 0; i < count_; ++i)
                if (const double p = from(reports_[i]); p > position && p <= latest + kMaxDelay)
                    position = p;
        }
        position = std::max(position, floor_);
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
    struct Report {
        double seconds = 0.0;
        Clock::time_point at{};
    };
    // About a quarter of a second of mpv's reports.
    std::array<Report, 6> reports_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    Report base_{}; // where a restart put the position, until the engine reports
    double speed_ = 1.0;
    double floor_ = 0.0;
    double duration_ = 0.0;
};

} // namespace utamark
