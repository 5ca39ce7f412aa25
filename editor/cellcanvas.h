#pragma once
// The standard view: the viewport Picture2 and, inside it, the canvas Picture1 on which the
// cells are drawn as records, one row per line, with the cursor frame around the current cell.
// The canvas never moves sideways; it moves up and down so that the current line stays centred.

#include "lyrics/document.h"

#include <QFont>
#include <QFrame>
#include <QWidget>
#include <utility>
#include <vector>

class QFontMetrics;
class QPainter;

namespace utamark {

class FontCellMetrics;
struct Settings;

// The cursor frame: a rectangle with a border 3 pixels wide, lying on the current cell.
class CursorFrame final : public QWidget {
    Q_OBJECT
public:
    explicit CursorFrame(QWidget* parent);
    void setColor(const QColor& color);
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// How the cells look in the karaoke preview: no background and no border, each character in a
// colour of its own, some cells not shown (and not clickable).
class CellLook {
public:
    virtual ~CellLook() = default;
    virtual bool hidden(int index) const = 0;
    virtual QColor textColor(int index) const = 0;
    // Draws over the cells of `area` once they are painted (the preview's readings).
    virtual void paintOver(QPainter& p, const QRect& area) const {
        (void)p;
        (void)area;
    }
};

// The colours the standard view gives the cells (Windows BGR values, as in the settings): the
// characters, and a background for each mark a cell can carry.
struct CellColors {
    std::int32_t Char = 0;
    std::int32_t NoTag = 0;
    std::int32_t Tag = 0;
    std::int32_t NewTag = 0;
    std::int32_t ErrorTag = 0;
};
CellColors CellColorsFrom(const Settings& settings);

class CellCanvas final : public QWidget {
    Q_OBJECT
public:
    CellCanvas(const LyricsDocument& doc, const FontCellMetrics& metrics, QWidget* parent);

    // After the cells were rebuilt: re-index the rows, take the height of all lines, repaint.
    void documentChanged();
    // One cell's look changed (its tag colour, say): repaint just that cell.
    void cellChanged(int index);
    // Cells first..last changed their look: repaints the part of them that can be seen, at once,
    // however many they are.
    void cellsChanged(int first, int last);

    QRect cellRect(int index) const;
    // The cell under a point of the canvas, or 0.
    int cellAt(QPoint point) const;
    // What hovering there shows ("" for nothing): the tag of the cell under the point; over a
    // base with a reading the time of each of its morae; over a mora of a reading, its tag.
    QString toolTipAt(QPoint point, QRect* area = nullptr) const;
    // The mora of a reading drawn under a point of the canvas, as {first cell of its base, mora}
    // ({0, 0} for none); with `area`, where it is drawn.
    std::pair<int, int> moraAt(QPoint point, QRect* area = nullptr) const;
    void setBackColor(const QColor& color);
    // The colours of the cells and their marks; repaints.
    void setColors(const CellColors& colors);
    // The background the standard view paints cell `index` in, from its mark.
    QColor cellBackColor(int index) const;
    CursorFrame* cursorFrame() const { return cursor_; }
    // Another look for the cells, or none for the standard view's; the look outlives its use.
    void setLook(const CellLook* look);
    const FontCellMetrics& metrics() const { return metrics_; }
    // Repaints these cells, as far as they can be seen.
    void repaintCells(const std::vector<int>& cells);
    // Moves the cursor frame onto the current cell (and the mark onto the current mora).
    void PlaceCursor();
    // The band above a base in which its reading is drawn (it may reach past the base).
    QRect rubyRect(const Ruby& ruby) const;
    // The rubies whose bases start on the row of doc.rubies[index]: [first, last].
    std::pair<std::size_t, std::size_t> rubyRowAt(std::size_t index) const;
    // How far right the readings of a row may stand, given the row's last ruby: the canvas's
    // edge when the row ends on it; a row that runs on past the canvas keeps its readings over
    // their bases, out of sight with them.
    double readingsRightEdge(const Ruby& lastOnRow) const;
    // The rubies over cells first..last changed: repaints their bands and cells.
    void rubiesChanged(int first, int last);
    // How many rows' readings have been laid out so far. A row is laid out once per change of
    // the document, its readings or the canvas, not once per paint: a paint of a row of
    // thousands of readings must not cost thousands of layouts of the row.
    int readingRowLayouts() const { return rowLayouts_; }

signals:
    // A mouse button was pressed on a cell and released.
    void cellClicked(int index, Qt::MouseButton button);
    void keyDown(int key, bool autoRepeat);
    // One wheel step; towardUser is a turn towards the user.
    void wheelStep(bool towardUser);
    // The cursor frame was put on the current cell (after every move of it).
    void cursorPlaced();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QFont rubyFont() const;
    void paintRuby(QPainter& p, const Ruby& ruby, const QFont& font);
    // A reading's band where it would stand alone: centred over its base.
    QRect readingBand(const Ruby& ruby, const QFontMetrics& fm) const;
    // The laid-out bands, emptied when what they were laid out from may have changed.
    void checkBands() const;
    // Lays out the readings of the row of doc.rubies[index], all of them at once.
    void layOutRow(std::size_t index) const;

    const LyricsDocument& doc_;
    const FontCellMetrics& metrics_;
    CursorFrame* cursor_;
    QRect markedRuby_; // where the current mora's mark was drawn
    const CellLook* look_ = nullptr;
    CellColors colors_;
    std::vector<int> rowFirst_; // first cell of each row, and LastCell + 1 at the end
    // Each ruby's band and row ([first, last] in doc.rubies), once its row was laid out.
    struct LaidReading {
        QRect band;
        std::size_t rowFirst = 0;
        std::size_t rowLast = 0;
        bool laid = false;
    };
    mutable std::vector<LaidReading> laid_;
    // What the bands were laid out with, besides the document: a change of any starts again.
    mutable QSize laidSize_;
    mutable int laidRoom_ = -1;
    mutable QFont laidFont_; // the cell font; the readings' font follows from it
    mutable int rowLayouts_ = 0;
    int pressedCell_ = 0;
    bool wheelBusy_ = false;
    int wheelRemainder_ = 0;
};

// Picture2: clips the canvas and keeps the current line in the middle.
class CellViewport final : public QFrame {
    Q_OBJECT
public:
    CellViewport(const LyricsDocument& doc, const FontCellMetrics& metrics, QWidget* parent);
    CellCanvas* canvas() const { return canvas_; }
    // The canvas's top within the inner area by the placement rule for the current line.
    int placedCanvasTop() const;
    void placeCanvas();
    void setBackColor(const QColor& color);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const LyricsDocument& doc_;
    const FontCellMetrics& metrics_;
    QWidget* clip_; // the inner area: the canvas is cut off at the border
    CellCanvas* canvas_;
};

} // namespace utamark
