// Playback in the editor with the real engine (no sound device), on generated media:
//  - tag precision: Space is pressed while a tone plays, either as Qt events (QTest) or through
//    the X server (XTest; needs QT_QPA_PLATFORM=xcb and an X server, else that run is skipped).
//    At each key the editor takes the position afresh; that position is compared with where the
//    engine's own clock stood at the same instant, and each stored tag must be exactly the
//    hundredth that position fell in, plus the input correction;
//  - CPU: the share of one core the whole process takes while the editor plays with the cells
//    showing, beside a bare libmpv player on the same file in the same run.

#include "benchclock.h"
#include "common/editorfixture.h"
#include "common/testmedia.h"
#include "editor/cellcanvas.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "lyrics/rubylines.h"
#include "lyrics/timetag.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <mpv/client.h>
#include <random>
#include <sys/resource.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace utamark;
using utamark::bench::Clock;
using utamark::bench::cpuSeconds;
using utamark::bench::seconds;
using utamark::bench::wait;

namespace {

struct Editor : test::EditorFixture {
    // With `rubies`, every character has a reading of two morae: each press tags a mora.
    explicit Editor(int lines, bool rubies = false) {
        QString text;
        for (int i = 0; i < lines; ++i)
            text += rubies ? QStringLiteral("島島島島島\n") : QStringLiteral("あいうえおかきくけこ\n");
        if (rubies)
            text += QStringLiteral("\n@Ruby1=島,しま\n");
        load(text);
    }
    MediaPlayer& player() { return *playback->player(); }
};

// Key presses through the X server, as a keyboard makes them.
class XKeyboard {
public:
    XKeyboard() : display_(XOpenDisplay(nullptr)) {
        int event = 0, error = 0, major = 0, minor = 0;
        if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
        if (display_)
            space_ = XKeysymToKeycode(display_, XK_space);
    }
    ~XKeyboard() {
        if (display_)
            XCloseDisplay(display_);
    }
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool ok() const { return display_ && space_; }
    void key(bool down) {
        XTestFakeKeyEvent(display_, space_, down ? True : False, CurrentTime);
        XFlush(display_);
    }

private:
    Display* display_;
    unsigned space_ = 0;
};

enum class KeyPath { QtEvents = 0, XServer = 1 };

void BM_TagPrecision(benchmark::State& state) {
    const auto path = KeyPath(state.range(1));
    std::unique_ptr<XKeyboard> x;
    if (path == KeyPath::XServer) {
        if (QGuiApplication::platformName() != u"xcb") {
            state.SkipWithError("the X server path needs QT_QPA_PLATFORM=xcb and an X server");
            return;
        }
        x = std::make_unique<XKeyboard>();
        if (!x->ok()) {
            state.SkipWithError("no XTest on this display");
            return;
        }
    }

    QTemporaryDir media;
    const QString tone = test::makeTone(QDir(media.path()), QStringLiteral("tone.wav"), 60);
    Editor e(40, state.range(2) != 0);
    e.playback->openMediaFile(tone);
    // The settings dialog offers corrections in steps of 10 ms.
    constexpr int kCorrection = -30;
    e.settings.InputCorrection = kCorrection;
    e.window->activateWindow();
    if (!QTest::qWaitForWindowActive(e.window))
        std::fprintf(stderr, "the editor's window did not become active\n");
    e.window->canvas()->setFocus(Qt::OtherFocusReason);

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

    // The position the editor showed last, with its instant. A tag key shows the position it
    // takes just before the window's key signal reaches the handler below, which then keeps it.
    std::pair<double, double> lastShown{0, 0};
    QObject::connect(e.playback, &PlaybackController::positionShown, e.window, [&](double s) {
        lastShown = {seconds(Clock::now(), origin), s};
    });
    std::vector<std::pair<double, double>> atKey; // (steady seconds, position)
    std::vector<double> sentAt;                   // X path: when the key went to the server
    QObject::connect(e.window, &MainWindow::cellKeyDown, e.window, [&](int key) {
        if (key == Qt::Key_Space)
            atKey.push_back(lastShown);
    });

    std::mt19937 random(7);
    std::uniform_int_distribution<int> gap(60, 140);
    const int presses = int(state.range(0));
    for (auto _ : state) {
        poll.start(1);
        e.playback->play();
        wait(1000);
        for (int k = 0; k < presses; ++k) {
            wait(gap(random));
            if (path == KeyPath::QtEvents) {
                QTest::keyClick(e.window->windowHandle(), Qt::Key_Space);
            } else {
                const std::size_t before = atKey.size();
                sentAt.push_back(seconds(Clock::now(), origin));
                x->key(true);
                const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
                while (atKey.size() == before && Clock::now() < deadline)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                x->key(false);
                wait(5);
            }
        }
        poll.stop();
        e.playback->pause();
    }
    if (atKey.size() != std::size_t(presses)) {
        state.SkipWithError("some key presses did not reach the cells");
        return;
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

    // Per press: the position taken at the key against the engine at that instant; and the
    // stored tag against the hundredth that position fell in (as the display shows it, to the
    // millisecond) plus the correction, which must agree exactly.
    std::vector<double> errors;
    int tagMismatches = 0;
    for (std::size_t k = 0; k < atKey.size(); ++k) {
        const auto [t, position] = atKey[k];
        errors.push_back(position * 1000.0 - (offset + slope * t) * 1000.0);
        const long shownMs = std::lround(position * 1000.0);
        const long corrected = std::clamp(shownMs - shownMs % 10 + kCorrection, 0L, 5999990L);
        const long expected = corrected - corrected % 10;
        // The k-th press tagged the k-th stop: a cell, or a mora of a reading.
        const std::vector<TimedPoint> stops = TimedPoints(e.doc);
        const int tag = k < stops.size() ? stops[k].ms : -1;
        if (tag != expected) {
            ++tagMismatches;
            std::fprintf(stderr, "press %zu: tag %d ms, position %.4f s\n", k, tag, position);
        }
    }
    std::vector<double> absolute = errors;
    for (double& v : absolute)
        v = std::abs(v);
    std::sort(absolute.begin(), absolute.end());
    const auto quantile = [&absolute](double q) {
        return absolute[std::size_t(std::ceil(q * double(absolute.size() - 1)))];
    };
    state.counters["p50_abs_ms"] = quantile(0.5);
    state.counters["p99_abs_ms"] = quantile(0.99);
    state.counters["max_abs_ms"] = absolute.back();
    state.counters["presses"] = double(errors.size());
    state.counters["tag_mismatches"] = tagMismatches;
    state.counters["engine_fit_ms"] = residual * 1000.0;
    state.counters["engine_rate"] = slope;
    if (!sentAt.empty()) {
        std::vector<double> delivery;
        for (std::size_t k = 0; k < sentAt.size(); ++k)
            delivery.push_back((atKey[k].first - sentAt[k]) * 1000.0);
        std::sort(delivery.begin(), delivery.end());
        state.counters["x_delivery_p50_ms"] = delivery[delivery.size() / 2];
    }

    // The signed distribution, in 1 ms bins, for the record.
    std::fprintf(stderr, "%s: position at the key - engine position, ms: count\n",
                 path == KeyPath::QtEvents ? "Qt events" : "X server");
    for (int bin = -12; bin <= 12; ++bin) {
        const auto c = std::count_if(errors.begin(), errors.end(),
                                     [bin](double v) { return v >= bin && v < bin + 1; });
        if (c)
            std::fprintf(stderr, "  [%3d, %3d): %ld\n", bin, bin + 1, long(c));
    }
}
BENCHMARK(BM_TagPrecision)
    ->ArgNames({"presses", "x_server", "morae"})
    ->Args({300, int(KeyPath::QtEvents), 0})
    ->Args({300, int(KeyPath::XServer), 0})
    ->Args({300, int(KeyPath::QtEvents), 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A bare libmpv player, as small as playing a file gets: the yardstick for the editor.
struct BareMpv {
    mpv_handle* h = nullptr;
    explicit BareMpv(const QString& file) {
        std::setlocale(LC_NUMERIC, "C");
        h = mpv_create();
        if (!h)
            return;
        mpv_set_option_string(h, "ao", "null");
        mpv_set_option_string(h, "vo", "null");
        mpv_set_option_string(h, "terminal", "no");
        mpv_set_option_string(h, "load-scripts", "no");
        mpv_set_option_string(h, "keep-open", "yes");
        if (mpv_initialize(h) < 0)
            return;
        const QByteArray path = file.toUtf8();
        const char* load[] = {"loadfile", path.constData(), nullptr};
        mpv_command(h, load);
    }
    ~BareMpv() {
        if (h)
            mpv_terminate_destroy(h);
    }
    BareMpv(const BareMpv&) = delete;
    BareMpv& operator=(const BareMpv&) = delete;
};

void BM_PlayingCpuShare(benchmark::State& state) {
    QTemporaryDir media;
    const QString tone = test::makeTone(QDir(media.path()), QStringLiteral("tone.wav"), 60);
    Editor e(200);
    e.playback->openMediaFile(tone);
    const int span = int(state.range(0)) * 1000;
    const auto share = [span](const std::function<void()>& during) {
        const double cpu = cpuSeconds();
        const Clock::time_point start = Clock::now();
        during();
        return 100.0 * (cpuSeconds() - cpu) / seconds(Clock::now(), start);
    };
    for (auto _ : state) {
        // The same file through libmpv alone, while the editor stands idle.
        double bare = 0;
        {
            BareMpv mpv(tone);
            wait(500);
            bare = share([span] { wait(span); });
        }

        e.playback->play();
        wait(500);
        int reports = 0;
        auto counter =
            QObject::connect(&e.player(), &MediaPlayer::ChangePosition, [&reports] { ++reports; });
        const double editor = share([span] { wait(span); });
        QObject::disconnect(counter);
        e.playback->stop();

        state.counters["editor_cpu_percent"] = editor;
        state.counters["bare_mpv_cpu_percent"] = bare;
        state.counters["ratio"] = editor / std::max(bare, 0.01);
        state.counters["reports_per_second"] = reports / (span / 1000.0);
    }
}
BENCHMARK(BM_PlayingCpuShare)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

#include "guibenchmain.h"
