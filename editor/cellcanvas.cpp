/*
 * Draws a lyrics document's cells and ruby readings on a widget, and turns the mouse, key, wheel
 * and tool-tip events over it into signals. CellCanvas reads each cell's rectangle from the
 * document's records. documentChanged builds rowFirst_, the first cell of each row, so that
 * painting and hit testing visit only the rows concerned. Reading bands are laid out a row at a
 * time on first use and kept in laid_ until checkBands or rubiesChanged drops them. CellViewport
 * is a sunken frame whose clip widget holds the canvas and shifts it vertically with the current
 * line, and CursorFrame is the outline the canvas lays over the cursor cell.
 */
#include "editor/cellcanvas.h"

#include "render/textrules.h"
#include "settings/settings.h"
#include "ui/colors.h"
#include "ui/fonts.h"

#include <QHelpEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>
#include <QWheelEvent>

namespace utamark {

// The outline passes mouse events through to the canvas below, so cellAt still sees clicks on the
// cursor cell, and it draws no background of its own, only its four edges.
CursorFrame::CursorFrame(QWidget* parent) : QWidget(parent), color_(Qt::red) {
    setObjectName(QStringLiteral("cursor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CursorFrame::setColor(const QColor& color) {
    color_ = color;
    update();
}

// Four 3-pixel bars inside the rectangle; for a 40x30 frame the top bar covers rows 0–2 and the
// bottom bar rows 27–29, since bottom() is 29 and 29 - 3 + 1 = 27.
void CursorFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    constexpr int w = 3;
    p.fillRect(QRect(r.left(), r.top(), r.width(), w), color_);
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), color_);
    p.fillRect(QRect(r.left(), r.top(), w, r.height()), color_);
    p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), color_);
}

// The settings hold colours as BGR values; they stay in that form here and BgrToColor converts
// them when painting.
CellColors CellColorsFrom(const Settings& s) {
    return {s.CharColor, s.NoTagColor, s.TagColor, s.NewTagColor, s.ErrorTagColor};
}

