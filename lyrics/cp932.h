#pragma once
// Code page 932 exactly as Windows maps it, both ways.
//
// ICU's "windows-31j" is close but not exact: it swaps the control bytes 0x1A, 0x1C and 0x7F,
// has nothing for 0x80, 0xA0 and 0xFD-0xFF (Windows: U+0080, U+F8F0-U+F8F3), and its stop
// callback silently skips default-ignorable characters (U+200B, U+FEFF, variation selectors...)
// instead of reporting them. So the double-byte table is taken from ICU once, and everything
// else is done here: single bytes as Windows has them, every character without a code reported.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace utamark {

struct Cp932Decoded {
    QString text;
    int invalidBytes = 0; // byte sequences that map to nothing, each read as U+FFFD
    int nulBytes = 0;
};

Cp932Decoded DecodeCp932(QByteArrayView bytes);

enum class Cp932Mapping {
    // Only characters that read back as themselves.
    Exact,
    // Also the usual look-alikes (U+301C WAVE DASH as 0x8160, which reads back as U+FF5E): the
    // reader of a lyric sees the same character, so this is fine for text but not for names.
    LookAlikes,
};

struct Cp932Encoded {
    QByteArray bytes;
    QString unencodable; // each character without a code, once, in order of appearance
};

Cp932Encoded EncodeCp932(QStringView text, Cp932Mapping mapping);

// True when the character has an exact code (reads back as itself).
bool IsCp932Char(char32_t c);

} // namespace utamark
