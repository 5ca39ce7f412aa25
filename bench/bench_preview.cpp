// The karaoke preview while a 200-line document plays with the real engine (no sound device):
//  - the whole process's share of one core, beside the same playback in the standard view;
//  - repaints per display frame: the window's repaint passes that painted the cell canvas or the
//    wipe overlay, between one frame of the preview and the next; and all of the window's
//    passes (the transport's position display included);
//  - the wipe's position at each frame against the engine's own clock, without and with readings
//    (timed morae) over the kanji.

#include "benchclock.h"
#include "common/editorfixture.h"
#include "common/testmedia.h"
#include "editor/cellcanvas.h"
#include "editor/karaokepreview.h"
#include "generatedlyrics.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <sys/resource.h>

using namespace utamark;
using utamark::bench::Clock;
using utamark::bench::cpuSeconds;
using utamark::bench::seconds;
using utamark::bench::wait;

namespace {

constexpr int kLines = 200;

// Line l of the generated lyrics has 8 + (7 l) % 13 characters and a line end.
int CellsForLines(int lines) {
    int cells = 0;
    for (int l = 0; l < lines; ++l)
        cells += 8 + (l * 7) % 13 + 1;
    return cells;
}

// Readings for the generated lyrics' kanji, each with timed morae inside its 170 ms.
const QString kRubies = QStringLiteral("\n\n@Ruby1=夢,ゆ[00:00:08]め\n@Ruby2=空,そ[00:00:08]ら\n"
                                       "@Ruby3=心,こ[00:00:05]こ[00:00:11]ろ\n");

struct Editor : test::EditorFixture {
    explicit Editor(bool rubies = false) {
        // The first character is sung at 0.5 s.
        load(bench::GeneratedLyrics(CellsForLines(kLines), 330) + (rubies ? kRubies : QString()));
    }
    MediaPlayer& player() { return *playback->player(); }
    KaraokePreview& preview() { return context->preview(); }
};

// Repaint passes of the window (each handles every widget marked for repainting, in one go),
// and the passes in which the cell canvas or the wipe overlay was painted, each with the display
// frame the preview had served by then.
class RepaintCounter final : public QObject {
public:
    RepaintCounter(Editor& e) : e_(e) {
        e.window->installEventFilter(this);
        e.window->canvas()->installEventFilter(this);
        e.preview().lineLabel()->installEventFilter(this);
    }
    std::vector<std::uint64_t> windowPasses;  // frame of each pass
    std::vector<std::uint64_t> previewPasses; // frame of each pass that painted the preview

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == e_.window && event->type() == QEvent::UpdateRequest) {
            ++pass_;
            windowPasses.push_back(e_.preview().framesServed());
        } else if (watched != e_.window && event->type() == QEvent::Paint && counted_ != pass_) {
            counted_ = pass_;
            previewPasses.push_back(e_.preview().framesServed());
        }
        return false;
    }

private:
    Editor& e_;
    std::uint64_t pass_ = 0;
    std::uint64_t counted_ = std::uint64_t(-1);
};

// The most passes between one served frame and the next, and the mean per frame.
std::pair<int, double> PerFrame(const std::vector<std::uint64_t>& frameOf, std::uint64_t first,
                                std::uint64_t last) {
    std::map<std::uint64_t, int> counts;
    for (std::uint64_t f : frameOf)
        if (f >= first && f <= last)
            ++counts[f];
    int most = 0;
    for (const auto& [f, n] : counts)
        most = std::max(most, n);
    return {most, double(frameOf.size()) / double(std::max<std::uint64_t>(last - first, 1))};
}

