#pragma once
// The marks the waveform lane draws over the sound of a line: one per tagged cell, one per timed
// mora of a reading over the line.

#include "lyrics/document.h"

#include <vector>

namespace utamark {

// A time mark drawn over the sound: the cell it stands for is `id`; `mora` is 0 for the
// cell's own tag, k for mora k of the reading whose base starts at that cell.
struct LaneMarker {
    int ms = 0;
    int id = 0;
    int mora = 0;
};

// The marks of the line's cells, by time.
std::vector<LaneMarker> LaneMarkersOf(const LyricsDocument& doc, const CellRange& line);

} // namespace utamark
