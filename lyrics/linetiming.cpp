/*
 * Reads play positions straight from the time tags held in the cells' tooltip text. LineSpanOf
 * scans the line that holds a cell, and the line after it, for their first tags. ReplayStartMsec
 * walks back from a cell to the nearest tagged one. Cells are numbered from 1 to state.LastCell.
 */
#include "lyrics/linetiming.h"

#include "lyrics/document.h"
#include "lyrics/timetag.h"

#include <algorithm>

namespace utamark {

namespace {

bool tagged(const LyricsDocument& doc, int i) {
    return IsTimeTag(doc.obj[i].ToolTipText);
}

// The first tag among cells first..last; -1 for none.
int firstTagIn(const LyricsDocument& doc, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (tagged(doc, i))
            return TagToMsec(doc.obj[i].ToolTipText);
    return -1;
}

} // namespace

std::optional<LineSpan> LineSpanOf(const LyricsDocument& doc, int cell) {
    if (cell < 1 || cell > doc.state.LastCell)
        return std::nullopt;
    const CellRange line = doc.lineCellsAt(cell);
    const int last = line.last;
    const int start = firstTagIn(doc, line.first, last);
    if (start < 0)
        return std::nullopt;
    int end = -1;
    // The last line has no next line, so its end can only come from its own line-end cell's tag.
    if (last < doc.state.LastCell) {
        const CellRange next = doc.lineCellsAt(last + 1);
        end = firstTagIn(doc, next.first, next.last);
    }
    if (end < 0 && tagged(doc, last))
        end = TagToMsec(doc.obj[last].ToolTipText);
    if (end <= start)
        return std::nullopt;
    return LineSpan{start, end};
}

int ReplayStartMsec(const LyricsDocument& doc, int cell, int leadMs) {
    // Clamping to LastCell lets a cell number past the end start from the last tag. A tag at 1200
    // ms with leadMs 2000 gives max(0, -800) = 0.
    for (int i = std::min(cell, doc.state.LastCell); i >= 1; --i)
        if (tagged(doc, i))
            return std::max(0, TagToMsec(doc.obj[i].ToolTipText) - leadMs);
    return 0;
}

} // namespace utamark
