/*
 * Collects the time marks of one line for the waveform lane: one for each cell in the line whose
 * ToolTipText is a time tag, then one for each timed mora of every reading whose base starts in
 * the line, all sorted by time.
 */
#include "editor/lanemarkers.h"

#include "lyrics/document.h"
#include "lyrics/rubylines.h"
#include "lyrics/timetag.h"

#include <algorithm>

namespace utamark {

namespace {

bool hasTag(const LyricsDocument& doc, int i) {
    return IsTimeTag(doc.obj[i].ToolTipText);
}

} // namespace

std::vector<LaneMarker> LaneMarkersOf(const LyricsDocument& doc, const CellRange& line) {
    std::vector<LaneMarker> markers;
    for (int i = line.first; i <= line.last; ++i)
        if (hasTag(doc, i))
            markers.push_back({TagToMsec(doc.obj[i].ToolTipText), i});
    // The timed morae of the line's readings, each a mark of its own.
    for (const Ruby& ruby : doc.rubies) {
        if (ruby.firstCell < line.first || ruby.firstCell > line.last)
            continue;
        // k starts at 1, because mora 0 stands for the cell's own mark, which is added above.
        for (int k = 1; k < int(ruby.morae.size()); ++k)
            if (const int ms = MoraMsec(doc, ruby, k); ms >= 0)
                markers.push_back({ms, ruby.firstCell, k});
    }
    // The sort is stable, so marks at equal times keep their order: cells before morae, then the
    // readings in document order.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const LaneMarker& a, const LaneMarker& b) { return a.ms < b.ms; });
    return markers;
}

} // namespace utamark
