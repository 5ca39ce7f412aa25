#include "render/karaokepainter.h"

#include "render/textrules.h"

#include <QFontMetricsF>
#include <QFontInfo>
#include <QPainter>
#include <QRawFont>
#include <QTransform>
#include <tuple>
#include <algorithm>
#include <cmath>

namespace utamark {

namespace {

constexpr int kCountdownDots = KaraokeTimeline::kDots;

constexpr int kSmallestPx = 4;
// Qt synthesizes bold (for a font without a bold face, as the usual Japanese ones are) only
// below 64 pixels: text this size or larger is set at kLayoutPx and scaled up, so that it is as
// bold as smaller text.
constexpr int kLargestSynthesizedPx = 63;
constexpr int kLayoutPx = 48;

// The video's bold text at a pixel size: its measures and outlines in the frame's pixels.
class PixelFont {
public:
    PixelFont(const QString& family, int px)
        : scale_(std::max(px, kSmallestPx) > kLargestSynthesizedPx
                     ? std::max(px, kSmallestPx) / double(kLayoutPx)
                     : 1.0),
          font_(family), metrics_(font_) {
        font_.setPixelSize(scale_ > 1.0 ? kLayoutPx : std::max(px, kSmallestPx));
        font_.setBold(true);
        metrics_ = QFontMetricsF(font_);
    }
    double advance(const QString& text) const { return metrics_.horizontalAdvance(text) * scale_; }
    double height() const { return metrics_.height() * scale_; }
    double ascent() const { return metrics_.ascent() * scale_; }
    // Where the morae of a reading in this font stand over a base (see ReadingLayout).
    std::vector<std::pair<double, double>> readingLayout(const std::vector<QString>& morae,
                                                         double baseWidth) const {
        auto out = ReadingLayout(metrics_, morae, baseWidth / scale_);
        for (auto& [a, b] : out) {
            a *= scale_;
            b *= scale_;
        }
        return out;
    }
    // The ink of `text` drawn from x = 0: its left and right ends.
    std::pair<double, double> ink(const QString& text) const {
        const QRectF r = metrics_.tightBoundingRect(text);
        return r.isEmpty() ? std::pair<double, double>(0, advance(text))
                           : std::pair<double, double>(r.left() * scale_, r.right() * scale_);
    }
    QString elided(const QString& text, double width) const {
        return metrics_.elidedText(text, Qt::ElideRight, width / scale_);
    }
    // Adds `text`'s outline with its baseline's left end at `at`.
    void addText(QPainterPath& path, QPointF at, const QString& text) const {
        if (scale_ == 1.0) {
            path.addText(at, font_, text);
            return;
        }
        QPainterPath own;
        own.addText(at / scale_, font_, text);
        path.addPath(QTransform::fromScale(scale_, scale_).map(own));
    }

private:
    double scale_;
    QFont font_;
    QFontMetricsF metrics_;
};

} // namespace

KaraokePainter::KaraokePainter(const KaraokeTimeline& timeline, QSize frame, KaraokeStyle style)
    : timeline_(timeline), frame_(frame), style_(std::move(style)) {
    const int h = frame_.height();
    fontPx_ = std::max(8, int(std::lround(h / 14.0)));
    rubyPx_ = std::max(6, fontPx_ / 2);
    outlinePx_ = h >= 1000 ? 3.0 : 2.0;
    margin_ = std::round(frame_.width() * 0.07);
    const double baseH = PixelFont(style_.fontFamily, fontPx_).height();
    const double rubyH = PixelFont(style_.fontFamily, rubyPx_).height();
    rowHeight_ = rubyH + baseH + fontPx_ * 0.1;
    rowTop_[1] = h - h * 0.06 - rowHeight_;
    rowTop_[0] = rowTop_[1] - rowHeight_;
}

QImage KaraokePainter::outlined(const QPainterPath& path, QSize size, const QColor& fill) const {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(path, QPen(style_.outline, 2 * outlinePx_, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
    p.fillPath(path, fill);
    return img;
}

int KaraokePainter::fitPixels(const QString& text, double& width) const {
    const double avail = frame_.width() - 2 * margin_;
    // A line too long for the frame is set smaller rather than cut.
    int px = fontPx_;
    width = PixelFont(style_.fontFamily, px).advance(text);
    if (width > avail && width > 0) {
        px = std::max(kSmallestPx, int(std::floor(px * avail / width)));
        width = PixelFont(style_.fontFamily, px).advance(text);
        // Hinting may leave a size a pixel or two wider than its share.
        while (width > avail && px > kSmallestPx)
            width = PixelFont(style_.fontFamily, --px).advance(text);
    }
    return px;
}

int KaraokePainter::firstLineTooLong() const {
    const double avail = frame_.width() - 2 * margin_;
    const PixelFont full(style_.fontFamily, fontPx_);
    const std::vector<SungLine>& lines = timeline_.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString text = lines[i].text();
        // A character takes a pixel at least: a longer line cannot fit, and is not measured.
        if (text.size() > frame_.width())
            return int(i);
        double width = full.advance(text);
        if (width > avail)
            fitPixels(text, width);
        if (width > avail + 0.5)
            return int(i);
    }
    return -1;
}

KaraokePainter::Geometry KaraokePainter::geometry(int index) const {
    const SungLine& line = timeline_.lines()[std::size_t(index)];
    const int row = timeline_.schedule()[std::size_t(index)].row;
    Geometry g;
    double total = 0;
    g.px = fitPixels(line.text(), total);
    g.rubyPx = std::max(6, rubyPx_ * g.px / fontPx_);
    const PixelFont bm(style_.fontFamily, g.px);
    const PixelFont rm(style_.fontFamily, g.rubyPx);

    // Text x from the line's first character; readings may overhang on either side.
    double x = 0, left = 0, right = 0;
    std::vector<std::pair<double, double>> readings; // each reading's extent, and its piece
    std::vector<std::size_t> readingPiece;
    for (const SungPiece& piece : line.pieces) {
        const double w = bm.advance(piece.text);
        g.pieces.emplace_back(x, x + w);
        g.pieceInk.push_back(bm.ink(piece.text));
        std::vector<QString> texts;
        for (const SungMora& m : piece.reading)
            texts.push_back(m.text);
        std::vector<std::pair<double, double>> ms = rm.readingLayout(texts, w);
        g.moraInk.emplace_back();
        for (const QString& t : texts)
            g.moraInk.back().push_back(rm.ink(t));
        for (auto& [a0, a1] : ms) {
            a0 += x;
            a1 += x;
        }
        if (!ms.empty()) {
            // With a quarter of a reading character to spare before the next reading.
            readings.emplace_back(ms.front().first, ms.back().second + rm.height() / 4);
            readingPiece.push_back(g.morae.size());
        }
        g.morae.push_back(std::move(ms));
        x += w;
    }
    // Readings wider than their bases move apart rather than run into each other.
    const std::vector<double> starts = SeparateSpans(readings, -1e9, 1e9);
    for (std::size_t r = 0; r < readings.size(); ++r)
        for (auto& [a0, a1] : g.morae[readingPiece[r]]) {
            a0 += starts[r] - readings[r].first;
            a1 += starts[r] - readings[r].first;
        }
    for (const auto& ms : g.morae)
        for (const auto& [a0, a1] : ms) {
            left = std::min(left, a0);
            right = std::max(right, a1);
        }
    right = std::max(right, x);
    const double pad = outlinePx_ + 1;
    // The image holds no more than the frame shows: readings spread far past a row's ends (or a
    // line that runs off the frame) would otherwise ask for an image as wide as the text.
    const double textX = row == 0 ? margin_ : frame_.width() - margin_ - total;
    left = std::max(left, pad - textX);
    right = std::min(right, frame_.width() - pad - textX - 1); // a pixel for rounding
    right = std::max(right, left);
    const double shift = pad - left; // text x 0 in the image
    const double fullRubyH = PixelFont(style_.fontFamily, rubyPx_).height();
    const double fullBaseH = PixelFont(style_.fontFamily, fontPx_).height();
    g.baseBottom = pad + fullRubyH + fullBaseH;
    g.baseTop = g.baseBottom - bm.height();
    g.baseBaseline = g.baseTop + bm.ascent();
    g.rubyBottom = g.baseTop;
    g.rubyTop = g.rubyBottom - rm.height();
    g.rubyBaseline = g.rubyTop + rm.ascent();
    g.size = QSize(int(std::ceil(right - left + 2 * pad)), int(std::ceil(g.baseBottom + pad)));
    for (auto& [a0, a1] : g.pieces) {
        a0 += shift;
        a1 += shift;
    }
    for (auto& ms : g.morae) {
        for (auto& [a0, a1] : ms) {
            a0 += shift;
            a1 += shift;
        }
    }
    g.textLeft = shift;
    g.textRight = shift + x;
    g.pos = QPointF(std::round(textX - shift), std::round(rowTop_[row] - pad));
    return g;
}

KaraokePainter::Art KaraokePainter::makeArt(int index) const {
    const SungLine& line = timeline_.lines()[std::size_t(index)];
    Geometry g = geometry(index);
    const PixelFont base(style_.fontFamily, g.px);
    const PixelFont ruby(style_.fontFamily, g.rubyPx);
    // Only what falls inside the image becomes outlines (a glyph's ink may stand a little
    // beyond its advance).
    const double inkFrom = -base.height(), inkTo = g.size.width() + base.height();
    auto shows = [&](const std::pair<double, double>& span) {
        return span.second >= inkFrom && span.first <= inkTo;
    };
    QPainterPath path;
    for (std::size_t k = 0; k < line.pieces.size(); ++k) {
        const SungPiece& piece = line.pieces[k];
        if (shows(g.pieces[k]))
            base.addText(path, QPointF(g.pieces[k].first, g.baseBaseline), piece.text);
        for (std::size_t m = 0; m < piece.reading.size(); ++m)
            if (shows(g.morae[k][m]))
                ruby.addText(path, QPointF(g.morae[k][m].first, g.rubyBaseline),
                             piece.reading[m].text);
    }
    Art a;
    a.unsung = outlined(path, g.size, style_.unsung);
    a.sung = outlined(path, g.size, style_.sung);
    static_cast<Geometry&>(a) = std::move(g);
    return a;
}

KaraokePainter::Dots KaraokePainter::dots(const Geometry& g) const {
    // The countdown stands in front of the line: its dots go out from the left, the last one
    // with the first tag.
    Dots d;
    d.right = g.pos.x() + g.textLeft - fontPx_ * 0.3;
    // Closer together when a line starts near the frame's edge.
    d.step = std::min(fontPx_ * 0.5, (d.right - outlinePx_) / kCountdownDots);
    d.diameter = std::min(fontPx_ * 0.32, d.step * 0.7);
    d.cy = g.pos.y() + (g.baseTop + g.baseBottom) / 2;
    return d;
}

KaraokeLineLayout KaraokePainter::lineLayout(int line) const {
    const Geometry g = geometry(line);
    KaraokeLineLayout l;
    l.basePx = g.px;
    l.rubyPx = g.rubyPx;
    l.baseBaseline = g.pos.y() + g.baseBaseline;
    l.rubyBaseline = g.pos.y() + g.rubyBaseline;
    const double x0 = g.pos.x();
    for (std::size_t k = 0; k < g.pieces.size(); ++k) {
        const auto [a, b] = g.pieces[k];
        l.pieces.emplace_back(x0 + a, x0 + b);
        l.pieceInk.emplace_back(x0 + a + g.pieceInk[k].first, x0 + a + g.pieceInk[k].second);
        l.morae.emplace_back();
        l.moraInk.emplace_back();
        for (std::size_t m = 0; m < g.morae[k].size(); ++m) {
            const auto [c, d] = g.morae[k][m];
            l.morae.back().emplace_back(x0 + c, x0 + d);
            l.moraInk.back().emplace_back(x0 + c + g.moraInk[k][m].first,
                                          x0 + c + g.moraInk[k][m].second);
        }
    }
    if (timeline_.schedule()[std::size_t(line)].countdown) {
        const Dots d = dots(g);
        for (int i = 0; i < kCountdownDots; ++i)
            l.dotX.push_back(d.right - d.diameter / 2 - i * d.step);
        l.dotY = d.cy;
        l.dotDiameter = d.diameter;
    }
    return l;
}

namespace {

// The font's Windows line metrics per em (OS/2 usWinAscent and usWinDescent), which renderers
// of the Windows lineage size text by; the font's own ascent and descent when it has no table.
std::pair<double, double> WindowsLineMetrics(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    const double em = raw.unitsPerEm();
    if (raw.isValid() && os2.size() >= 78 && em > 0) {
        const auto u16 = [&](int at) {
            return double((quint8(os2[at]) << 8) | quint8(os2[at + 1]));
        };
        const double ascent = u16(74), descent = u16(76);
        if (ascent + descent > 0)
            return {(ascent + descent) / em, ascent / em};
    }
    const QFontMetricsF fm(font);
    const double px = font.pixelSize();
    return {(fm.ascent() + fm.descent()) / px, fm.ascent() / px};
}

} // namespace

KaraokeLayout KaraokePainter::layout() const {
    KaraokeLayout out;
    QFont font(style_.fontFamily);
    font.setPixelSize(fontPx_);
    font.setBold(true);
    out.frame = frame_;
    out.fontFamily = QFontInfo(font).family();
    out.bold = font.bold();
    out.outline = outlinePx_;
    std::tie(out.lineHeightPerEm, out.ascentPerEm) = WindowsLineMetrics(font);
    for (int i = 0; i < int(timeline_.lines().size()); ++i)
        out.lines.push_back(lineLayout(i));
    if (timeline_.hasTitleCard()) {
        const TitleGeometry t = titleGeometry();
        out.titlePx = t.px;
        out.titleLeft = t.at.x() + t.pad;
        out.titleBaseline = t.at.y() + t.pad + t.ascent;
    }
    return out;
}

KaraokeLayout PainterLayouter::layout(const KaraokeTimeline& timeline) const {
    return KaraokePainter(timeline, frame_, KaraokeStyle{fontFamily_, {}, {}, {}}).layout();
}

KaraokePainter::Art& KaraokePainter::art(int line) {
    auto it = cache_.find(line);
    if (it == cache_.end())
        it = cache_.emplace(line, makeArt(line)).first;
    return it->second;
}

QRectF KaraokePainter::baseRect(int line) {
    const Art& a = art(line);
    return QRectF(a.pos.x() + a.textLeft, a.pos.y() + a.baseTop, a.textRight - a.textLeft,
                  a.baseBottom - a.baseTop);
}

namespace {

// Copies the sung image over the unsung one on the columns [x0, x1) of a band, within the
// image's `width` (the text may run on past it).
struct Cuts {
    int width = 0;
    std::vector<std::pair<int, int>> spans;
    void add(double x0, double x1) {
        const int a = int(std::lround(std::clamp(x0, 0.0, double(width))));
        const int b = int(std::lround(std::clamp(x1, 0.0, double(width))));
        if (b <= a)
            return;
        if (!spans.empty() && a <= spans.back().second)
            spans.back().second = std::max(spans.back().second, b);
        else
            spans.emplace_back(a, b);
    }
};

} // namespace

QRect KaraokePainter::paint(QPainter& p, const KaraokeFrame& frame) {
    QRect drawn;
    // Lines that no longer show give their art back.
    for (auto it = cache_.begin(); it != cache_.end();) {
        const bool shown = std::any_of(frame.lines.begin(), frame.lines.end(),
                                       [&](const FrameLine& f) { return f.line == it->first; });
        it = shown ? std::next(it) : cache_.erase(it);
    }
    for (const FrameLine& f : frame.lines) {
        const Art& a = art(f.line);
        p.drawImage(a.pos, a.unsung);
        // The sung copies stand inside the unsung image's box.
        drawn |= QRect(a.pos.toPoint(), a.unsung.size());
        Cuts base{a.sung.width(), {}}, ruby{a.sung.width(), {}};
        for (std::size_t k = 0; k < a.pieces.size() && k < f.wipe.size(); ++k) {
            const auto [x0, x1] = a.pieces[k];
            const double w = f.wipe[k];
            if (w <= 0.0)
                continue;
            // The outline of the line's ends belongs to the first and last pieces.
            const double from = k == 0 ? 0.0 : x0;
            const double to = w >= 1.0 && k + 1 == a.pieces.size() ? a.sung.width()
                                                                   : x0 + w * (x1 - x0);
            base.add(from, to);
            for (std::size_t m = 0; m < a.morae[k].size() && m < f.moraWipe[k].size(); ++m) {
                const auto [m0, m1] = a.morae[k][m];
                const double mw = f.moraWipe[k][m];
                if (mw > 0.0)
                    ruby.add(m0 - outlinePx_, m1 + (mw >= 1.0 ? outlinePx_ : 0.0) -
                                                   (1.0 - mw) * (m1 - m0));
            }
        }
        const int baseTop = int(std::floor(a.rubyBottom));
        for (const auto& [x0, x1] : base.spans)
            p.drawImage(QPointF(a.pos.x() + x0, a.pos.y() + baseTop), a.sung,
                        QRectF(x0, baseTop, x1 - x0, a.sung.height() - baseTop));
        for (const auto& [x0, x1] : ruby.spans)
            p.drawImage(QPointF(a.pos.x() + x0, a.pos.y()), a.sung,
                        QRectF(x0, 0, x1 - x0, baseTop));
        if (f.dots > 0) {
            // In the line's colour: nothing is sung yet.
            const Dots dt = dots(a);
            const double d = dt.diameter;
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(style_.outline, outlinePx_));
            p.setBrush(style_.unsung);
            for (int i = 0; i < f.dots; ++i)
                p.drawEllipse(QPointF(dt.right - d / 2 - i * dt.step, dt.cy), d / 2, d / 2);
            p.restore();
            // The pen's half width and a pixel of antialiasing around the dots.
            const double r = d / 2 + outlinePx_ / 2 + 1;
            drawn |= QRectF(QPointF(dt.right - d / 2 - (f.dots - 1) * dt.step - r, dt.cy - r),
                            QPointF(dt.right - d / 2 + r, dt.cy + r))
                         .toAlignedRect();
        }
    }
    if (frame.title)
        drawn |= paintTitle(p);
    return drawn;
}

KaraokePainter::TitleGeometry KaraokePainter::titleGeometry() const {
    TitleGeometry t;
    t.px = std::max(8, int(std::lround(frame_.height() / 10.0)));
    const double avail = frame_.width() * 0.86;
    // A character takes a pixel at least: more than the frame's width cannot show.
    t.text = timeline_.title().left(frame_.width());
    const double w = PixelFont(style_.fontFamily, t.px).advance(t.text);
    if (w > avail)
        t.px = int(t.px * avail / w);
    const PixelFont font(style_.fontFamily, t.px);
    // A title too long even at the smallest size ends in an ellipsis rather than running off
    // the frame.
    if (font.advance(t.text) > avail)
        t.text = font.elided(t.text, avail);
    t.pad = outlinePx_ + 1;
    t.ascent = font.ascent();
    t.size = QSize(int(std::ceil(font.advance(t.text) + 2 * t.pad)),
                   int(std::ceil(font.height() + 2 * t.pad)));
    // In the middle of the frame, both ways.
    t.at = QPoint(int(std::lround((frame_.width() - t.size.width()) / 2.0)),
                  int(std::lround((frame_.height() - t.size.height()) / 2.0)));
    return t;
}

QRect KaraokePainter::paintTitle(QPainter& p) {
    const TitleGeometry t = titleGeometry();
    if (title_.isNull()) {
        QPainterPath path;
        PixelFont(style_.fontFamily, t.px).addText(path, QPointF(t.pad, t.pad + t.ascent), t.text);
        title_ = outlined(path, t.size, style_.unsung);
    }
    p.drawImage(t.at, title_);
    return QRect(t.at, title_.size());
}

} // namespace utamark
