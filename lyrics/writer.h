#pragma once
// The cells as tagged lyrics text: each line is the tag and caption of every character cell,
// then the tag of its line-end cell; lines are joined by CR LF.

#include "lyrics/document.h"

#include <QString>

namespace utamark {

QString CellsToText(const LyricsDocument& doc);

// The text a save of the cells writes: every line, the last one too, ends with the line break
// of its line-end cell.
QString CellsToFileText(const LyricsDocument& doc);

} // namespace utamark
