#pragma once
// The cell model of a lyrics document: one cell per character (or run of half-width
// characters) and one line-end cell per line, plus the edit state that goes with them.

#include "lyrics/ruby.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace utamark {

// Caption of a line-end cell. It only shows the line end: a "↓" typed in the lyrics is a cell
// like any other, told apart by Cell::LineEnd.
inline const QString kLineEndCaption = QStringLiteral("↓");

enum class TextEncoding { Cp932, Utf8, Utf8Bom };

// Cells first..last of a range of the document.
struct CellRange {
    int first = 0;
    int last = -1;
    bool empty() const { return last < first; }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// What a cell's background tells: no tag, a tag as read, a tag set or moved since, or a tag the
// check found out of order. The cell view gives each its colour from the settings, so a change of
// the colours never has to guess which cells wore which.
enum class CellMark : std::uint8_t { NoTag, Tag, NewTag, ErrorTag };

struct Cell {
    QString Caption;     // the token, or "↓" in a line-end cell
    QString ToolTipText; // its time tag, or "" for none
    CellMark Mark = CellMark::NoTag;
    bool Visible = false;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool LineEnd = false; // the cell ends its line (its caption is kLineEndCaption)
};

struct EditState {
    QString MediaTitle;
    QString LyricsPath;
    int CursorIndex = 0; // 1..LastCell, 0 when there are no cells
    int LastCell = 0;
    int LineCount = 1;
    int CurrentLine = 1;
    bool Modified = false;
    // The mora of the current cell's reading that the tag keys stand on (0: the first, which is
    // the cell's own tag). Always 0 on a cell without a ruby.
    int CursorMora = 0;
};

// Measures cells: the caption's extent in the cell font plus the cell border. The view hands
// in one built on font metrics; the core and the command-line tool use fixed metrics.
class CellMetrics {
public:
    virtual ~CellMetrics() = default;
    virtual int cellWidth(const QString& caption) const = 0;
    virtual int cellHeight() const = 0;
    // The height of the band above a row in which readings are shown.
    virtual int rubyHeight() const { return std::max(1, cellHeight() / 2); }
};

// Deterministic metrics without a font: a double-width character is 2 units wide, anything
// else 1 unit, plus a border on each side.
class FixedCellMetrics final : public CellMetrics {
public:
    explicit FixedCellMetrics(int unit = 11, int height = 24, int border = 2)
        : unit_(unit), height_(height), border_(border) {}
    int cellWidth(const QString& caption) const override;
    int cellHeight() const override { return height_; }

private:
    int unit_;
    int height_;
    int border_;
};

// What the cells take from the settings when they are laid out and read. The document keeps its
// own copy: a change of the settings reaches the cells only through setLayout, which lays them
// out again.
struct CellLayout {
    int LeftMargin = 0;
    int LineSpacing = 0;
    QString WideSymbols; // symbols the reader widens again

    friend bool operator==(const CellLayout&, const CellLayout&) = default;
};

class LyricsDocument {
public:
    // The metrics must outlive the document.
    explicit LyricsDocument(const CellMetrics& metrics, CellLayout layout = {});

    // obj[0] is the template cell; cells 1..state.LastCell are the document.
    std::vector<Cell> obj;
    EditState state;
    TextEncoding encoding = TextEncoding::Cp932;

    // The ruby layer, in cell order; no two rubies share a cell and none holds a line end.
    std::vector<Ruby> rubies;
    // The file's "@" lines other than the rubies (and "@Ruby" lines that could not be read), in
    // file order, as they were. They are no lyrics: no cell, no line.
    QStringList metadata;
    // The ruby lines are written before metadata[rubyLinesAt] (after all of it at its size).
    int rubyLinesAt = 0;
    // The "@Ruby" lines the last read could not take; they are kept in `metadata`.
    QStringList rubyProblems;

    // The index into `rubies` of the ruby whose base holds `cell`, or -1.
    int RubyIndexAt(int cell) const;
    const Ruby* RubyAt(int cell) const {
        const int r = RubyIndexAt(cell);
        return r < 0 ? nullptr : &rubies[std::size_t(r)];
    }

    const CellLayout& layout() const { return layout_; }
    // Lays the cells out again with new values: positions and sizes follow; the current cell and
    // line stay.
    void setLayout(const CellLayout& layout);
    const CellMetrics& metrics() const { return *metrics_; }
    void setMetrics(const CellMetrics& metrics) { metrics_ = &metrics; }
    // Measures and places every cell again, after the metrics changed (a new cell font).
    void relayout() { setLayout(layout_); }

    // Distance between the tops of two rows.
    int RowPitch() const { return metrics_->cellHeight() + layout_.LineSpacing + rubyRoom_; }
    // The room above every row for readings: a document with readings has it on every row
    // (so that rows keep one pitch), one without has none and is laid out as it always was.
    int RubyRoom() const { return rubyRoom_; }
    // Makes room for readings or takes it away, laying the cells out again when that changes.
    void setRubyRoom(bool room);

    void ClearCells();
    // Appends cell `index` (already counted by the caller, == LastCell + 1 of the list) at x in
    // `row`, and advances x past it: neighbouring cells overlap by 2 pixels.
    void AddCell(const QString& text, int& x, int row, int index, int lineSpacing,
                 const QString& tag, bool lineEnd = false);
    void reserveCells(std::size_t n) { obj.reserve(n + 1); }

    // Makes `target` (clamped to 1..LastCell) current and keeps CurrentLine in step. Returns the
    // rows crossed: positive when moving on, negative when moving back; the view scrolls by it.
    int GoToCell(int target);

    // A line starts at cell 1 and after every line-end cell; the document keeps where, so that
    // these answer from the cells' order alone, never from where they are drawn.
    bool IsLineStart(int i) const;
    bool IsLineEnd(int i) const;
    int lineCount() const { return int(lineStarts_.size()); }
    // The line (from 1) that holds cell i; 0 for no cell.
    int lineOf(int i) const;
    // The cells of the line that holds `cell` (clamped to the cells), from its first cell to its
    // line-end cell; the last cell of the document ends its line too. Empty without cells.
    CellRange lineCellsAt(int cell) const;
    // The cells of line `line` (from 1); empty when there is no such line.
    CellRange lineCells(int line) const;
    // Whether cell i is a line-end cell (shown as "↓"), never a "↓" that was typed.
    bool isLineEndCaption(int i) const { return obj[i].LineEnd; }

private:
    // Sizes the cell from its caption and puts it at x in `row`, advancing x past it.
    void place(Cell& cell, int& x, int row, int lineSpacing) const;

    const CellMetrics* metrics_;
    CellLayout layout_;
    // The first cell of every line, ascending; kept by AddCell and ClearCells, the only ways the
    // cells come and go.
    std::vector<int> lineStarts_;
    int rubyRoom_ = 0;
};

} // namespace utamark
