#pragma once
// Proposals that become rubies: those whose base has none yet, added as one step.

#include "readings/documentproposals.h"

#include <vector>

namespace utamark {

class DocumentEditor;

// The proposals whose base is still spelt by its cells and shares no cell with a ruby: a base
// that already has a reading is neither listed nor changed.
std::vector<CellReading> WithoutRubies(const LyricsDocument& doc,
                                       std::vector<CellReading> proposals);

// Adds a ruby over each base with its reading (morae by the kana rules, "|" splitting where
// given), all as one undo step; proposals without a reading are skipped. The bases must have
// no ruby (WithoutRubies). Returns how many were added.
int ApplyReadings(DocumentEditor& edits, const std::vector<CellReading>& chosen);

} // namespace utamark
