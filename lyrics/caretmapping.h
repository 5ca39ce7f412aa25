#pragma once
// Between the text view's caret and the cells: where the caret goes for the current cell when
// the text view is entered, and which cell becomes current when it is left. Both map by
// searching, not by stored positions, so they survive any edit of the text. The text is as the
// edit box holds it, lines ended by "\n"; positions count its characters.

#include "lyrics/document.h"

#include <QStringView>
#include <optional>

namespace utamark {

struct TextSelection {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

// The selection for cell `cell` of line `line`: its tag when it has one, else its text, found
// from the start of that line on (ignoring case and full/half width). When the cell is not found
// the caret stands at the start of the line. Nothing when `line` is past the last line.
std::optional<TextSelection> CellToCaret(const LyricsDocument& doc, QStringView text, int line,
                                         int cell);

// The cell that matches the selection, or 0 when none does (the current cell then stays).
int CaretToCell(const LyricsDocument& doc, QStringView text, TextSelection selection);

// The tag to select after a click that left the caret at `position`: a click from just after a
// tag's "[" to just before its "]" selects the tag.
std::optional<TextSelection> TagAtClick(QStringView text, qsizetype position);

} // namespace utamark
