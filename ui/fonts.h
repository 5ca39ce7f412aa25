#pragma once
// Fonts of the editor: the Windows font names that settings files hold, mapped onto installed
// Japanese fonts, and cell metrics measured in the cell font.

#include "lyrics/document.h"
#include "render/fontnames.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>

namespace utamark {

// The bold cell font of the standard view.
QFont CellFont(const QString& family, int pointSize);

// Cell sizes in the cell font: the caption's extent plus the border and a little room.
class FontCellMetrics final : public CellMetrics {
public:
    explicit FontCellMetrics(const QFont& font = CellFont(QString(), 16));
    void setFont(const QFont& font);
    const QFont& font() const { return font_; }
    int cellWidth(const QString& caption) const override;
    int cellHeight() const override { return height_; }

    static constexpr int kPadding = 3; // border and room on each side

private:
    QFont font_;
    QFontMetrics metrics_;
    int height_ = 0;
    mutable QHash<QString, int> widths_; // captions repeat: measure each once
};

} // namespace utamark
