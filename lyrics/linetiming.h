#pragma once
// Where to play from when the user wants to hear a passage again: a little before the tag they
// are working on, or the whole line they are on, over and over. Read from the cells only.

#include <optional>

namespace utamark {

class LyricsDocument;

// From the first tag of a line to where the line ends: the next line's first tag, or, when that
// line has none (or there is no next line), the line-end cell's own tag. Milliseconds.
struct LineSpan {
    int startMs = 0;
    int endMs = 0;
};

// The span of the line that holds `cell`; none when the line has no tag, no end can be found, or
// the end is not after the start (tags out of order).
std::optional<LineSpan> LineSpanOf(const LyricsDocument& doc, int cell);

// Where a replay of `cell` starts: `leadMs` before its tag, or before the last tag ahead of it
// when it has none; 0 when nothing before it is tagged. Never below 0.
int ReplayStartMsec(const LyricsDocument& doc, int cell, int leadMs);

} // namespace utamark
