#include "lyrics/formats/writers.h"

#include "lyrics/formats/asscommon.h"
#include "lyrics/formats/exporttext.h"
#include "lyrics/sunglines.h"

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
    for (const SungLine& line : SungLinesOf(doc))
        s += u'[' + LrcTime(line.begin) + u']' + line.text() + u'\n';
    return s;
}

namespace {

// A piece as the reading is sung: its morae joined, or its text when it has none.
QString sungText(const SungPiece& piece) {
    if (piece.reading.empty())
        return piece.text;
    QString s;
    for (const SungMora& m : piece.reading)
        s += m.text;
    return s;
}

// A line of enhanced LRC: a word time in front of every stop that has a time (each mora of a
// reading when `readings`, else each piece), the line-end tag last.
QString elrcLine(const SungLine& line, bool readings) {
    QString s = u'[' + LrcTime(line.begin) + u']';
    const auto stamp = [&s](int ms) {
        if (ms >= 0)
            s += u'<' + LrcTime(ms) + u'>';
    };
    for (const SungPiece& piece : line.pieces) {
        if (!readings || piece.reading.empty()) {
            stamp(piece.begin);
            s += readings ? sungText(piece) : piece.text;
            continue;
        }
        for (const SungMora& m : piece.reading) {
            stamp(m.begin);
            s += m.text;
        }
    }
    stamp(line.endTag);
    return s + u'\n';
}

} // namespace

QString ElrcText(const LyricsDocument& doc, const ExportStyle&, const QString& title) {
    QString s = lrcHeader(title);
    for (const SungLine& line : SungLinesOf(doc))
        s += elrcLine(line, false);
    return s;
}

QString LrcReadingText(const LyricsDocument& doc, const ExportStyle&, const QString& title) {
    QString s = lrcHeader(title);
    for (const SungLine& line : SungLinesOf(doc)) {
        s += u'[' + LrcTime(line.begin) + u']';
        for (const SungPiece& piece : line.pieces)
            s += sungText(piece);
        s += u'\n';
    }
    return s;
}

QString ElrcReadingText(const LyricsDocument& doc, const ExportStyle&, const QString& title) {
    QString s = lrcHeader(title);
    for (const SungLine& line : SungLinesOf(doc))
        s += elrcLine(line, true);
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
    for (const SungLine& line : SungLinesOf(doc)) {
        s += QStringLiteral("Dialogue: 0,") + AssTime(line.begin) + u',' + AssTime(line.end) +
             QStringLiteral(",Default,,0,0,0,,");
        bool started = false; // a syllable was written
        const auto syllable = [&](int begin, int end) {
            if (begin >= 0)
                s += QStringLiteral("{\\kf%1}").arg(end / 10 - begin / 10); // no drift over a line
            else if (started)
                s += QStringLiteral("{\\kf0}"); // text after a reading is a syllable of its own
            started = true;
        };
        for (const SungPiece& piece : line.pieces) {
            if (piece.reading.empty()) {
                syllable(piece.begin, piece.end);
                s += AssEventText(piece.text);
                continue;
            }
            for (std::size_t m = 0; m < piece.reading.size(); ++m) {
                const SungMora& mora = piece.reading[m];
                // A mora in front of the line's first tag has no time of its own: it joins the
                // syllable before it.
                if (m > 0 && mora.begin < 0) {
                    s += AssEventText(mora.text);
                    continue;
                }
                syllable(mora.begin, mora.end);
                s += (m == 0 ? AssEventText(piece.text) + u'|' : QStringLiteral("#|")) +
                     AssEventText(mora.text);
            }
        }
        s += u'\n';
    }
    return s;
}

QString SrtText(const LyricsDocument& doc, const ExportStyle&, const QString&) {
    QString s;
    int n = 0;
    for (const SungLine& line : SungLinesOf(doc)) {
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
    for (const SungLine& line : SungLinesOf(doc)) {
        s += QString::number(++n) + u'\n' + VttTime(line.begin) + QStringLiteral(" --> ") +
             VttTime(line.end) + u'\n';
        // The first timed piece starts the cue; a timestamp must lie after the cue's start and
        // the timestamps before it, and not after its end, even where tags go back.
        bool first = true;
        int previous = line.begin;
        for (const SungPiece& piece : line.pieces) {
            if (piece.begin >= 0 && !first) {
                previous = std::clamp(piece.begin, previous, line.end);
                s += u'<' + VttTime(previous) + u'>';
            }
            if (piece.begin >= 0)
                first = false;
            if (piece.reading.empty()) {
                s += EscapeMarkup(piece.text);
                continue;
            }
            // The whole reading over its base; the morae's own times stay with the base's.
            s += QStringLiteral("<ruby>") + EscapeMarkup(piece.text) + QStringLiteral("<rt>") +
                 EscapeMarkup(sungText(piece)) + QStringLiteral("</rt></ruby>");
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
    const auto timing = [](int begin, int end) {
        return begin < 0 ? QString()
                         : QStringLiteral(" begin=\"%1\" end=\"%2\"").arg(VttTime(begin), VttTime(end));
    };
    for (const SungLine& line : SungLinesOf(doc)) {
        s += QStringLiteral("      <p begin=\"%1\" end=\"%2\">")
                 .arg(VttTime(line.begin), VttTime(line.end));
        for (const SungPiece& piece : line.pieces) {
            if (!piece.reading.empty()) {
                // A simple ruby container: one base and the one text that reads it (a
                // textContainer would pair only with a baseContainer). The morae keep their own
                // times as plain spans inside the text.
                s += QStringLiteral("<span tts:ruby=\"container\"%1><span tts:ruby=\"base\">")
                         .arg(timing(piece.begin, piece.end)) +
                     XmlText(piece.text) + QStringLiteral("</span><span tts:ruby=\"text\">");
                for (const SungMora& mora : piece.reading)
                    s += mora.begin < 0 ? XmlText(mora.text)
                                        : QStringLiteral("<span%1>").arg(timing(mora.begin, mora.end)) +
                                              XmlText(mora.text) + QStringLiteral("</span>");
                s += QStringLiteral("</span></span>");
                continue;
            }
            s += piece.begin < 0 ? XmlText(piece.text)
                                 : QStringLiteral("<span%1>").arg(timing(piece.begin, piece.end)) +
                                       XmlText(piece.text) + QStringLiteral("</span>");
        }
        s += QStringLiteral("</p>\n");
    }
    s += QStringLiteral("    </div>\n"
                        "  </body>\n"
                        "</tt>\n");
    return s;
}

} // namespace utamark