void BM_PreviewWhilePlaying(benchmark::State& state) {
    QTemporaryDir media;
    const QString tone = test::makeTone(QDir(media.path()), QStringLiteral("tone.wav"), 40);
    Editor e;
    e.window->resize(1000, 600);
    e.playback->openMediaFile(tone);
    const bool preview = state.range(0) != 0;
    if (preview)
        e.views->selectView(ViewMode::Preview);
    const int playSeconds = 12;
    for (auto _ : state) {
        e.playback->play();
        wait(300);
        RepaintCounter passes(e);
        const std::uint64_t framesBefore = e.preview().framesServed();
        const int cellBefore = e.doc.state.CursorIndex;
        const double cpuBefore = cpuSeconds();
        const Clock::time_point start = Clock::now();
        wait(playSeconds * 1000);
        const double wall = seconds(Clock::now(), start);
        const double cpu = cpuSeconds() - cpuBefore;
        e.playback->pause();

        const Clock::duration frame = e.preview().frameClock().framePeriod();
        const std::uint64_t framesAfter = e.preview().framesServed();
        // In the standard view no frames are served: every pass counts as frame 0, so the
        // window's passes are counted per frame period of time instead.
        const std::uint64_t frames =
            preview ? framesAfter - framesBefore
                    : std::uint64_t(wall / std::chrono::duration<double>(frame).count());
        const auto [cellMost, cellMean] = PerFrame(passes.previewPasses, framesBefore, framesAfter);
        auto [passMost, passMean] = PerFrame(passes.windowPasses, framesBefore, framesAfter);
        if (!preview) {
            passMost = -1; // not measured without frames
            passMean = double(passes.windowPasses.size()) / double(frames);
        }
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        state.counters["frame_hz"] = 1.0 / std::chrono::duration<double>(frame).count();
        state.counters["frames_served_per_s"] = double(framesAfter - framesBefore) / wall;
        state.counters["cells_passed"] = e.doc.state.CursorIndex - cellBefore;
        state.counters["preview_repaints_max_per_frame"] = cellMost;
        state.counters["preview_repaints_per_frame"] = cellMean;
        state.counters["window_passes_max_per_frame"] = passMost;
        state.counters["window_passes_per_frame"] = passMean;
        state.counters["lines"] = e.doc.state.LineCount;
        e.playback->stop();
    }
}
BENCHMARK(BM_PreviewWhilePlaying)
    ->ArgName("preview")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_WipePositionAgainstEngine(benchmark::State& state) {
    QTemporaryDir media;
    const QString tone = test::makeTone(QDir(media.path()), QStringLiteral("tone.wav"), 40);
    Editor e(state.range(1) != 0);
    e.playback->openMediaFile(tone);
    e.views->selectView(ViewMode::Preview);

    const Clock::time_point origin = Clock::now();
    // mpv's own clock: every change of its position, with the instant it was seen (polled every
    // millisecond, which costs CPU: this is why the CPU figure is measured apart).
    std::vector<std::pair<double, double>> engine;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const double p = e.player().enginePosition();
        if (engine.empty() || p != engine.back().second)
            engine.emplace_back(seconds(Clock::now(), origin), p);
    });
    // The position each frame's update read, with the instant of the frame.
    std::vector<std::pair<double, double>> frames;
    QObject::connect(&e.preview().frameClock(), &FrameClock::frame, [&] {
        frames.emplace_back(seconds(Clock::now(), origin),
                            double(e.preview().lastFramePositionMs()) / 1000.0);
    });
    for (auto _ : state) {
        poll.start(1);
        e.playback->play();
        wait(int(state.range(0)) * 1000);
        poll.stop();
        e.playback->pause();
    }

    // The engine's clock as a line through its change points while it ran.
    std::vector<std::pair<double, double>> running;
    for (std::size_t i = 1; i < engine.size(); ++i)
        if (engine[i].second > engine[i - 1].second)
            running.push_back(engine[i]);
    double st = 0, sp = 0, stt = 0, stp = 0;
    const double n = double(running.size());
    for (auto [t, p] : running)
        st += t, sp += p, stt += t * t, stp += t * p;
    const double slope = (n * stp - st * sp) / (n * stt - st * st);
    const double offset = (sp - slope * st) / n;

    // Frames from 0.5 s on: the first ones come while the engine is still starting.
    const double from = running.empty() ? 0.0 : running.front().first + 0.5;
    std::vector<double> errors;
    for (auto [t, p] : frames)
        if (t >= from && (running.empty() || t <= running.back().first))
            errors.push_back((p - (offset + slope * t)) * 1000.0);
    std::vector<double> size = errors;
    for (double& x : size)
        x = std::abs(x);
    std::sort(size.begin(), size.end());
    const auto quantile = [&](double q) { return size[std::size_t(q * double(size.size() - 1))]; };
    const double frameMs =
        std::chrono::duration<double, std::milli>(e.preview().frameClock().framePeriod()).count();
    state.counters["frames"] = double(errors.size());
    state.counters["error_p50_abs_ms"] = quantile(0.5);
    state.counters["error_p99_abs_ms"] = quantile(0.99);
    state.counters["error_max_abs_ms"] = size.back();
    state.counters["within_one_frame"] =
        double(std::count_if(size.begin(), size.end(), [&](double x) { return x <= frameMs; })) /
        double(size.size());
    state.counters["engine_rate"] = slope;
    state.counters["rubies"] = double(e.doc.rubies.size());
    double mean = 0;
    for (double x : errors)
        mean += x;
    state.counters["error_mean_ms"] = mean / double(errors.size());
}
BENCHMARK(BM_WipePositionAgainstEngine)
    ->ArgNames({"seconds", "rubies"})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

#include "guibenchmain.h"
