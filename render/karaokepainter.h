#pragma once
// Draws karaoke frames with QPainter, without widgets: the video's lyric rows, countdown and
// title card over a frame of any size. The pieces the preview draws with the same rules are in
// textrules.h.

#include "lyrics/karaokeframe.h"
#include "lyrics/karaokelayout.h"
#include "render/fontnames.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <unordered_map>
#include <vector>

class QPainter;

namespace utamark {

struct KaraokeStyle {
    QString fontFamily;
    QColor unsung;  // the line's colour before it is sung
    QColor sung;    // the wipe's colour
    QColor outline; // around every glyph, in the background's colour
};

// The lyric video's frame painter over a timeline: each line's text is laid out and drawn
// (outline, unsung and sung colours) once, when it first shows; a frame then costs a few image
// copies cut at the wipe.
class KaraokePainter {
public:
    KaraokePainter(const KaraokeTimeline& timeline, QSize frame, KaraokeStyle style);

    // Draws the frame's lines, countdown and title card over what `p`'s device holds, and
    // returns the box that holds every pixel it touched (empty when it drew nothing): outside
    // it the device is left as it was.
    QRect paint(QPainter& p, const KaraokeFrame& frame);

    // Where line `line` stands on the frame (its base text's box, readings excluded), for the
    // tests; an empty rectangle for a line without text.
    QRectF baseRect(int line);
    int fontPixels() const { return fontPx_; }

    // The first line (an index into the timeline's lines) whose text is wider than the frame
    // even at the smallest size the painter sets a long line in; -1 when every line fits. Such
    // a line would show cut off, so the video refuses it before it starts.
    int firstLineTooLong() const;
    // Where each line, its readings, countdown and the title card stand, as paint() draws them.
    KaraokeLayout layout() const;
    KaraokeLineLayout lineLayout(int line) const;

private:
    // A line's text laid out in its own image, which stands at `pos` on the frame.
    struct Geometry {
        int px = 0, rubyPx = 0;                   // font sizes
        QSize size;                               // of the image
        QPointF pos;                              // top left on the frame
        double baseTop = 0, baseBottom = 0;       // the base band, in the image
        double rubyTop = 0, rubyBottom = 0;       // the reading band, in the image
        double baseBaseline = 0, rubyBaseline = 0;
        std::vector<std::pair<double, double>> pieces;            // x range of each piece
        std::vector<std::vector<std::pair<double, double>>> morae; // x range of each mora
        // The ink of each piece and mora, from its own left edge.
        std::vector<std::pair<double, double>> pieceInk;
        std::vector<std::vector<std::pair<double, double>>> moraInk;
        double textLeft = 0, textRight = 0;
    };
    // The pixel size `text` is set in on one row, and its width then.
    int fitPixels(const QString& text, double& width) const;
    struct Art : Geometry {
        QImage unsung, sung;
    };
    struct Dots {
        double right = 0, step = 0, diameter = 0, cy = 0;
    };
    struct TitleGeometry {
        int px = 0;
        double pad = 0, ascent = 0;
        QSize size;
        QPoint at;
        QString text; // the title as it fits the frame
    };
    Geometry geometry(int line) const;
    Dots dots(const Geometry& g) const;
    TitleGeometry titleGeometry() const;
    Art& art(int line);
    Art makeArt(int line) const;
    QImage outlined(const QPainterPath& path, QSize size, const QColor& fill) const;
    QRect paintTitle(QPainter& p);

    const KaraokeTimeline& timeline_;
    QSize frame_;
    KaraokeStyle style_;
    int fontPx_;
    int rubyPx_;
    double outlinePx_;
    double margin_;
    double rowTop_[2];
    double rowHeight_;
    std::unordered_map<int, Art> cache_;
    QImage title_;
};

// The video's layout for the exports that position text themselves: a painter over the
// timeline at the video's frame size and font.
class PainterLayouter final : public KaraokeLayouter {
public:
    // 1280×720 is the video's own size; an ASS script scales to any other.
    explicit PainterLayouter(QString fontFamily, QSize frame = QSize(1280, 720))
        : frame_(frame), fontFamily_(std::move(fontFamily)) {}
    KaraokeLayout layout(const KaraokeTimeline& timeline) const override;

private:
    QSize frame_;
    QString fontFamily_;
};

} // namespace utamark
