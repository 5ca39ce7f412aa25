#pragma once
// The rules the video and the preview share for a run of lyrics: where a reading's morae stand
// over its base, how neighbouring readings move apart, and how a wiped run of text is drawn.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <utility>
#include <vector>

class QPainter;

namespace utamark {

// Where the morae of a reading stand over a base `baseWidth` wide (x from the base's left
// edge, in the reading font): centred on the base, spread out when the base is wider than the
// reading by half a character or more, overhanging both sides evenly when it is narrower.
std::vector<std::pair<double, double>> ReadingLayout(const QFontMetricsF& reading,
                                                     const std::vector<QString>& morae,
                                                     double baseWidth);

// Where runs that stand in this order along a row begin once moved apart (readings over
// neighbouring bases): each moves from its natural span (left, right) as little as it takes to
// start where the one before ends and to stay within [minX, maxX]. A row too narrow for them
// all starts them at minX and leaves the last ones overlapping.
std::vector<double> SeparateSpans(const std::vector<std::pair<double, double>>& spans, double minX,
                                  double maxX);

// Draws `text` with its left edge at x = `left` and its baseline at `baseline`: the part left of
// `left + fraction * width` in `sung`, the rest in `unsung` (a transparent colour leaves it out).
void PaintWipedText(QPainter& p, const QFont& font, double left, double baseline,
                    const QString& text, double fraction, const QColor& unsung,
                    const QColor& sung);

} // namespace utamark
