/*
 * Copies the Settings fields that the cell layout and the export style read into their own
 * records, one field at a time, so that code never takes a Settings record.
 */
#include "settings/corevalues.h"

namespace utamark {

CellLayout CellLayoutFrom(const Settings& s) {
    CellLayout l;
    l.LeftMargin = s.LeftMargin;
    l.LineSpacing = s.LineSpacing;
    l.WideSymbols = s.WideSymbols;
    return l;
}

ExportStyle ExportStyleFrom(const Settings& s) {
    ExportStyle style;
    style.TextFontName = s.TextFontName;
    style.TextFontSize = s.TextFontSize;
    style.EditFontSize = s.EditFontSize;
    style.ActiveColor = s.ActiveColor;
    style.ActiveLineColor = s.ActiveLineColor;
    style.PreviewBackColor = s.PreviewBackColor;
    return style;
}

} // namespace utamark
