#pragma once
// Half-width and full-width forms as the lyrics reader uses them.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace utamark {

// Narrows text to half-width forms: full-width ASCII to ASCII, the ideographic space to a space,
// full-width katakana and 。「」、・ー゛゜ to their half-width forms, a voiced or semi-voiced
// katakana to base + sound mark (ガ → ｶﾞ). Everything else stays. When `origin` is given, it
// receives for each character of the result the index of the character it came from.
QString NarrowText(QStringView text, std::vector<qsizetype>* origin = nullptr);
// The same into a buffer that is reused from line to line.
void NarrowTextInto(QStringView text, QString& out, std::vector<qsizetype>* origin = nullptr);

// The full-width form of one character: ASCII symbols and letters to U+FF01–U+FF5E, a space to
// U+3000, a half-width kana or sound mark to its full-width form; anything else unchanged.
QChar WidenChar(QChar c);

// A half-width kana followed by a sound mark, as one full-width character where one exists
// (ｶﾞ → ガ, ﾊﾟ → パ, ｳﾞ → ヴ); otherwise the full-width kana and the full-width sound mark.
QString WidenKanaPair(QChar kana, QChar mark);

// The morae of a reading by the kana rules: every character is a mora of its own except the small
// ゃゅょぁぃぅぇぉゎ (and their katakana), which join the one before, and the sound marks, which
// join the character they mark. っ, ん and ー are morae of their own.
QStringList SplitMorae(QStringView reading);

inline bool isHalfWidthKana(char16_t c) { return c >= 0xFF61 && c <= 0xFF9D; }
inline bool isSoundMark(char16_t c) { return c == 0xFF9E || c == 0xFF9F; }

} // namespace utamark
