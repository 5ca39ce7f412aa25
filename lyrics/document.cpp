/*
 * Lays out and indexes the cells of a lyrics document. AddCell and setLayout both go through
 * place, which sizes a cell from the metrics and sets its position from a running x and a row
 * number, so building cells one by one and laying them all out again give the same geometry.
 * lineStarts_ is filled only by AddCell and emptied by ClearCells. lineOf, lineCells and GoToCell
 * answer by binary search on it. The template cell obj[0] carries the cell height that new cells
 * copy.
 */
#include "lyrics/document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace utamark {

namespace {

// Half-width forms and ASCII take one column; everything else two.
bool isNarrow(char16_t c) {
    return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
}

// Geometry is summed in 64 bits and held within int: a token of 200 million characters or
// 70,000 rows at a large spacing must give far-off cells, not an overflow.
int clampToInt(std::int64_t v) {
    // The bounds are half of int's range, so two clamped values, such as a coordinate and a width,
    // still add within int.
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min() / 2,
                                        std::numeric_limits<int>::max() / 2));
}

} // namespace

int FixedCellMetrics::cellWidth(const QString& caption) const {
    std::int64_t units = 0;
    for (QChar c : caption) {
        // A surrogate pair counts once, as two units, through its high half. Example: with unit 11
        // and border 2, "ab" and "あ" are both 2 * 11 + 2 * 2 = 26 pixels wide.
        if (c.isLowSurrogate())
            continue;
        units += isNarrow(c.unicode()) ? 1 : 2;
    }
    return clampToInt(units * unit_ + 2 * std::int64_t(border_));
}

LyricsDocument::LyricsDocument(const CellMetrics& metrics, CellLayout layout)
    : metrics_(&metrics), layout_(std::move(layout)) {
    obj.resize(1);
    obj[0].Height = metrics_->cellHeight();
}

void LyricsDocument::setLayout(const CellLayout& layout) {
    // `layout` may be layout_ itself (relayout): copy before assigning, never move from it.
    const CellLayout copy = layout;
    layout_ = copy;
    // Room that is on stays on but is measured again; room that is off stays 0.
    if (rubyRoom_ > 0)
        rubyRoom_ = metrics_->rubyHeight(); // the metrics may have changed
    obj[0].Height = metrics_->cellHeight();
    int x = 2;
    int row = 0;
    for (int i = 1; i <= state.LastCell; ++i) {
        // Each line restarts at x 2 one row down; cell 1 needs no check, since it already starts
        // there.
        if (i > 1 && IsLineStart(i)) {
            x = 2;
            ++row;
        }
        place(obj[i], x, row, layout_.LineSpacing);
    }
}

void LyricsDocument::place(Cell& cell, int& x, int row, int lineSpacing) const {
    cell.Width = metrics_->cellWidth(cell.Caption);
    cell.Height = metrics_->cellHeight();
    // Far-off cells (a huge token, huge spacing) stay far off instead of overflowing.
    cell.Left = clampToInt(std::int64_t(x) + layout_.LeftMargin - 2);
    // The ruby band sits above each row: with height 24, spacing 6 and room 12, row 0 is at 12 and
    // row 1 at 54, one RowPitch apart.
    cell.Top = clampToInt((std::int64_t(cell.Height) + lineSpacing + rubyRoom_) * row + rubyRoom_);
    x = clampToInt(std::int64_t(x) + cell.Width - 2);
    cell.Visible = true;
}

void LyricsDocument::setRubyRoom(bool room) {
    const int height = room ? metrics_->rubyHeight() : 0;
    if (height == rubyRoom_)
        return;
    rubyRoom_ = height;
    if (state.LastCell > 0)
        relayout();
}

int LyricsDocument::RubyIndexAt(int cell) const {
    // rubies must be sorted by firstCell. The search finds the last ruby starting at or before the
    // cell, which holds the cell only if its base reaches that far.
    const auto it = std::upper_bound(rubies.begin(), rubies.end(), cell,
                                     [](int c, const Ruby& r) { return c < r.firstCell; });
    if (it == rubies.begin() || !std::prev(it)->covers(cell))
        return -1;
    return int(std::prev(it) - rubies.begin());
}

void LyricsDocument::ClearCells() {
    obj.resize(1);
    lineStarts_.clear();
    rubies.clear();
    state.CursorMora = 0;
    state.LastCell = 0;
    state.CursorIndex = 0;
}

void LyricsDocument::AddCell(const QString& text, int& x, int row, int index, int lineSpacing,
                             const QString& tag, bool lineEnd) {
    // Cells are numbered without gaps; the caller counts them.
    Q_ASSERT(index == static_cast<int>(obj.size()));
    // Copying the template brings the current cell height with it.
    Cell cell = obj[0];
    cell.Caption = text;
    cell.ToolTipText = tag;
    cell.LineEnd = lineEnd;
    cell.Mark = tag.isEmpty() ? CellMark::NoTag : CellMark::Tag;
    place(cell, x, row, lineSpacing);
    // obj.back() is still the previous cell here, so a new line starts right after a line-end
    // cell.
    if (index == 1 || obj.back().LineEnd)
        lineStarts_.push_back(index);
    obj.push_back(std::move(cell));
}

bool LyricsDocument::IsLineStart(int i) const {
    return i >= 1 && i <= state.LastCell && (i == 1 || obj[std::size_t(i) - 1].LineEnd);
}

int LyricsDocument::lineOf(int i) const {
    if (i < 1 || i > state.LastCell)
        return 0;
    return int(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), i) - lineStarts_.begin());
}

CellRange LyricsDocument::lineCells(int line) const {
    // lineStarts_ can run ahead of LastCell while cells are being added, so a start beyond
    // LastCell gives nothing and the last cell is cut at LastCell.
    if (line < 1 || line > lineCount() || lineStarts_[std::size_t(line) - 1] > state.LastCell)
        return {};
    const int last = line < lineCount() ? lineStarts_[std::size_t(line)] - 1 : state.LastCell;
    return {lineStarts_[std::size_t(line) - 1], std::min(last, state.LastCell)};
}

CellRange LyricsDocument::lineCellsAt(int cell) const {
    if (state.LastCell < 1)
        return {};
    return lineCells(lineOf(std::clamp(cell, 1, state.LastCell)));
}

bool LyricsDocument::IsLineEnd(int i) const {
    return i >= 1 && i <= state.LastCell && obj[std::size_t(i)].LineEnd;
}

int LyricsDocument::GoToCell(int target) {
    if (state.LastCell < 1)
        return 0;
    if (state.CursorIndex < 1)
        state.CursorIndex = 1;
    const int c = std::clamp(target, 1, state.LastCell);
    const int d = std::min(state.CursorIndex, state.LastCell);
    const int rows = lineOf(c) - lineOf(d);
    state.CurrentLine = lineOf(c);
    if (c != state.CursorIndex)
        state.CursorMora = 0; // a reading is entered at its first mora
    state.CursorIndex = c;
    return rows;
}

} // namespace utamark
