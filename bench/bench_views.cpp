// Switching between the cell view and the text view on a 32,767-cell document, and what a key
// or a click in the cell view costs, measured with real widgets on the offscreen platform.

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
#include <benchmark/benchmark.h>

#include "generatedlyrics.h"

using namespace utamark;

namespace {

struct Fixture : test::EditorFixture {
    Fixture() {
        load(bench::GeneratedLyrics(32767));
        QApplication::processEvents();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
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

} // namespace

#include "guibenchmain.h"
