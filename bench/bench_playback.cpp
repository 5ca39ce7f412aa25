// Playback in the editor with the real engine (no sound device), on generated media:
//  - tag precision: Space is pressed at known steady-clock instants while a tone plays, and each
//    stored tag is compared with where the engine's own clock stood at that instant;
//  - CPU: the share of one core the whole process takes while playing with the cells showing.

#include "common/testmedia.h"
#include "common/editorfixture.h"
#include "editor/cellcanvas.h"
#include "ui/fonts.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/textview.h"
#include "player/dragtipslider.h"
#include "player/transportpanel.h"
#include "lyrics/timetag.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>
#include <sys/resource.h>

using namespace utamark;
using Clock = std::chrono::steady_clock;

namespace {

struct Editor : test::EditorFixture {
    explicit Editor(int lines) {
        QString text;
        for (int i = 0; i < lines; ++i)
            text += QStringLiteral("あいうえおかきくけこ\n");
        load(text);
    }
    MediaPlayer& player() { return *playback->player(); }
};

// Lets the event loop run for a while without spinning: the CPU figure is the editor's.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double seconds(Clock::time_point t, Clock::time_point origin) {
    return std::chrono::duration<double>(t - origin).count();
}

void BM_TagPrecision(benchmark::State& state) {
    QTemporaryDir media;
    const QString tone = test::makeTone(QDir(media.path()), QStringLiteral("tone.wav"), 40);
    Editor e(40);
    e.playback->openMediaFile(tone);
    e.settings.InputCorrection = 0;

    // mpv's own clock: every change of its position, with the instant it was seen.
    std::vector<std::pair<double, double>> engine; // (steady seconds, position)
    const Clock::time_point origin = Clock::now();
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const double p = e.player().enginePosition();
        if (engine.empty() || p != engine.back().second)
            engine.emplace_back(seconds(Clock::now(), origin), p);
    });

    std::vector<double> pressAt; // steady seconds
    std::vector<int> shownAt;    // the position the display showed then, ms (the seek bar value)
    std::mt19937 random(7);
    std::uniform_int_distribution<int> gap(60, 140);
    for (auto _ : state) {
        poll.start(1);
        e.playback->play();
        wait(1000);
        const int presses = int(state.range(0));
        for (int k = 0; k < presses; ++k) {
            wait(gap(random));
            pressAt.push_back(seconds(Clock::now(), origin));
            shownAt.push_back(e.window->transportPanel()->seekBar()->value());
            QTest::keyClick(e.window->windowHandle(), Qt::Key_Space);
        }
        poll.stop();
        e.playback->pause();
    }

    // The engine's clock as a line through its change points (its steps are ~20–50 ms apart,
    // so any one reading is coarse, but hundreds of them pin the line down).
    std::vector<std::pair<double, double>> running;
    for (std::size_t i = 1; i < engine.size(); ++i)
        if (engine[i].second > engine[i - 1].second)
            running.push_back(engine[i]);
    double st = 0, sp = 0, stt = 0, stp = 0;
    const double n = double(running.size());
    for (auto [t, p] : running) {
        st += t, sp += p, stt += t * t, stp += t * p;
    }
    const double slope = (n * stp - st * sp) / (n * stt - st * st);
    const double offset = (sp - slope * st) / n;
    double residual = 0;
    for (auto [t, p] : running)
        residual = std::max(residual, std::abs(p - (offset + slope * t)));

    // Two figures per press: the position the display showed (to the millisecond; the tag is
    // taken from it) against the engine, and the tag itself, which names the hundredth the press
    // fell in, so its middle is 5 ms past the tag.
    std::vector<double> errors, positionErrors;
    for (std::size_t k = 0; k < pressAt.size(); ++k) {
        const int tag = TagToMsec(e.doc.obj[int(k) + 1].ToolTipText);
        const double truth = (offset + slope * pressAt[k]) * 1000.0;
        errors.push_back(tag + 5.0 - truth);
        positionErrors.push_back(shownAt[k] - truth);
    }
    for (std::size_t k = 0; k < errors.size(); ++k)
        if (std::abs(positionErrors[k]) > 5.0)
            std::fprintf(stderr, "press %zu at %.3f s: position %.1f ms off\n", k, pressAt[k],
                         positionErrors[k]);
    const auto summary = [&](std::vector<double> v, const char* name) {
        for (double& x : v)
            x = std::abs(x);
        std::sort(v.begin(), v.end());
        const auto quantile = [&](double q) { return v[std::size_t(q * double(v.size() - 1))]; };
        const std::string n(name);
        state.counters[n + "_p50_abs_ms"] = quantile(0.5);
        state.counters[n + "_p99_abs_ms"] = quantile(0.99);
        state.counters[n + "_max_abs_ms"] = v.back();
        state.counters[n + "_within_5ms"] =
            double(std::count_if(v.begin(), v.end(), [](double x) { return x <= 5.0; })) / double(v.size());
    };
    summary(positionErrors, "position");
    summary(errors, "tag");
    state.counters["presses"] = double(errors.size());
    state.counters["engine_fit_ms"] = residual * 1000.0;
    state.counters["engine_rate"] = slope;

// The signed distribution, in 1 ms bins, for the record.
    const auto histogram = [](const std::vector<double>& v, const char* title) {
        std::fprintf(stderr, "%s, ms: count\n", title);
        for (int bin = -12; bin <= 12; ++bin) {
            const auto c = std::count_if(v.begin(), v.end(),
                                         [bin](double x) { return x >= bin && x < bin + 1; });
            if (c)
                std::fprintf(stderr, "  [%3d, %3d): %ld\n", bin, bin + 1, long(c));
        }
    };
    histogram(positionErrors, "position shown - engine position");
    histogram(errors, "tag + 5 ms - engine position");
}
BENCHMARK(BM_TagPrecision)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PlayingCpuShare(benchmark::State& state) {
    QTemporaryDir media;
    const QString tone = test::makeTone(QDir(media.path()), QStringLiteral("tone.wav"), 30);
    Editor e(200);
    e.playback->openMediaFile(tone);
    for (auto _ : state) {
        e.playback->play();
        wait(500);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const Clock::time_point start = Clock::now();
        int reports = 0;
        auto counter = QObject::connect(&e.player(), &MediaPlayer::ChangePosition, [&] { ++reports; });
        wait(int(state.range(0)) * 1000);
        QObject::disconnect(counter);
        getrusage(RUSAGE_SELF, &after);
        const double wall = seconds(Clock::now(), start);
        const auto cpu = [](const rusage& r) {
            return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
        };
        state.counters["cpu_percent_of_one_core"] = 100.0 * (cpu(after) - cpu(before)) / wall;
        state.counters["reports_per_second"] = reports / wall;
        e.playback->stop();
    }
}
BENCHMARK(BM_PlayingCpuShare)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

#include "guibenchmain.h"
