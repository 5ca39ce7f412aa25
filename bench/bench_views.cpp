// Switching between the cell view and the text view on a 32,767-cell document, and what a key
// or a click in the cell view costs, measured with real widgets on the offscreen platform.

#include "benchfixture.h"
#include "common/editorfixture.h"
#include "editor/cellcanvas.h"
#include "ui/fonts.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/textview.h"
#include "files/filecommands.h"
#include "lyrics/timetag.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <benchmark/benchmark.h>

#include "generatedlyrics.h"
#include "largefile.h"

using namespace utamark;

namespace {

struct Fixture : test::EditorFixture {
    Fixture() {
        load(bench::GeneratedLyrics(32767));
        QApplication::processEvents();
    }
};

Fixture& fixture() {
    return BenchFixture<Fixture>();
}

void BM_StandardToText(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.views->selectView(ViewMode::Text);
        QApplication::processEvents(); // includes the repaint
        state.PauseTiming();
        f.views->selectView(ViewMode::Standard);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cells"] = f.doc.state.LastCell;
}
BENCHMARK(BM_StandardToText)->Unit(benchmark::kMillisecond);

void BM_TextToStandard(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.views->selectView(ViewMode::Text);
        QApplication::processEvents();
        state.ResumeTiming();
        f.views->selectView(ViewMode::Standard);
        QApplication::processEvents();
    }
    state.counters["cells"] = f.doc.state.LastCell;
}
BENCHMARK(BM_TextToStandard)->Unit(benchmark::kMillisecond);

// A click on a cell in another line: the rows move and the cursor frame follows.
void BM_ClickOnACell(benchmark::State& state) {
    Fixture& f = fixture();
    CellCanvas* canvas = f.window->canvas();
    int cell = 20000;
    for (auto _ : state) {
        cell = cell == 20000 ? 20040 : 20000;
        f.views->goToCellAndPlace(cell);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->cellRect(cell).center());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ClickOnACell)->Unit(benchmark::kMicrosecond);

// → and ← on a row of 4,000 readings (4,000 × 島 read しま): the cursor, the mora mark and the
// repaint of the reading band. The row's readings are laid out when they change, not per paint.
void BM_KeyOnARowOfReadings(benchmark::State& state) {
    static test::EditorFixture& f = BenchFixture<test::EditorFixture>();
    static const bool loaded = [] {
        f.load(QString(4000, u'島') + QStringLiteral("\n\n@Ruby1=島,しま\n"));
        f.views->goToCellAndPlace(2000);
        f.window->canvas()->setFocus();
        QApplication::processEvents();
        return f.doc.rubies.size() == 4000;
    }();
    if (!loaded) {
        state.SkipWithError("the readings were not read");
        return;
    }
    QWindow* window = f.window->windowHandle();
    bool right = true;
    for (auto _ : state) {
        QTest::keyClick(window, right ? Qt::Key_Right : Qt::Key_Left);
        QApplication::processEvents(); // includes the repaint
        right = !right;
    }
    state.counters["rubies"] = double(f.doc.rubies.size());
}
BENCHMARK(BM_KeyOnARowOfReadings)->Unit(benchmark::kMillisecond);

// "歌詞を上書き保存" of the whole document from the cells: text, code page 932, a temporary file
// renamed over the old one.
void BM_SaveOver(benchmark::State& state) {
    Fixture& f = fixture();
    f.doc.state.LyricsPath = f.dir.filePath(QStringLiteral("big.kra"));
    for (auto _ : state) {
        if (f.files->saveOver() != SaveResult::Saved)
            state.SkipWithError("save failed");
    }
    state.counters["cells"] = f.doc.state.LastCell;
}
BENCHMARK(BM_SaveOver)->Unit(benchmark::kMillisecond);

// Opening a file near the size limit in a fresh editor ("歌詞を開く": read, cells, layout, the
// text box filled), then switching to the text view and back: seconds and the process's peak
// resident memory in MiB, which is what the user's machine must hold.
void BM_OpenLargeFile(benchmark::State& state) {
    const auto content = bench::LargeContent(state.range(1));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.kra"));
    if (!bench::writeLargeLyrics(path, state.range(0) << 20, content)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    double openPeak = 0, textSeconds = 0, standardSeconds = 0, peak = 0;
    int cells = 0;
    for (auto _ : state) {
        test::EditorFixture f;
        QApplication::processEvents();
        bench::resetPeakMemory();
        if (!f.files->openLyricsFile(path))
            state.SkipWithError("cannot open the file");
        QApplication::processEvents();
        openPeak = bench::peakMemoryMiB();
        cells = f.doc.state.LastCell;
        state.PauseTiming();
        const auto t0 = std::chrono::steady_clock::now();
        f.views->selectView(ViewMode::Text);
        QApplication::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        f.views->selectView(ViewMode::Standard);
        QApplication::processEvents();
        const auto t2 = std::chrono::steady_clock::now();
        textSeconds = std::chrono::duration<double>(t1 - t0).count();
        standardSeconds = std::chrono::duration<double>(t2 - t1).count();
        peak = bench::peakMemoryMiB();
        state.ResumeTiming();
    }
    state.SetLabel(bench::contentName(content));
    state.counters["cells"] = cells;
    state.counters["open_peak_MiB"] = openPeak;
    state.counters["to_text_s"] = textSeconds;
    state.counters["back_s"] = standardSeconds;
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_OpenLargeFile)
    ->ArgsProduct({{kMaxTextFileSize >> 20}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

#include "guibenchmain.h"
