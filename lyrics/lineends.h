#pragma once
// The one rule for line ends: CR LF, a lone CR, a lone LF and U+2029 (the paragraph separator a
// text control may hand over) each end a line. Everything that splits or rewrites lines uses it.

#include <QStringView>

namespace utamark {

inline bool IsLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\r' || u == u'\n' || u == 0x2029;
}

// The length of the line end that starts at text[i]: 2 for CR LF, 1 for the others, 0 when
// text[i] ends no line.
inline qsizetype LineBreakLength(QStringView text, qsizetype i) {
    if (i >= text.size() || !IsLineBreak(text[i]))
        return 0;
    return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
}

// Calls f(line, lineStart) for every line of the text. A line end at the very end starts no
// further line, so "a\r\nb\r\n" and "a\r\nb" are both two lines, and "" is none.
template <typename F> void ForEachLine(QStringView text, F&& f) {
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (const qsizetype k = LineBreakLength(text, i)) {
            f(text.mid(start, i - start), start);
            i += k - 1;
            start = i + 1;
        }
    }
    if (start < n)
        f(text.mid(start), start);
}

} // namespace utamark
