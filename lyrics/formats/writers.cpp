#include "lyrics/formats/writers.h"

#include "lyrics/formats/asscommon.h"
#include "lyrics/formats/timedlines.h"

#include <algorithm>
#include <cmath>

namespace utamark {

namespace {

QString lrcHeader(const QString& title) {
    return title.isEmpty() ? QString()
                           : QStringLiteral("[ti:") + TitleLine(title) + QStringLiteral("]\n");
}

// SRT has no escapes, and a cue line holding "-->" reads as a timing line: its ">" goes full
// width, as ASS's markup characters do.
QString srtText(QString text) {
    text.replace(QStringLiteral("-->"), QStringLiteral("--＞"));
    return text;
}

} // namespace

QString LrcText(const LyricsDocument& doc, const ExportStyle&, const QString& title) {
    QString s = lrcHeader(title);
    for (const TimedLine& line : TimedLines(doc))
        s += u'[' + LrcTime(line.begin) + u']' + line.text() + u'\n';
    return s;
}

QString ElrcText(const LyricsDocument& doc, const ExportStyle&, const QString& title) {
    QString s = lrcHeader(title);
    for (const TimedLine& line : TimedLines(doc)) {
        s += u'[' + LrcTime(line.begin) + u']';
        for (const TimedSpan& span : line.spans) {
            if (span.begin >= 0)
                s += u'<' + LrcTime(span.begin) + u'>';
            s += span.text;
        }
        if (line.endTag >= 0)
            s += u'<' + LrcTime(line.endTag) + u'>';
        s += u'\n';
    }
    return s;
}

namespace {

// The reading of a base and of the morae that continue it, from span k on; `next` receives the
// span after them.
QString readingFrom(const std::vector<TimedSpan>& spans, std::size_t k, std::size_t& next) {
    QString r = spans[k].ruby;
    next = k + 1;
    while (next < spans.size() && spans[next].rubyContinues)
        r += spans[next++].ruby;
    return r;
}

} // namespace

QString LrcReadingText(const LyricsDocument& doc, const ExportStyle&, const QString& title) {
    QString s = lrcHeader(title);
    for (const TimedLine& line : TimedRubyLines(doc)) {
        s += u'[' + LrcTime(line.begin) + u']';
        for (const TimedSpan& span : line.spans)
            s += span.ruby.isEmpty() && !span.rubyContinues ? span.text : span.ruby;
        s += u'\n';
    }
    return s;
}

QString ElrcReadingText(const LyricsDocument& doc, const ExportStyle&, const QString& title) {
    QString s = lrcHeader(title);
    for (const TimedLine& line : TimedRubyLines(doc)) {
        s += u'[' + LrcTime(line.begin) + u']';
        for (const TimedSpan& span : line.spans) {
            if (span.begin >= 0)
                s += u'<' + LrcTime(span.begin) + u'>';
            s += span.ruby.isEmpty() && !span.rubyContinues ? span.text : span.ruby;
        }
        if (line.endTag >= 0)
            s += u'<' + LrcTime(line.endTag) + u'>';
        s += u'\n';
    }
    return s;
}

QString AssTemplateText(const LyricsDocument& doc, const ExportStyle& style,
                        const QString& title) {
    // Points at 96 dpi against a 360-line script: about the size the preview shows.
    const int fontSize = std::max(1, int(std::lround(style.TextFontSize * 96.0 / 72.0)));
    QString s = QStringLiteral("[Script Info]\n"
                               "; Karaoke lyrics written by Utamark\n"
                               "Title: %1\n"
                               "ScriptType: v4.00+\n"
                               "WrapStyle: 0\n"
                               "ScaledBorderAndShadow: yes\n"
                               "PlayResX: 640\n"
                               "PlayResY: 360\n"
                               "\n"
                               "[V4+ Styles]\n"
                               "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                               "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, "
                               "ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                               "Alignment, MarginL, MarginR, MarginV, Encoding\n")
                    .arg(title.isEmpty() ? QStringLiteral("Utamark") : TitleLine(title));
    // Sung characters take the preview's sung colour, the rest of the line the line's colour.
    s += QStringLiteral("Style: Default,%1,%2,%3,%4,%5,%5,0,0,0,0,100,100,0,0,1,2,0,2,20,20,24,1\n")
             .arg(AssFontName(style.TextFontName))
             .arg(fontSize)
             .arg(AssColour(style.ActiveColor), AssColour(style.ActiveLineColor),
                  AssColour(style.PreviewBackColor));
    s += QStringLiteral("\n[Events]\n"
                        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
                        "Effect, Text\n");
    // Readings in the furigana form of karaoke templaters: "BASE|mora" for a base and its first
    // mora, "#|mora" for each later mora that continues it.
    for (const TimedLine& line : TimedRubyLines(doc)) {
        s += QStringLiteral("Dialogue: 0,") + AssTime(line.begin) + u',' + AssTime(line.end) +
             QStringLiteral(",Default,,0,0,0,,");
        for (std::size_t k = 0; k < line.spans.size(); ++k) {
            const TimedSpan& span = line.spans[k];
            if (span.begin >= 0)
                s += QStringLiteral("{\\kf%1}").arg((span.end - span.begin) / 10);
            else if (k > 0)
                s += QStringLiteral("{\\kf0}"); // text after a reading is a syllable of its own
            if (span.rubyContinues)
                s += QStringLiteral("#|") + AssEventText(span.ruby);
            else if (!span.ruby.isEmpty())
                s += AssEventText(span.text) + u'|' + AssEventText(span.ruby);
            else
                s += AssEventText(span.text);
        }
        s += u'\n';
    }
    return s;
}

QString SrtText(const LyricsDocument& doc, const ExportStyle&, const QString&) {
    QString s;
    int n = 0;
    for (const TimedLine& line : TimedLines(doc)) {
        s += QString::number(++n) + u'\n' + SrtTime(line.begin) + QStringLiteral(" --> ") +
             SrtTime(line.end) + u'\n' + srtText(line.text()) + QStringLiteral("\n\n");
    }
    return s;
}

QString VttText(const LyricsDocument& doc, const ExportStyle&, const QString& title) {
    QString s = QStringLiteral("WEBVTT");
    if (!title.isEmpty())
        s += u' ' + TitleLine(title).replace(QStringLiteral("-->"), QStringLiteral("->"));
    s += QStringLiteral("\n\n");
    int n = 0;
    for (const TimedLine& line : TimedRubyLines(doc)) {
        s += QString::number(++n) + u'\n' + VttTime(line.begin) + QStringLiteral(" --> ") +
             VttTime(line.end) + u'\n';
        // The first tagged cell starts the cue; a timestamp must lie after the cue's start and
        // the timestamps before it, and not after its end, even where tags go back.
        bool first = true;
        int previous = line.begin;
        for (std::size_t k = 0; k < line.spans.size();) {
            const TimedSpan& span = line.spans[k];
            if (span.begin >= 0 && !first) {
                previous = std::clamp(span.begin, previous, line.end);
                s += u'<' + VttTime(previous) + u'>';
            }
            if (span.begin >= 0)
                first = false;
            if (span.ruby.isEmpty() || span.rubyContinues) {
                s += EscapeMarkup(span.text);
                ++k;
                continue;
            }
            // The whole reading over its base; the morae's own times stay with the base's.
            std::size_t next = k;
            const QString reading = readingFrom(line.spans, k, next);
            s += QStringLiteral("<ruby>") + EscapeMarkup(span.text) + QStringLiteral("<rt>") +
                 EscapeMarkup(reading) + QStringLiteral("</rt></ruby>");
            k = next;
        }
        s += QStringLiteral("\n\n");
    }
    return s;
}

QString TtmlText(const LyricsDocument& doc, const ExportStyle&, const QString& title) {
    const bool rubies = !doc.rubies.empty();
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<tt xmlns=\"http://www.w3.org/ns/ttml\" "
                               "xmlns:ttm=\"http://www.w3.org/ns/ttml#metadata\" ") +
                (rubies ? QStringLiteral("xmlns:tts=\"http://www.w3.org/ns/ttml#styling\" ")
                        : QString()) +
                QStringLiteral("xml:lang=\"ja\" timeBase=\"media\">\n"
                               "  <head>\n"
                               "    <metadata>\n"
                               "      <ttm:title>") +
                XmlText(TitleLine(title)) +
                QStringLiteral("</ttm:title>\n"
                               "    </metadata>\n"
                               "  </head>\n"
                               "  <body>\n"
                               "    <div>\n");
    const auto timing = [](const TimedSpan& span, int end) {
        return span.begin < 0 ? QString()
                              : QStringLiteral(" begin=\"%1\" end=\"%2\"")
                                    .arg(VttTime(span.begin), VttTime(end));
    };
    for (const TimedLine& line : TimedRubyLines(doc)) {
        s += QStringLiteral("      <p begin=\"%1\" end=\"%2\">")
                 .arg(VttTime(line.begin), VttTime(line.end));
        for (std::size_t k = 0; k < line.spans.size(); ++k) {
            const TimedSpan& span = line.spans[k];
            if (!span.ruby.isEmpty() && !span.rubyContinues) {
                // A simple ruby container: one base and the one text that reads it (a
                // textContainer would pair only with a baseContainer). The morae keep their own
                // times as plain spans inside the text.
                std::size_t next = k;
                readingFrom(line.spans, k, next);
                const int end = line.spans[next - 1].end;
                s += QStringLiteral("<span tts:ruby=\"container\"%1><span tts:ruby=\"base\">")
                         .arg(timing(span, end)) +
                     XmlText(span.text) + QStringLiteral("</span><span tts:ruby=\"text\">");
                for (std::size_t m = k; m < next; ++m) {
                    const TimedSpan& mora = line.spans[m];
                    s += mora.begin < 0 ? XmlText(mora.ruby)
                                        : QStringLiteral("<span%1>").arg(timing(mora, mora.end)) +
                                              XmlText(mora.ruby) + QStringLiteral("</span>");
                }
                s += QStringLiteral("</span></span>");
                k = next - 1;
                continue;
            }
            if (span.begin < 0) {
                s += XmlText(span.text);
                continue;
            }
            s += QStringLiteral("<span begin=\"%1\" end=\"%2\">")
                     .arg(VttTime(span.begin), VttTime(span.end)) +
                 XmlText(span.text) + QStringLiteral("</span>");
        }
        s += QStringLiteral("</p>\n");
    }
    s += QStringLiteral("    </div>\n"
                        "  </body>\n"
                        "</tt>\n");
    return s;
}

} // namespace utamark
