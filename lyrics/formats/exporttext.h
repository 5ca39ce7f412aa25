#pragma once
// The document as timed lines, the common ground of the line-timed export formats: each line
// that carries a tag on a character, with its text split at the tagged cells.

#include "lyrics/document.h"

#include <QString>
#include <vector>

namespace utamark {

// A run of text from a tagged cell up to the next tagged cell of the line. Text in front of the
// line's first tag stands in a span of its own with begin -1.
struct TimedSpan {
    QString text;
    int begin = -1; // ms
    int end = 0;    // ms: the next timed span's begin, the line's end for the last one
    // Only in TimedRubyLines: the reading sung in this span. A base's span holds the base in
    // `text` and its first mora in `ruby`; every later timed mora is a span of its own with no
    // text that continues the base. Untimed morae join the mora before them. A span without a
    // time after a base stands alone (begin -1).
    QString ruby;
    bool rubyContinues = false;
};

struct TimedLine {
    int begin = 0;   // ms of the first tag on a character
    int end = 0;     // ms, never before the last span's begin
    int endTag = -1; // ms of the line-end cell's own tag, -1 when it has none
    std::vector<TimedSpan> spans;
    QString text() const;
};

// How long the last line stays when nothing ends it: no tag on its line end, no line after it.
inline constexpr int kLastLineHoldMs = 3000;

// The lines that carry a tag on a character; a line with no such tag is left out (its text has
// no time to be shown at). A line ends at its line-end tag, else at the next timed line's
// begin, else kLastLineHoldMs after its last tag.
std::vector<TimedLine> TimedLines(const LyricsDocument& doc);
// The same lines with the readings: a base and each of its timed morae as spans (see TimedSpan).
// The other cells of a base are part of its span, their own tags unused.
std::vector<TimedLine> TimedRubyLines(const LyricsDocument& doc);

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