// Colours start from the default settings until setColors is called; the paint is marked opaque
// because paintEvent fills its whole area before drawing.
CellCanvas::CellCanvas(const LyricsDocument& doc, const FontCellMetrics& metrics, QWidget* parent)
    : QWidget(parent), doc_(doc), metrics_(metrics), cursor_(new CursorFrame(this)),
      colors_(CellColorsFrom(DefaultSettings())) {
    setObjectName(QStringLiteral("Picture1"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Keys reach the canvas as they are; no input method composes them.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CellCanvas::setColors(const CellColors& colors) {
    colors_ = colors;
    update();
}

// Cell indices run from 1 to LastCell; outside that range, and for a mark not listed, an invalid
// colour is returned.
QColor CellCanvas::cellBackColor(int index) const {
    if (index < 1 || index > doc_.state.LastCell)
        return QColor();
    switch (doc_.obj[std::size_t(index)].Mark) {
    case CellMark::NoTag:
        return BgrToColor(colors_.NoTag);
    case CellMark::Tag:
        return BgrToColor(colors_.Tag);
    case CellMark::NewTag:
        return BgrToColor(colors_.NewTag);
    case CellMark::ErrorTag:
        return BgrToColor(colors_.ErrorTag);
    }
    return QColor();
}

void CellCanvas::setBackColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    update();
}

// rowFirst_[r] is the first cell whose Top falls in row r, with a final entry of LastCell + 1, so
// row r holds cells rowFirst_[r] up to rowFirst_[r + 1] - 1. With pitch 40, cells 1–3 at Top 0 and
// cells 4–5 at Top 80, it becomes [1, 4, 4, 6] and row 1 is empty. This relies on the cells being
// ordered by Top.
void CellCanvas::documentChanged() {
    laid_.clear();
    const int last = doc_.state.LastCell;
    const int pitch = std::max(1, doc_.RowPitch());
    rowFirst_.clear();
    rowFirst_.reserve(doc_.state.LineCount + 1);
    for (int i = 1; i <= last; ++i) {
        const int row = doc_.obj[i].Top / pitch;
        while (int(rowFirst_.size()) <= row)
            rowFirst_.push_back(i);
    }
    rowFirst_.push_back(last + 1);
    // Every line is counted at the last cell's height plus spacing and ruby room. The height is
    // kept at least 1 pixel and the width is left as it is.
    const int height = last >= 1 ? (doc_.obj[last].Height + doc_.layout().LineSpacing +
                                    doc_.RubyRoom()) *
                                       doc_.state.LineCount
                                 : 0;
    resize(width(), std::max(height, 1));
    update();
}

QRect CellCanvas::cellRect(int index) const {
    if (index < 1 || index > doc_.state.LastCell)
        return QRect();
    const Cell& c = doc_.obj[index];
    return QRect(c.Left, c.Top, c.Width, c.Height);
}

void CellCanvas::cellChanged(int index) {
    // A base's tag is its reading's first mora; the band is repainted with the current cell
    // only: a shift calls this for every cell, and thousands of band rectangles make Qt's region
    // bookkeeping slow (rubyChanged repaints the rows of moved readings at once).
    const Ruby* r = index == doc_.state.CursorIndex ? doc_.RubyAt(index) : nullptr;
    update(r ? cellRect(index).united(rubyRect(*r)) : cellRect(index));
}

// The reading font is the cell font at RubyRoom - 2 pixels, never below 6: a room of 14 gives 12
// px, and a room of 4 gives 6.
QFont CellCanvas::rubyFont() const {
    QFont f = metrics_.font();
    f.setPixelSize(std::max(6, doc_.RubyRoom() - 2));
    return f;
}

// The band spans the base cells, is 4 px wider than the reading and no narrower than the base, and
// sits RubyRoom above the base. For a base at left 100, width 40 (centre x 119) and a 60 px
// reading, the width is 64 and left = min(100, 119 - 32) = 87.
QRect CellCanvas::readingBand(const Ruby& ruby, const QFontMetrics& fm) const {
    const QRect base = cellRect(ruby.firstCell).united(cellRect(ruby.lastCell));
    if (base.isNull())
        return QRect();
    const int reading = fm.horizontalAdvance(ruby.reading()) + 4;
    const int left = std::min(base.left(), base.center().x() - reading / 2);
    return QRect(left, base.top() - doc_.RubyRoom(), std::max(reading, base.width()),
                 doc_.RubyRoom());
}

// Returns the run of rubies whose first base cell has the same top as this one, from the cache
// once the row is laid out. The neighbour scan assumes that the rubies are sorted by firstCell.
std::pair<std::size_t, std::size_t> CellCanvas::rubyRowAt(std::size_t index) const {
    checkBands();
    if (laid_[index].laid)
        return {laid_[index].rowFirst, laid_[index].rowLast};
    const std::vector<Ruby>& rubies = doc_.rubies;
    const int top = cellRect(rubies[index].firstCell).top();
    const auto sameRow = [&](std::size_t k) { return cellRect(rubies[k].firstCell).top() == top; };
    std::size_t first = index, last = index;
    while (first > 0 && sameRow(first - 1))
        --first;
    while (last + 1 < rubies.size() && sameRow(last + 1))
        ++last;
    return {first, last};
}

void CellCanvas::checkBands() const {
    // Asked for every ruby of a painted row: no font is made here, the cell font is compared.
    if (laid_.size() == doc_.rubies.size() && laidSize_ == size() &&
        laidRoom_ == doc_.RubyRoom() && laidFont_ == metrics_.font())
        return;
    // Any difference drops every band; each row is laid out again when one of its rubies is next
    // asked for.
    laid_.assign(doc_.rubies.size(), LaidReading());
    laidSize_ = size();
    laidRoom_ = doc_.RubyRoom();
    laidFont_ = metrics_.font();
}

// Lays out the whole row at once, so every ruby on it is marked laid and records the row's range.
// rowLayouts_ counts these layouts.
void CellCanvas::layOutRow(std::size_t index) const {
    // The readings of the row move apart where wide ones would run into each other, and in at
    // either end of the row (うけたまわ over 承 at a line start).
    const std::vector<Ruby>& rubies = doc_.rubies;
    const auto [first, last] = rubyRowAt(index);
    const QFontMetrics fm(rubyFont());
    std::vector<std::pair<double, double>> spans;
    spans.reserve(last - first + 1);
    for (std::size_t k = first; k <= last; ++k) {
        LaidReading& r = laid_[k];
        r.band = readingBand(rubies[k], fm);
        r.rowFirst = first;
        r.rowLast = last;
        r.laid = true;
        spans.emplace_back(r.band.left(), r.band.left() + r.band.width());
    }
    // The spans are separated between 0 and the row's right limit; lefts is indexed from the row's
    // first ruby, and bands that are null keep their place.
    const std::vector<double> lefts = SeparateSpans(spans, 0, readingsRightEdge(rubies[last]));
    for (std::size_t k = first; k <= last; ++k)
        if (!laid_[k].band.isNull())
            laid_[k].band.moveLeft(int(lefts[k - first]));
    ++rowLayouts_;
}

// When the last base ends inside the canvas, its width bounds the readings on the right; otherwise
// 1e9 leaves that side open.
double CellCanvas::readingsRightEdge(const Ruby& lastOnRow) const {
    return cellRect(lastOnRow.lastCell).right() < width() ? double(width()) : 1e9;
}

// The index comes from the ruby's address, so the argument must be an element of doc_.rubies and
// not a copy. With no ruby room there is no band.
QRect CellCanvas::rubyRect(const Ruby& ruby) const {
    if (doc_.RubyRoom() <= 0)
        return QRect();
    const std::size_t index = std::size_t(&ruby - doc_.rubies.data());
    Q_ASSERT(index < doc_.rubies.size());
    checkBands();
    if (!laid_[index].laid)
        layOutRow(index);
    return laid_[index].band;
}

// Every band is dropped; the repaint runs from the ruby room above the first cell to the bottom of
// the last, across the width, cut to what shows.
void CellCanvas::rubiesChanged(int first, int last) {
    laid_.clear();
    first = std::max(first, 1);
    last = std::min(last, doc_.state.LastCell);
    if (first > last)
        return;
    const Cell& a = doc_.obj[std::size_t(first)];
    const Cell& b = doc_.obj[std::size_t(last)];
    const QRect rows(0, a.Top - doc_.RubyRoom(), width(),
                     b.Top + b.Height - a.Top + doc_.RubyRoom());
    update(rows.intersected(visibleRegion().boundingRect()));
}

// The morae run left to right from the band's centre minus half the reading's advance, which is
// the same arithmetic moraAt uses to find one. The first mora's time is the base cell's tag, while
// later morae carry their own.
void CellCanvas::paintRuby(QPainter& p, const Ruby& ruby, const QFont& font) {
    const QRect band = rubyRect(ruby);
    const QFontMetrics fm(font);
    const int total = fm.horizontalAdvance(ruby.reading());
    int x = band.center().x() - total / 2;
    const bool current = doc_.state.CursorIndex == ruby.firstCell;
    for (int k = 0; k < int(ruby.morae.size()); ++k) {
        const QString& kana = ruby.morae[std::size_t(k)].kana;
        const int w = fm.horizontalAdvance(kana);
        const QRect r(x, band.top(), w, band.height());
        const bool timed = k == 0 ? !doc_.obj[std::size_t(ruby.firstCell)].ToolTipText.isEmpty()
                                  : !ruby.morae[std::size_t(k)].tag.isEmpty();
        // A timed mora is underlined in the colour of a tagged cell.
        if (timed)
            p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2),
                       BgrToColor(colors_.Tag));
        p.setPen(BgrToColor(colors_.Char));
        p.drawText(r, Qt::AlignCenter, kana);
        // The cursor box around a mora is drawn only for the ruby at the cursor and only when its
        // reading has two or more morae.
        if (current && k == doc_.state.CursorMora && ruby.morae.size() > 1) {
            p.setPen(QPen(cursor_->color(), 2));
            p.drawRect(r.adjusted(0, 1, -1, -1));
        }
        x += w;
    }
}

