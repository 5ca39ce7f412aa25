/*
 * Builds the bold cell font, at 16 points when no size is given, and measures cells in it. setFont
 * recomputes the height and clears the cached widths, which cellWidth then fills one caption at a
 * time.
 */
#include "ui/fonts.h"

namespace utamark {

QFont CellFont(const QString& family, int pointSize) {
    QFont f(family);
    f.setPointSize(pointSize > 0 ? pointSize : 16);
    f.setBold(true);
    return f;
}

// font_ is declared before metrics_, so metrics_ starts from the default font until setFont
// replaces both.
FontCellMetrics::FontCellMetrics(const QFont& font) : metrics_(font_) {
    setFont(font);
}

void FontCellMetrics::setFont(const QFont& font) {
    font_ = font;
    metrics_ = QFontMetrics(font_);
    height_ = metrics_.height() + 2 * kPadding;
    widths_.clear();
}

int FontCellMetrics::cellWidth(const QString& caption) const {
    auto it = widths_.constFind(caption);
    if (it != widths_.constEnd())
        return *it;
    const int w = metrics_.horizontalAdvance(caption) + 2 * kPadding;
    widths_.insert(caption, w);
    return w;
}

} // namespace utamark
