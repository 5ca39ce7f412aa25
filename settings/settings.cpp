/*
 * Builds the default record one field at a time. CreateIniFile writes it, and ParseSettingsText
 * takes its WideSymbols when the file's symbols are refused.
 */
#include "settings/settings.h"

namespace utamark {

Settings DefaultSettings() {
    Settings s;
    s.LineSpacing = 10;
    s.LeftMargin = 5;
    s.EditFontName = QStringLiteral("ＭＳ ゴシック");
    s.EditFontSize = 16;
    s.NoTagColor = 12632256;
    s.TagColor = 16777152;
    s.NewTagColor = 12640511;
    s.ErrorTagColor = 8421631;
    s.CursorColor = 255;
    s.CharColor = 0;
    s.ViewBackColor = 16777215;
    s.TextFontName = QStringLiteral("ＭＳ ゴシック");
    s.TextFontSize = 14;
    s.ActiveColor = 16777215;
    s.ActiveLineColor = 8421504;
    s.InactiveColor = 4210752;
    s.PreviewBackColor = 0;
    s.InputCorrection = 0;
    s.AutoLoad = 0;
    s.StartupSize = QStringLiteral("640x480");
    s.RewindSeconds = 5;
    s.ForwardSeconds = 5;
    // Holds none of "[", "]", ":" or the digits, so RefusedWideSymbols accepts it; the quote and
    // the backslash are escaped in the literal.
    s.WideSymbols = QStringLiteral("!\"#$%&'()-^~\\|`{};+*<>,.?/_");
    return s;
}

} // namespace utamark