void CellCanvas::cellsChanged(int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, doc_.state.LastCell);
    if (first > last)
        return;
    // A single cell goes through cellChanged, which also repaints the reading band of the cell at
    // the cursor.
    if (first == last) {
        cellChanged(first);
        return;
    }
    // The rows from the first to the last cell, across the width; the clip cuts them to what
    // shows, so a shift of every tag costs one update, not one per cell.
    const Cell& a = doc_.obj[std::size_t(first)];
    const Cell& b = doc_.obj[std::size_t(last)];
    const QRect rows(0, a.Top, width(), b.Top + b.Height - a.Top);
    const QRect seen = visibleRegion().boundingRect();
    update(rows.intersected(seen));
}

// Returns 0 when no cell is hit. With rowFirst_ = [1, 4, 4, 6] and pitch 40, y = 90 falls in row 2
// and cells 5 then 4 are tried. A y below the last row's entry returns 0.
int CellCanvas::cellAt(QPoint point) const {
    const int pitch = std::max(1, doc_.RowPitch());
    if (point.y() < 0)
        return 0;
    const int row = point.y() / pitch;
    if (row + 1 >= int(rowFirst_.size()))
        return 0;
    // Neighbours overlap by 2 pixels; the later cell lies on top, as it is painted last.
    for (int i = rowFirst_[row + 1] - 1; i >= rowFirst_[row]; --i)
        if (doc_.obj[i].Visible && !(look_ && look_->hidden(i)) && cellRect(i).contains(point))
            return i;
    return 0;
}

