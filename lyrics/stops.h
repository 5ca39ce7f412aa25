#pragma once
// The places the tag keys stop at, in the order they are sung: every cell, except that a base
// with a reading is sung as its reading, one stop per mora (the first mora is the base's first
// cell and its tag). The base's other cells are sung within the reading and are no stops.
//
// What acts on "the current tag" — the nudge keys, the status bar, the lane's marks, the limits
// of a drag — acts on a stop, so that a mora is never mistaken for the cell under it.

#include "lyrics/document.h"

#include <QString>
#include <optional>

namespace utamark {

// A cell (mora 0), or mora `mora` (from 1) of the reading whose base starts at `cell`.
struct Stop {
    int cell = 0;
    int mora = 0;
    friend bool operator==(const Stop&, const Stop&) = default;
};

// The stop the keys stand on: the current cell, at its current mora on a base with a reading.
Stop CurrentStop(const LyricsDocument& doc);

// A stop's tag ("" for none; a mora past the reading's end has none) and its time, -1 without
// a tag.
QString StopTag(const LyricsDocument& doc, Stop stop);
int StopMsec(const LyricsDocument& doc, Stop stop);

// The nearest tagged stop before or after `stop` in the order they are sung.
std::optional<Stop> PreviousTaggedStop(const LyricsDocument& doc, Stop stop);
std::optional<Stop> NextTaggedStop(const LyricsDocument& doc, Stop stop);

} // namespace utamark
