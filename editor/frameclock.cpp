/*
 * Emits frame at most once per display frame while active, using a single-shot precise timer
 * re-aimed at each frame's start. Frames are counted from epoch_; served_ records the last one
 * emitted.
 */
#include "editor/frameclock.h"

#include <QScreen>
#include <algorithm>
#include <cmath>

namespace utamark {

FrameClock::FrameClock(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FrameClock::onTimeout);
    setFramesPerSecond(60.0);
}

void FrameClock::followScreen(const QScreen* screen) {
    setFramesPerSecond(screen ? screen->refreshRate() : 0.0);
}

void FrameClock::setFramesPerSecond(double fps) {
    // Virtual screens report 0 or odd rates; a display refreshes somewhere in this range.
    if (!(fps >= 20.0 && fps <= 500.0))
        fps = 60.0;
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
}

void FrameClock::start() {
    if (active_)
        return;
    active_ = true;
    epoch_ = Clock::now();
    served_ = -1;
    timer_.start(0);
}

void FrameClock::stop() {
    active_ = false;
    timer_.stop();
}

void FrameClock::onTimeout() {
    if (!active_)
        return;
    // Whole periods since start: 50 ms at 16.67 ms is frame 2; with served_ at 0, frame 1 is
    // skipped.
    const long long index = (Clock::now() - epoch_) / period_;
    if (index > served_) {
        served_ = index;
        emit frame();
        if (!active_)
            return; // stopped by a receiver
    }
    schedule();
}

void FrameClock::schedule() {
    const Clock::time_point next = epoch_ + (served_ + 1) * period_;
    // Rounding up keeps the timer from firing before the frame starts; a frame already due waits 0
    // ms.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
    timer_.start(std::max(wait, std::chrono::milliseconds(0)));
}

} // namespace utamark
