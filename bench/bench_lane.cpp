// The waveform lane over one line of 100,000 tags (10 ms apart, 1,000 s), with real widgets on
// the offscreen platform: a whole repaint of a 1280 x 240 lane showing the widest view (60 s,
// 6,000 of the line's markers), goal at most 16.7 ms (one display frame), as a waveform, as a
// spectrogram, and as a spectrogram whose view moved since the last paint (its picture made
// anew).

#include "benchfixture.h"
#include "common/editorfixture.h"
#include "editor/waveformlane.h"
#include "lyrics/timetag.h"
#include "waveform/spectrogram.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <random>

using namespace utamark;

namespace {

constexpr int kTags = 100000;

struct Fixture : test::EditorFixture {
    WaveformLane* lane = nullptr;
    Fixture() {
        QString text;
        text.reserve(kTags * 12);
        for (int i = 0; i < kTags; ++i)
            text += MsecToTag(i * 10) + QStringLiteral("あ");
        load(text);
        lane = new WaveformLane(window->edits());
        lane->resize(1280, 240);
        auto w = std::make_shared<Waveform>();
        const int buckets = kTags;
        std::mt19937 random(1);
        std::uniform_real_distribution<float> level(0.0f, 1.0f);
        for (int i = 0; i < buckets; ++i) {
            const float v = level(random);
            w->min.push_back(-v);
            w->max.push_back(v);
        }
        w->spectrogram.resize(std::size_t(buckets) * SpectrogramAxis::kRows);
        for (auto& s : w->spectrogram)
            s = std::uint8_t(random());
        w->durationMs = std::int64_t(buckets) * 10;
        lane->setMediaLengthMs(int(w->durationMs));
        lane->setWaveform(w);
        lane->show();
        views->goToCellAndPlace(kTags / 2);
        lane->followCursor();
        lane->zoomBy(-100, 0);
        QApplication::processEvents();
    }
};

Fixture& fixture() {
    return BenchFixture<Fixture>();
}

void repaint(benchmark::State& state, WaveformLane::Mode mode, bool moveView) {
    Fixture& f = fixture();
    f.lane->setMode(mode);
    f.lane->repaint();
    int step = 0;
    for (auto _ : state) {
        if (moveView)
            f.lane->scrollBy(++step % 2 ? 1 : -1);
        f.lane->repaint();
    }
    state.counters["markers_in_line"] = double(f.lane->markers().size());
    state.counters["view_ms"] = f.lane->widthMs();
}

void BM_LaneRepaintWaveform(benchmark::State& state) {
    repaint(state, WaveformLane::Mode::Waveform, false);
}
BENCHMARK(BM_LaneRepaintWaveform)->Unit(benchmark::kMillisecond);

void BM_LaneRepaintSpectrogram(benchmark::State& state) {
    repaint(state, WaveformLane::Mode::Spectrogram, false);
}
BENCHMARK(BM_LaneRepaintSpectrogram)->Unit(benchmark::kMillisecond);

void BM_LaneRepaintSpectrogramNewView(benchmark::State& state) {
    repaint(state, WaveformLane::Mode::Spectrogram, true);
}
BENCHMARK(BM_LaneRepaintSpectrogramNewView)->Unit(benchmark::kMillisecond);

} // namespace

#include "guibenchmain.h"
