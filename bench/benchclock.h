#pragma once
// Time and CPU measurement shared by the benchmarks that play media with the real engine.

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <sys/resource.h>

namespace utamark::bench {

using Clock = std::chrono::steady_clock;

// Lets the event loop run for a while without spinning: the CPU figure is the editor's.
inline void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double seconds(Clock::time_point t, Clock::time_point origin) {
    return std::chrono::duration<double>(t - origin).count();
}

// The whole process's CPU time so far, user and system, in seconds.
inline double cpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

} // namespace utamark::bench
