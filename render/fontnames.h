#pragma once
// The Windows font names that settings files hold, mapped onto installed Japanese fonts.

namespace utamark {

// Lets "ＭＳ ゴシック" and its relatives find an installed Japanese font. Call once after the
// application object exists.
void InstallFontSubstitutes();

} // namespace utamark
