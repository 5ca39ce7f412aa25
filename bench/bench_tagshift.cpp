// One step of the all-tags shift of the tag-adjust dialog on a 32,767-cell document, in the
// standard view and in the text view, repaint included; real widgets on the offscreen platform.

#include "benchfixture.h"
#include "common/editorfixture.h"
#include "editor/tagadjustdialog.h"
#include "editor/tagtools.h"
#include "lyrics/timetag.h"

#include <QApplication>
#include <QRadioButton>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include "generatedlyrics.h"

using namespace utamark;

namespace {

struct Fixture : test::EditorFixture {
    Fixture() {
        load(bench::GeneratedLyrics(32767, 60000));
        tags->toggleAdjustDialog();
        QApplication::processEvents();
    }
    void allTagsScopeAt(int cell) {
        views->goToCellAndPlace(cell);
        views->SyncAdjustDialog();
        tags->adjustDialog().findChild<QRadioButton*>(QStringLiteral("Option3"))->click();
    }
    QScrollBar* shiftSpin() {
        return tags->adjustDialog().findChild<QScrollBar*>(QStringLiteral("VScroll2"));
    }
    // One click on an arrow, then the repaint; the direction turns every 50 steps so that the
    // tags stay within range.
    void step(benchmark::State& state, int& n) {
        const bool up = (n++ / 50) % 2 == 0;
        shiftSpin()->triggerAction(up ? QAbstractSlider::SliderSingleStepSub
                                      : QAbstractSlider::SliderSingleStepAdd);
        QApplication::processEvents();
        state.counters["cells"] = doc.state.LastCell;
    }
};

Fixture& fixture() {
    return BenchFixture<Fixture>();
}



void BM_ShiftAllTagsStandardView(benchmark::State& state) {
    Fixture& f = fixture();
    f.views->selectView(ViewMode::Standard);
    f.allTagsScopeAt(f.doc.state.LastCell / 2);
    int n = 0;
    for (auto _ : state)
        f.step(state, n);
}
BENCHMARK(BM_ShiftAllTagsStandardView)->Unit(benchmark::kMillisecond);

// The same size of document with 5,000 readings: their mora times move too.
void BM_ShiftAllTagsStandardViewWithRubies(benchmark::State& state) {
    Fixture& f = fixture();
    f.views->selectView(ViewMode::Standard);
    f.load(bench::GeneratedRubyLyrics(32767, 5000, 60000));
    f.allTagsScopeAt(f.doc.state.LastCell / 2);
    int n = 0;
    for (auto _ : state)
        f.step(state, n);
    state.counters["rubies"] = double(f.doc.rubies.size());
    f.load(bench::GeneratedLyrics(32767, 60000));
}
BENCHMARK(BM_ShiftAllTagsStandardViewWithRubies)->Unit(benchmark::kMillisecond);

void BM_ShiftAllTagsTextView(benchmark::State& state) {
    Fixture& f = fixture();
    f.views->selectView(ViewMode::Text);
    f.window->textBox()->setSelection({0, 10});
    f.allTagsScopeAt(1);
    int n = 0;
    for (auto _ : state)
        f.step(state, n);
}
BENCHMARK(BM_ShiftAllTagsTextView)->Unit(benchmark::kMillisecond);

} // namespace

#include "guibenchmain.h"