// Returns the base's first cell and the mora's index, or {0, 0}; no morae are hit while a look is
// set. lower_bound starts at the first ruby whose base begins in the row.
std::pair<int, int> CellCanvas::moraAt(QPoint point, QRect* area) const {
    if (look_ || doc_.rubies.empty() || doc_.RubyRoom() <= 0 || point.y() < 0)
        return {0, 0};
    const int row = point.y() / std::max(1, doc_.RowPitch());
    if (row + 1 >= int(rowFirst_.size()))
        return {0, 0};
    const QFontMetrics fm(rubyFont());
    auto it = std::lower_bound(doc_.rubies.begin(), doc_.rubies.end(), rowFirst_[row],
                               [](const Ruby& r, int cell) { return r.firstCell < cell; });
    for (; it != doc_.rubies.end() && it->firstCell < rowFirst_[row + 1]; ++it) {
        const QRect band = rubyRect(*it);
        if (!band.contains(point))
            continue;
        // Laid out as paintRuby draws them.
        int x = band.center().x() - fm.horizontalAdvance(it->reading()) / 2;
        for (int k = 0; k < int(it->morae.size()); ++k) {
            const int w = fm.horizontalAdvance(it->morae[std::size_t(k)].kana);
            if (point.x() >= x && point.x() < x + w) {
                if (area)
                    *area = QRect(x, band.top(), w, band.height());
                return {it->firstCell, k};
            }
            x += w;
        }
    }
    return {0, 0};
}

// A mora under the pointer takes precedence over its base cell. An empty result hides the tip.
// Over a base, the tip lists every mora with its time, or a placeholder for untimed morae, but
// only if at least one mora is timed.
QString CellCanvas::toolTipAt(QPoint point, QRect* area) const {
    const auto shown = [](const QString& tag) {
        return tag.isEmpty() ? QStringLiteral("なし") : tag;
    };
    if (const auto [base, k] = moraAt(point, area); base > 0) {
        const Ruby& ruby = *doc_.RubyAt(base);
        const QString tag =
            k == 0 ? doc_.obj[std::size_t(base)].ToolTipText : ruby.morae[std::size_t(k)].tag;
        return tag.isEmpty() ? QString() : ruby.morae[std::size_t(k)].kana + u' ' + tag;
    }
    const int cell = cellAt(point);
    if (!cell)
        return QString();
    if (area)
        *area = cellRect(cell);
    const QString& tag = doc_.obj[std::size_t(cell)].ToolTipText;
    const Ruby* ruby = look_ ? nullptr : doc_.RubyAt(cell);
    if (!ruby)
        return tag;
    // A base is sung as its reading: each mora's time, the first one's being the base's tag.
    QStringList morae;
    bool any = false;
    for (int k = 0; k < int(ruby->morae.size()); ++k) {
        const QString& t = k == 0 ? doc_.obj[std::size_t(ruby->firstCell)].ToolTipText
                                  : ruby->morae[std::size_t(k)].tag;
        any = any || !t.isEmpty();
        morae << ruby->morae[std::size_t(k)].kana + u' ' + shown(t);
    }
    return any ? morae.join(u'\n') : QString();
}

