/*
 * Layout and drawing rules for lyric text that work on any QPainter: where a reading's morae stand
 * over their base text, how spans are pushed apart within bounds, and how text is drawn with a
 * wipe between its unsung and sung colours.
 */
#include "render/textrules.h"

#include <QPainter>
#include <algorithm>

namespace utamark {

// Each range is relative to the base's left edge. Example: morae 10 wide over a base 60 wide with
// a reading height of 20. The room of 40 is at least 10, so the morae spread with a gap of 20 and
// stand at (10,20) and (40,50). A single mora, or a reading wider than its base, is centred and
// may overhang both sides.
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

// Returns each span's new left edge. The forward pass pushes spans right past the previous span
// and minX; the backward pass pulls them left from maxX. When the spans can't fit, the last clamp
// lets minX win: spans (0,10) and (5,15) in 0..100 give 0 and 10.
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

// Draws the text twice, each time clipped to one side of the split. The unsung part is skipped
// when its colour is transparent or the text is fully sung. The sung clip starts one line height
// left of the text so glyphs that overhang left aren't cut. Both clips reach one ascent plus a
// line height above the baseline and are three line heights tall.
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

} // namespace utamark
