#pragma once
// What the text export formats share: their ways of writing a time, a title and markup.

#include <QString>
#include <vector>

namespace utamark {

// 83450 as "01:23.45" (LRC), "0:01:23.45" (ASS), "00:01:23,450" (SRT), "00:01:23.450" (WebVTT,
// TTML).
QString LrcTime(int ms);
QString AssTime(int ms);
QString SrtTime(int ms);
QString VttTime(int ms);

// A title on one line, as every header that carries it needs: each line end (CR LF as one, and
// the Unicode line and paragraph separators) as a space.
QString TitleLine(const QString& title);

// "&", "<" and ">" as entities, and '"' too when `quotes` (XML and WebVTT text).
QString EscapeMarkup(const QString& text, bool quotes = false);
// EscapeMarkup for XML, with the characters XML 1.0 cannot hold (C0 controls other than tab
// and line breaks, U+FFFE, U+FFFF, unpaired surrogates) as U+FFFD.
QString XmlText(const QString& text);

} // namespace utamark