// Returning true keeps QWidget from handling the tool tip again; passing area makes the tip close
// once the pointer leaves that cell or mora.
bool CellCanvas::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // The cells are records, not widgets with tool tips of their own: the canvas shows the tag
    // of the cell under the pointer, for as long as the pointer stays on that cell.
    const auto* help = static_cast<QHelpEvent*>(event);
    QRect area;
    const QString tip = toolTipAt(help->pos(), &area);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this, area);
    return true;
}

// While a look is set, cells are drawn only as text in its colours, hidden cells are neither drawn
// nor hit, rubies are skipped, and the look paints over the result.
void CellCanvas::setLook(const CellLook* look) {
    look_ = look;
    update();
}

void CellCanvas::repaintCells(const std::vector<int>& cells) {
    // A seek far ahead changes the shade of thousands of cells, nearly all out of sight: only
    // the ones in view count, and past a few of them one rectangle is cheaper than a region
    // (each rectangle added to a region costs more than the last).
    const QRect seen = visibleRegion().boundingRect();
    QRegion dirty;
    QRect bounds;
    int count = 0;
    for (int i : cells) {
        const QRect r = cellRect(i).intersected(seen);
        if (r.isEmpty())
            continue;
        bounds |= r;
        if (++count <= 32)
            dirty += r;
    }
    // With 40 cells in view, the first 32 rectangles go into the region, but the single bounding
    // rectangle of all 40 is what gets repainted.
    if (count > 32)
        update(bounds);
    else if (!dirty.isEmpty())
        update(dirty);
}

// Both the old and the new band are repainted whenever a band is marked, even an unchanged one,
// because the cursor mora inside it may have moved.
void CellCanvas::PlaceCursor() {
    const QRect r = cellRect(doc_.state.CursorIndex);
    if (r.isValid())
        cursor_->setGeometry(r);
    const Ruby* ruby = doc_.RubyAt(doc_.state.CursorIndex);
    const QRect marked = ruby ? rubyRect(*ruby) : QRect();
    if (marked != markedRuby_ || !marked.isNull()) {
        update(markedRuby_);
        update(marked);
        markedRuby_ = marked;
    }
    emit cursorPlaced();
}

