#pragma once
// The song as it is sung: lines, the pieces of each line, the morae of each reading, every one
// with the time it is sung from and to. Everything that plays or writes the timing — the
// exports, the JSON, the preview, the video — reads this one model, so that a song has one
// timing wherever it is shown.
//
// The rule, in the order the stops of a line are sung (a piece from each tagged cell, each mora
// of a reading, the untagged text after a reading):
//   - a stop with a tag is sung from its tag (timed);
//   - a stop without one, after a timed stop of its line, shares the time up to the next timed
//     stop (or the line's end) evenly with the untimed stops beside it (derived);
//   - stops in front of the line's first timed stop have no time (-1): they count as sung with
//     that first tag;
//   - every stop lasts until the next one starts, the last one until the line ends.
// A line ends at its line-end tag; without one, at the next timed line's first tag, but held at
// most kLastLineHoldMs after its latest tag (after an instrumental the line does not stay up
// for the whole gap). Tags out of order never make anything run backwards.

#include "lyrics/document.h"

#include <QString>
#include <vector>

namespace utamark {

// How long a line stays when nothing ends it sooner.
inline constexpr int kLastLineHoldMs = 3000;

// A mora of a reading.
struct SungMora {
    QString text;
    int begin = -1; // ms; -1 in front of the line's first tag
    int end = -1;
    bool timed = false; // its own tag (the base's tag for the first mora), else derived
    friend bool operator==(const SungMora&, const SungMora&) = default;
};

// A run of a line's text: from a tagged cell up to the next stop, a ruby's base with its
// reading, or untagged text standing after a reading. A piece with a reading is sung with its
// morae: its begin is its first mora's, its end its last mora's.
struct SungPiece {
    QString text;
    int begin = -1; // ms; -1 in front of the line's first tag
    int end = 0;
    bool timed = false;
    std::vector<SungMora> reading;
    int firstCell = 0; // the cells the text is made of
    int lastCell = 0;
    friend bool operator==(const SungPiece&, const SungPiece&) = default;
};

struct SungLine {
    std::vector<SungPiece> pieces;
    int begin = 0;   // the first timed stop
    int end = 0;     // the line is sung through by then
    int endTag = -1; // the line-end cell's own tag, -1 without one
    int number = 0;  // the document's line, counted from 1
    int firstCell = 0;
    int endCell = 0; // the line-end cell (or the document's last cell)
    QString text() const;
    friend bool operator==(const SungLine&, const SungLine&) = default;
};

// The lines that carry a tag on a character or a mora, in document order; a line without one
// has no time to be sung at and is left out.
std::vector<SungLine> SungLinesOf(const LyricsDocument& doc);

} // namespace utamark
