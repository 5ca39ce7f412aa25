#pragma once
// Moving one cell's tag by the waveform: the limits a tag may move within, the time a drag
// lands on, the onset a tag snaps to, and the span of time the lane shows for a line.

#include "lyrics/document.h"
#include "waveform/waveform.h"

#include <optional>

namespace utamark {

// Tags move in steps of the tag's own resolution, and snap to an onset this near.
inline constexpr int kTagStepMs = 10;
inline constexpr int kSnapReachMs = 50;

struct TagLimits {
    int lo = 0;
    int hi = 0;
};

// A tag stays between the tags of the nearest tagged stops before and after it (either may be
// equal to it) and within the media (`mediaMs`; 0 when unknown: then up to the largest tag).
// The stops are sung in order: a reading's morae lie between its base's tag and the next cell.
// `mora` (from 1) is the mora of the reading whose base starts at `cell`; 0 the cell's own tag.
TagLimits TagLimitsFor(const LyricsDocument& doc, int cell, int mediaMs, int mora = 0);

// Where a tag dragged to `wantedMs` lands: on the nearest onset within kSnapReachMs when
// snapping and there is one, else on the 10 ms step; never outside the limits.
int RefinedTagMs(int wantedMs, const TagLimits& limits, const Waveform* waveform, bool snap);

// The onset nearest to the tag of the cell (or of its mora, as for TagLimitsFor) inside its
// limits; nothing when it has no tag or no onset lies within the limits.
std::optional<int> SnapTargetFor(const LyricsDocument& doc, int cell, const Waveform& waveform,
                                 int mediaMs, int mora = 0);

// The time the lane shows for a line: its tags with a second each side, at least 4 s. A line
// without tags shows the 4 s after the last tag before it (or from 0).
struct TimeSpan {
    int fromMs = 0;
    int toMs = 0;
};
TimeSpan LaneSpanFor(const LyricsDocument& doc, int cell);

} // namespace utamark
