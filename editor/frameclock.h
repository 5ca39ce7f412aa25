#pragma once
// Ticks once per display frame while it runs. A precise single-shot timer is aimed just past the
// start of the next frame each time, so that no frame is served twice and none is skipped
// however the millisecond timer rounds the frame period (16.67 ms at 60 Hz); a tick that comes
// late skips the frames it missed rather than catching up in a burst.

#include <QObject>
#include <QTimer>
#include <chrono>

class QScreen;

namespace utamark {

class FrameClock final : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameClock(QObject* parent = nullptr);

    // The refresh rate of that screen (60 Hz when it does not say).
    void followScreen(const QScreen* screen);
    void setFramesPerSecond(double fps);
    Clock::duration framePeriod() const { return period_; }

    // The first frame ticks at once.
    void start();
    void stop();
    bool isActive() const { return active_; }

signals:
    void frame();

private:
    void onTimeout();
    void schedule();

    QTimer timer_;
    Clock::duration period_;
    Clock::time_point epoch_;
    long long served_ = -1; // the last frame ticked, counted from epoch_
    bool active_ = false;
};

} // namespace utamark
