// One step of the all-tags shift of the tag-adjust dialog on a 32,767-cell document, in the
// standard view and in the text view, repaint included; real widgets on the offscreen platform.

#include "common/editorfixture.h"
#include "editor/tagadjustdialog.h"
#include "editor/tagtools.h"
#include "lyrics/timetag.h"

#include <QApplication>
#include <QRadioButton>
#include <QScrollBar>
#include <benchmark/benchmark.h>

using namespace utamark;

namespace {

QString lyrics(int cells) {
    const QString kana = QStringLiteral("あいうえおかきくけこさしすせそ夢空心");
    QString text;
    int made = 0, ms = 60000, line = 0;
    while (made < cells) {
        const int length = 8 + (line++ * 7) % 13;
        for (int k = 0; k < length && made < cells - 1; ++k, ++made)
            text += MsecToTag(ClampTagMsec(ms += 170)) + kana[made % kana.size()];
        text += MsecToTag(ClampTagMsec(ms += 400));
        if (++made < cells)
            text += u'\n';
    }
    return text;
}

struct Fixture : test::EditorFixture {
    Fixture() {
        load(lyrics(32767));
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
    static Fixture f;
    return f;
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