// Only rows overlapping the dirty area are visited, clamped to the existing rows. The break
// assumes that a row's cells run left to right.
void CellCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, palette().color(QPalette::Window));
    if (rowFirst_.size() < 2)
        return;
    const int pitch = std::max(1, doc_.RowPitch());
    const int rows = int(rowFirst_.size()) - 1;
    const int firstRow = std::clamp(area.top() / pitch, 0, rows - 1);
    const int lastRow = std::clamp(area.bottom() / pitch, 0, rows - 1);
    p.setFont(metrics_.font());
    const QPen border(QColor(0x40, 0x40, 0x40));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int i = rowFirst_[row]; i < rowFirst_[row + 1]; ++i) {
            const Cell& c = doc_.obj[i];
            if (c.Left > area.right())
                break; // the rest of the row lies further right
            const QRect r(c.Left, c.Top, c.Width, c.Height);
            if (!c.Visible || !r.intersects(area))
                continue;
            if (look_) {
                if (look_->hidden(i))
                    continue;
                p.setPen(look_->textColor(i));
                p.drawText(r, Qt::AlignCenter, c.Caption);
                continue;
            }
            p.fillRect(r, cellBackColor(i));
            p.setPen(border);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(BgrToColor(colors_.Char));
            p.drawText(r, Qt::AlignCenter, c.Caption);
        }
    }
    if (look_) {
        look_->paintOver(p, area);
        return;
    }
    if (doc_.rubies.empty() || doc_.RubyRoom() <= 0)
        return;
    const QFont font = rubyFont();
    p.setFont(font);
    const auto rubies = doc_.rubies.begin();
    // Only rubies whose base begins in the painted rows are visited, found by lower_bound on
    // firstCell.
    auto it = std::lower_bound(rubies, doc_.rubies.end(), rowFirst_[firstRow],
                               [](const Ruby& r, int cell) { return r.firstCell < cell; });
    for (; it != doc_.rubies.end() && it->firstCell < rowFirst_[lastRow + 1]; ++it)
        if (rubyRect(*it).intersects(area))
            paintRuby(p, *it, font);
}

void CellCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    pressedCell_ = cellAt(event->position().toPoint());
}

void CellCanvas::mouseReleaseEvent(QMouseEvent* event) {
    const int cell = cellAt(event->position().toPoint());
    if (cell != 0 && cell == pressedCell_)
        emit cellClicked(cell, event->button());
    pressedCell_ = 0;
}

// Every key, auto-repeats included, is passed on as a signal and accepted, so none reaches the
// parent.
void CellCanvas::keyPressEvent(QKeyEvent* event) {
    emit keyDown(event->key(), event->isAutoRepeat());
    event->accept();
}

bool CellCanvas::focusNextPrevChild(bool) {
    // Tab is a key like the others here; it must not move the focus away from the cells.
    return false;
}

// Deltas add up in wheelRemainder_: 240 gives two steps at once, and three fine events of 40 give
// one step on the third. What is left over carries to the next event.
void CellCanvas::wheelEvent(QWheelEvent* event) {
    event->accept();
    // A message that arrives while a step is being handled goes nowhere.
    if (wheelBusy_)
        return;
    wheelBusy_ = true;
    // Each notch moves one line; a fine-grained wheel adds up to a notch first.
    wheelRemainder_ += event->angleDelta().y();
    while (std::abs(wheelRemainder_) >= 120) {
        const bool towardUser = wheelRemainder_ < 0;
        wheelRemainder_ += towardUser ? 120 : -120;
        emit wheelStep(towardUser);
    }
    wheelBusy_ = false;
}

// The canvas is a child of clip_, which fills the frame's contents, so whatever part of the moved
// canvas lies outside the contents is cut off.
CellViewport::CellViewport(const LyricsDocument& doc, const FontCellMetrics& metrics,
                           QWidget* parent)
    : QFrame(parent), doc_(doc), metrics_(metrics), clip_(new QWidget(this)),
      canvas_(new CellCanvas(doc, metrics, clip_)) {
    clip_->setAutoFillBackground(true);
    setObjectName(QStringLiteral("Picture2"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAutoFillBackground(true);
}

void CellViewport::setBackColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    canvas_->setBackColor(color);
}

int CellViewport::placedCanvasTop() const {
    return contentsRect().height() / 2 - metrics_.cellHeight() / 2 - doc_.RubyRoom() -
           (doc_.state.CurrentLine - 1) * doc_.RowPitch();
}

// The canvas keeps the height documentChanged gave it and takes the clip's width.
void CellViewport::placeCanvas() {
    canvas_->setGeometry(0, placedCanvasTop(), clip_->width(), canvas_->height());
}

// The clip is sized first because placeCanvas reads its width.
void CellViewport::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    clip_->setGeometry(contentsRect());
    placeCanvas();
}

// A click on the frame's border or margin still gives the keys to the canvas.
void CellViewport::mousePressEvent(QMouseEvent*) { canvas_->setFocus(Qt::MouseFocusReason); }

} // namespace utamark
