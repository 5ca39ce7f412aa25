#pragma once
// Which reading of bytes that are valid both as UTF-8 and as code page 932 is the text: short
// code page 932 texts are often valid UTF-8 ("竊，" is E2 86 81 43, also "ↁC"), so validity
// alone does not tell.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace utamark {

// Characters of `text` that Japanese lyrics do not hold: C1 controls, private use, U+FFFD,
// and, for characters code page 932 has no code for, scripts other than Latin, Greek,
// Cyrillic, Han, kana and Hangul, Roman-numeral forms, CJK extension A, and Latin-1 or other
// two-byte-UTF-8 characters that stand away from any Latin word (those are the UTF-8 reading
// of half-width katakana: "ﾃｽ" is C3 BD, "ý").
int ImplausibleCharacters(QStringView text);

// True when the code page 932 reading of `bytes` is the more plausible one: it holds fewer
// implausible characters, or as many and ICU's charset detector rates Shift_JIS above UTF-8.
bool PreferCp932Reading(QByteArrayView bytes, QStringView utf8, QStringView cp932);

} // namespace utamark
