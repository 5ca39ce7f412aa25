#include "render/karaokepainter.h"

#include <QFontMetricsF>
#include <QFontInfo>
#include <QPainter>
#include <QRawFont>
#include <tuple>
#include <algorithm>
#include <cmath>

namespace utamark {

std::vector<std::pair<double, double>> ReadingLayout(const QFontMetricsF& reading,
                                                     const std::vector<QString>& morae,
                                                     double baseWidth) {
    std::vector<double> widths;
    double total = 0;
    for (const QString& m : morae) {
        widths.push_back(reading.horizontalAdvance(m));
        total += widths.back();
    }
    std::vector<std::pair<double, double>> out;
    if (morae.empty())
        return out;
    // A base much wider than its reading spreads the morae over it, as furigana over a long
    // word is set; otherwise the reading is centred.
    const double room = baseWidth - total;
    const bool spread = room >= reading.height() * 0.5 && morae.size() > 1;
    const double gap = spread ? room / double(morae.size()) : 0.0;
    double x = spread ? gap / 2 : room / 2;
    for (double w : widths) {
        out.emplace_back(x, x + w);
        x += w + gap;
    }
    return out;
}

std::vector<double> SeparateSpans(const std::vector<std::pair<double, double>>& spans, double minX,
                                  double maxX) {
    const std::size_t n = spans.size();
    std::vector<double> left(n);
    double edge = minX;
    for (std::size_t i = 0; i < n; ++i) {
        left[i] = std::max(spans[i].first, edge);
        edge = left[i] + (spans[i].second - spans[i].first);
    }
    edge = maxX;
    for (std::size_t i = n; i-- > 0;) {
        left[i] = std::min(left[i], edge - (spans[i].second - spans[i].first));
        edge = left[i];
    }
    for (double& l : left)
        l = std::max(l, minX);
    return left;
}

void PaintWipedText(QPainter& p, const QFont& font, double left, double baseline,
                    const QString& text, double fraction, const QColor& unsung,
                    const QColor& sung) {
    const QFontMetricsF fm(font);
    const double split = left + std::clamp(fraction, 0.0, 1.0) * fm.horizontalAdvance(text);
    const double top = baseline - fm.ascent() - fm.height();
    const double height = fm.height() * 3;
    p.save();
    p.setFont(font);
    if (unsung.alpha() > 0 && fraction < 1.0) {
        p.setClipRect(QRectF(split, top, 1e6, height));
        p.setPen(unsung);
        p.drawText(QPointF(left, baseline), text);
    }
    if (fraction > 0.0) {
        p.setClipRect(QRectF(left - fm.height(), top, split - left + fm.height(), height));
        p.setPen(sung);
        p.drawText(QPointF(left, baseline), text);
    }
    p.restore();
}

namespace {

constexpr int kCountdownDots = KaraokeTimeline::kDots;

QFont PixelFont(const QString& family, int px) {
    QFont f(family);
    f.setPixelSize(std::max(px, 4));
    f.setBold(true);
    return f;
}

} // namespace

KaraokePainter::KaraokePainter(const KaraokeTimeline& timeline, QSize frame, KaraokeStyle style)
    : timeline_(timeline), frame_(frame), style_(std::move(style)) {
    const int h = frame_.height();
    fontPx_ = std::max(8, int(std::lround(h / 14.0)));
    rubyPx_ = std::max(6, fontPx_ / 2);
    outlinePx_ = h >= 1000 ? 3.0 : 2.0;
    margin_ = std::round(frame_.width() * 0.07);
    const double baseH = QFontMetricsF(PixelFont(style_.fontFamily, fontPx_)).height();
    const double rubyH = QFontMetricsF(PixelFont(style_.fontFamily, rubyPx_)).height();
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

KaraokePainter::Geometry KaraokePainter::geometry(int index) const {
    const KaraokeLine& line = timeline_.lines()[std::size_t(index)];
    const int row = timeline_.schedule()[std::size_t(index)].row;
    const double avail = frame_.width() - 2 * margin_;
    Geometry g;
    // A line too long for the frame is set smaller rather than cut.
    g.px = fontPx_;
    double total = QFontMetricsF(PixelFont(style_.fontFamily, g.px)).horizontalAdvance(line.text());
    if (total > avail && total > 0) {
        g.px = std::max(4, int(std::floor(g.px * avail / total)));
        total = QFontMetricsF(PixelFont(style_.fontFamily, g.px)).horizontalAdvance(line.text());
    }
    g.rubyPx = std::max(6, rubyPx_ * g.px / fontPx_);
    const QFontMetricsF bm(PixelFont(style_.fontFamily, g.px));
    const QFontMetricsF rm(PixelFont(style_.fontFamily, g.rubyPx));

    // Text x from the line's first character; readings may overhang on either side.
    double x = 0, left = 0, right = 0;
    std::vector<std::pair<double, double>> readings; // each reading's extent, and its piece
    std::vector<std::size_t> readingPiece;
    // The ink of a text drawn from x = 0.
    const auto ink = [](const QFontMetricsF& fm, const QString& text) {
        const QRectF r = fm.tightBoundingRect(text);
        return r.isEmpty() ? std::pair<double, double>(0, fm.horizontalAdvance(text))
                           : std::pair<double, double>(r.left(), r.right());
    };
    for (const KaraokePiece& piece : line.pieces) {
        const double w = bm.horizontalAdvance(piece.text);
        g.pieces.emplace_back(x, x + w);
        g.pieceInk.push_back(ink(bm, piece.text));
        std::vector<QString> texts;
        for (const KaraokeMora& m : piece.reading)
            texts.push_back(m.text);
        std::vector<std::pair<double, double>> ms = ReadingLayout(rm, texts, w);
        g.moraInk.emplace_back();
        for (const QString& t : texts)
            g.moraInk.back().push_back(ink(rm, t));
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
    const double shift = pad - left; // text x 0 in the image
    const double fullRubyH = QFontMetricsF(PixelFont(style_.fontFamily, rubyPx_)).height();
    const double fullBaseH = QFontMetricsF(PixelFont(style_.fontFamily, fontPx_)).height();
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
    const double textX = row == 0 ? margin_ : frame_.width() - margin_ - total;
    g.pos = QPointF(std::round(textX - shift), std::round(rowTop_[row] - pad));
    return g;
}

KaraokePainter::Art KaraokePainter::makeArt(int index) const {
    const KaraokeLine& line = timeline_.lines()[std::size_t(index)];
    Geometry g = geometry(index);
    const QFont base = PixelFont(style_.fontFamily, g.px);
    const QFont ruby = PixelFont(style_.fontFamily, g.rubyPx);
    QPainterPath path;
    for (std::size_t k = 0; k < line.pieces.size(); ++k) {
        const KaraokePiece& piece = line.pieces[k];
        path.addText(QPointF(g.pieces[k].first, g.baseBaseline), base, piece.text);
        for (std::size_t m = 0; m < piece.reading.size(); ++m)
            path.addText(QPointF(g.morae[k][m].first, g.rubyBaseline), ruby,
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
    const QFont font = PixelFont(style_.fontFamily, fontPx_);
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

// Copies the sung image over the unsung one on the columns [x0, x1) of a band.
struct Cuts {
    std::vector<std::pair<int, int>> spans;
    void add(double x0, double x1) {
        const int a = int(std::lround(x0)), b = int(std::lround(x1));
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
        Cuts base, ruby;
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
    const double w =
        QFontMetricsF(PixelFont(style_.fontFamily, t.px)).horizontalAdvance(timeline_.title());
    if (w > avail)
        t.px = int(t.px * avail / w);
    const QFontMetricsF fm(PixelFont(style_.fontFamily, t.px));
    t.pad = outlinePx_ + 1;
    t.ascent = fm.ascent();
    t.size = QSize(int(std::ceil(fm.horizontalAdvance(timeline_.title()) + 2 * t.pad)),
                   int(std::ceil(fm.height() + 2 * t.pad)));
    // In the middle of the frame, both ways.
    t.at = QPoint(int(std::lround((frame_.width() - t.size.width()) / 2.0)),
                  int(std::lround((frame_.height() - t.size.height()) / 2.0)));
    return t;
}

QRect KaraokePainter::paintTitle(QPainter& p) {
    const TitleGeometry t = titleGeometry();
    if (title_.isNull()) {
        QPainterPath path;
        path.addText(QPointF(t.pad, t.pad + t.ascent), PixelFont(style_.fontFamily, t.px),
                     timeline_.title());
        title_ = outlined(path, t.size, style_.unsung);
    }
    p.drawImage(t.at, title_);
    return QRect(t.at, title_.size());
}

} // namespace utamark
