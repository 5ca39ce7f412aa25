/*
 * Finds a stop's tag and walks to the nearest tagged stop in sung order, treating a base with a
 * reading as one unit: its first cell's tag is mora 0, then morae 1 onward, and its other cells
 * are skipped. Every walk asks RubyAt for each cell and stays within cells 1 to LastCell.
 */
#include "lyrics/stops.h"

#include "lyrics/timetag.h"

namespace utamark {

namespace {

bool cellTagged(const LyricsDocument& doc, int cell) {
    return IsTimeTag(doc.obj[std::size_t(cell)].ToolTipText);
}

bool moraTagged(const Ruby& ruby, int k) {
    return IsTimeTag(ruby.morae[std::size_t(k)].tag);
}

// The last tagged stop of a base's reading, from mora `from` back to its first.
std::optional<Stop> lastTaggedOfReading(const LyricsDocument& doc, const Ruby& ruby, int from) {
    // The loop stops at mora 1 because mora 0's tag is the base cell's own, checked next. A stop
    // at mora 0 passes `from` = -1, so neither is returned and the search leaves the reading.
    for (int k = std::min(from, int(ruby.morae.size()) - 1); k >= 1; --k)
        if (moraTagged(ruby, k))
            return Stop{ruby.firstCell, k};
    if (from >= 0 && cellTagged(doc, ruby.firstCell))
        return Stop{ruby.firstCell, 0};
    return std::nullopt;
}

} // namespace

Stop CurrentStop(const LyricsDocument& doc) {
    const EditState& s = doc.state;
    Stop stop{s.CursorIndex, 0};
    // A cursor mora counts only on a base's first cell and below its mora count; anywhere else the
    // stop is the cell itself.
    if (s.CursorMora > 0)
        if (const Ruby* r = doc.RubyAt(s.CursorIndex);
            r && r->firstCell == s.CursorIndex && s.CursorMora < int(r->morae.size()))
            stop.mora = s.CursorMora;
    return stop;
}

QString StopTag(const LyricsDocument& doc, Stop stop) {
    if (stop.cell < 1 || stop.cell > doc.state.LastCell)
        return QString();
    // Mora 0 reads the cell's tag, which on a base is also its first mora's tag.
    if (stop.mora <= 0)
        return doc.obj[std::size_t(stop.cell)].ToolTipText;
    const Ruby* r = doc.RubyAt(stop.cell);
    if (!r || r->firstCell != stop.cell || stop.mora >= int(r->morae.size()))
        return QString();
    return r->morae[std::size_t(stop.mora)].tag;
}

int StopMsec(const LyricsDocument& doc, Stop stop) {
    const QString tag = StopTag(doc, stop);
    return IsTimeTag(tag) ? TagToMsec(tag) : -1;
}

std::optional<Stop> PreviousTaggedStop(const LyricsDocument& doc, Stop stop) {
    if (stop.cell < 1 || stop.cell > doc.state.LastCell)
        return std::nullopt;
    int j = stop.cell - 1;
    if (const Ruby* r = doc.RubyAt(stop.cell)) {
        // Within a reading: its earlier morae, then its base's tag. A base's other cell comes
        // after the whole reading.
        const int from = r->firstCell == stop.cell ? stop.mora - 1 : int(r->morae.size()) - 1;
        if (const auto found = lastTaggedOfReading(doc, *r, from))
            return found;
        j = r->firstCell - 1;
    }
    while (j >= 1) {
        if (const Ruby* r = doc.RubyAt(j)) {
            if (const auto found = lastTaggedOfReading(doc, *r, int(r->morae.size()) - 1))
                return found;
            // A base met from behind may be met at any of its cells; jumping before its first cell
            // skips the rest of the base.
            j = r->firstCell - 1;
            continue;
        }
        if (cellTagged(doc, j))
            return Stop{j, 0};
        --j;
    }
    return std::nullopt;
}

std::optional<Stop> NextTaggedStop(const LyricsDocument& doc, Stop stop) {
    if (stop.cell < 1 || stop.cell > doc.state.LastCell)
        return std::nullopt;
    int j = stop.cell + 1;
    if (const Ruby* r = doc.RubyAt(stop.cell)) {
        // The reading lies ahead only from the base's first cell; max with 1 makes a mora 0 stop
        // look from mora 1.
        if (r->firstCell == stop.cell)
            for (int k = std::max(stop.mora + 1, 1); k < int(r->morae.size()); ++k)
                if (moraTagged(*r, k))
                    return Stop{r->firstCell, k};
        j = r->lastCell + 1;
    }
    while (j <= doc.state.LastCell) {
        if (const Ruby* r = doc.RubyAt(j)) {
            // A base is reached at its first cell.
            if (cellTagged(doc, r->firstCell))
                return Stop{r->firstCell, 0};
            for (int k = 1; k < int(r->morae.size()); ++k)
                if (moraTagged(*r, k))
                    return Stop{r->firstCell, k};
            j = r->lastCell + 1;
            continue;
        }
        if (cellTagged(doc, j))
            return Stop{j, 0};
        ++j;
    }
    return std::nullopt;
}

} // namespace utamark
