#pragma once
// Proposals placed on the cells of a document. The lines are copied out first (on the thread
// that owns the document), so that the analysis itself can run on another thread.

#include "lyrics/document.h"
#include "readings/readingproposer.h"

#include <QString>
#include <climits>
#include <vector>

namespace utamark {

// A line's text as its cells spell it, and the cell of every UTF-16 unit.
struct LineText {
    int line = 0; // from 1
    QString text;
    std::vector<int> cellAt;
};

// Lines firstLine..lastLine (from 1) of the document, line ends left out.
std::vector<LineText> DocumentLines(const LyricsDocument& doc, int firstLine = 1,
                                    int lastLine = INT_MAX);

// A proposal on the cells: cells firstCell..lastCell of the line are the base.
struct CellReading {
    int line = 0;
    int firstCell = 0;
    int lastCell = 0;
    QString base;
    QString reading; // "" when the analyser has none

    friend bool operator==(const CellReading&, const CellReading&) = default;
};

// The proposals for the lines, in order. A run that does not begin and end at cell boundaries
// (never one of kanji) is left out.
std::vector<CellReading> ProposeReadings(const std::vector<LineText>& lines,
                                         ReadingProposer& proposer);

} // namespace utamark
