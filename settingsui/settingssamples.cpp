/*
 * Draws the settings dialog's two live samples from one set of 35 caption cells in three rows.
 * SampleCellRects places the cells from the chosen font, size, left margin and line spacing;
 * CellSample puts a bordered label on each cell, coloured by its tag state, with the cursor frame
 * over the first cell; PreviewSample shows the same cells in line colours with the row-end arrows
 * hidden, and lays a SampleSungLine over the first row that repaints its characters in the sung
 * colour, cut at kSungPart of the row's width. The constructors only create the cells; size,
 * colour and placing come from redraw, which the dialog calls with a fresh SampleLook.
 */
#include "settingsui/settingssamples.h"

#include "editor/cellcanvas.h"
#include "ui/fonts.h"

#include <QLabel>
#include <QPainter>

namespace utamark {

namespace {

// Rows hold indexes 0..11, 12..23 and 24..34, each ending in an arrow cell.
const char16_t* const kCaptions[kSampleCells] = {
    u"こ", u"れ", u"は", u"",   u"サ", u"ン", u"プ", u"ル", u" ",  u"で", u"す", u"↓",
    u"タ", u"グ", u"無", u"し", u"色", u" ",  u"タ", u"グ", u"有", u"り", u"色", u"↓",
    u"新", u"タ", u"グ", u"色", u" ",  u"誤", u"り", u"タ", u"グ", u"色", u"↓"};

bool startsRow(int i) {
    return i == 0 || i == 12 || i == 24;
}

// A null back colour gives a transparent background, so the sample widget's own window colour
// shows through the cell.
QString labelStyle(const QColor& fore, const QColor* back, bool border) {
    return QStringLiteral("QLabel { color: %1; background: %2; border: %3; }")
        .arg(fore.name(), back ? back->name() : QStringLiteral("transparent"),
             border ? QStringLiteral("1px solid black") : QStringLiteral("none"));
}

QLabel* makeCell(QWidget* parent, const char* prefix, int i) {
    auto* label = new QLabel(SampleCaption(i), parent);
    // The object names are the prefix and index, such as "PreObj0".
    label->setObjectName(QString::fromLatin1(prefix) + QString::number(i));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString SampleCaption(int i) {
    return QString::fromUtf16(kCaptions[i]);
}

QVector<QRect> SampleCellRects(const SampleLook& look) {
    FontCellMetrics metrics;
    metrics.setFont(CellFont(look.fontName, look.fontSize));
    QVector<QRect> rects(kSampleCells);
    int x = 0;
    int top = 0;
    for (int i = 0; i < kSampleCells; ++i) {
        // Every cell has the same height, so the second row starts one cell height plus the
        // spacing below the first; with height 20 and spacing 10 the rows start at 0, 30 and 60.
        // Cell 18 lies in the second row, so it is already placed when cell 24 asks for it.
        if (i == 12)
            top = rects[0].height() + look.lineSpacing;
        else if (i == 24)
            top = rects[18].bottom() + 1 + look.lineSpacing;
        if (startsRow(i))
            x = look.leftMargin;
        rects[i] = QRect(x, top, metrics.cellWidth(SampleCaption(i)), metrics.cellHeight());
        // Stepping by width minus 2 gives the 2-pixel overlap: with margin 5 and 20-pixel cells, x
        // runs 5, 23, 41.
        x += rects[i].width() - 2;
    }
    return rects;
}

CellSample::CellSample(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EditSample"));
    setAutoFillBackground(true);
    for (int i = 0; i < kSampleCells; ++i)
        cells_[i] = makeCell(this, "PreObj", i);
    cursor_ = new CursorFrame(this);
    cursor_->setObjectName(QStringLiteral("Shape1"));
    cursor_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CellSample::redraw(const SampleLook& look) {
    const QVector<QRect> rects = SampleCellRects(look);
    const QFont font = CellFont(look.fontName, look.fontSize);
    for (int i = 0; i < kSampleCells; ++i) {
        // Cells 0..17 cover the first row and "タグ無し色 "; 18..23 are the tagged word; 24..28 "新タグ色 "
        // and 29..34 the error word.
        const QColor& back = i <= 17   ? look.noTag
                             : i <= 23 ? look.tag
                             : i <= 28 ? look.newTag
                                       : look.errorTag;
        cells_[i]->setFont(font);
        cells_[i]->setStyleSheet(labelStyle(look.character, &back, true));
        cells_[i]->setGeometry(rects[i]);
    }
    cursor_->setColor(look.cursor);
    cursor_->setGeometry(rects[0]);
    // The cursor frame was created after the labels, and raising it keeps it above them after
    // their geometry changes.
    cursor_->raise();
    QPalette p = palette();
    p.setColor(QPalette::Window, look.viewBack);
    // The window colour fills the area between and around the cells because auto-fill is on.
    setPalette(p);
}

PreviewSample::PreviewSample(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PrevSample"));
    setAutoFillBackground(true);
    for (int i = 0; i < kSampleCells; ++i) {
        cells_[i] = makeCell(this, "PrevObj", i);
        // The preview never shows the line ends.
        if (SampleCaption(i) == QStringLiteral("↓"))
            cells_[i]->hide();
    }
    lineLabel_ = new SampleSungLine(this);
    lineLabel_->setObjectName(QStringLiteral("LineLabel"));
}

SampleSungLine::SampleSungLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SampleSungLine::setCells(const QVector<QRect>& rects, const QStringList& captions,
                        const QColor& colour) {
    rects_ = rects;
    captions_ = captions;
    colour_ = colour;
    update();
}

void SampleSungLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(colour_);
    for (qsizetype i = 0; i < rects_.size(); ++i)
        painter.drawText(rects_[i], Qt::AlignCenter, captions_[i]);
}

void PreviewSample::redraw(const SampleLook& look) {
    const QVector<QRect> rects = SampleCellRects(look);
    const QFont font = CellFont(look.fontName, look.fontSize);
    for (int i = 0; i < kSampleCells; ++i) {
        cells_[i]->setFont(font);
        cells_[i]->setStyleSheet(
            labelStyle(i <= 11 ? look.activeLine : look.inactive, nullptr, false));
        cells_[i]->setGeometry(rects[i]);
    }
    // The first line's characters drawn again in the sung colour, exactly over the cells, and
    // cut to the sung part so the rest of the line shows in the line colour beneath.
    QVector<QRect> line;
    QStringList captions;
    // Only cells 0..10 are redrawn; cell 11 is the hidden arrow. Each rectangle is moved by cell
    // 0's corner, so it is relative to the overlay placed at that corner.
    for (int i = 0; i < 11; ++i) {
        line.append(rects[i].translated(-rects[0].topLeft()));
        captions.append(SampleCaption(i));
    }
    const int fullWidth = line.last().right() + 1;
    lineLabel_->setFont(font);
    lineLabel_->setCells(line, captions, look.active);
    // With a full width of 200 pixels the overlay is int(200 × 0.61234) = 122 wide; the rest of
    // the line shows in the line colour beneath.
    lineLabel_->setGeometry(rects[0].left(), rects[0].top(), int(fullWidth * kSungPart),
                            rects[0].height());
    lineLabel_->raise();
    QPalette p = palette();
    p.setColor(QPalette::Window, look.previewBack);
    setPalette(p);
}

} // namespace utamark
