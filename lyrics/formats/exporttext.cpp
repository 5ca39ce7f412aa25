#include "lyrics/formats/timedlines.h"

#include "lyrics/lineends.h"
#include "lyrics/rubylines.h"
#include "lyrics/timetag.h"

#include <algorithm>

namespace utamark {

namespace {

QString pad(int v, int width) {
    return QString::number(v).rightJustified(width, u'0');
}

// Hours, minutes, seconds and milliseconds of a time.
struct Clock {
    int h, m, s, ms;
    explicit Clock(int t) : h(t / 3600000), m(t / 60000 % 60), s(t / 1000 % 60), ms(t % 1000) {}
};

} // namespace

QString TimedLine::text() const {
    QString s;
    for (const TimedSpan& span : spans)
        s += span.text;
    return s;
}

namespace {

// Ends of the lines and of their spans, once the spans are known.
void finishLines(std::vector<TimedLine>& lines) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        TimedLine& l = lines[n];
        int lastBegin = l.begin;
        for (const TimedSpan& span : l.spans)
            if (span.begin >= 0)
                lastBegin = span.begin;
        if (l.endTag >= 0)
            l.end = l.endTag;
        else if (n + 1 < lines.size())
            l.end = lines[n + 1].begin;
        else
            l.end = ClampTagMsec(std::int64_t(lastBegin) + kLastLineHoldMs);
        // Tags out of order must still give a line and spans that do not run backwards: the line
        // lasts at least until the latest tag on it.
        for (const TimedSpan& span : l.spans)
            l.end = std::max(l.end, span.begin);
        int next = l.end;
        bool nextFound = false;
        for (std::size_t k = l.spans.size(); k-- > 0;) {
            TimedSpan& span = l.spans[k];
            span.end = nextFound ? std::max(next, span.begin) : l.end;
            if (span.begin >= 0) {
                next = span.begin;
                nextFound = true;
            }
        }
    }
}

// The timed lines, with each base and its timed morae as spans of their own when `readings`.
std::vector<TimedLine> collectLines(const LyricsDocument& doc, bool readings) {
    std::vector<TimedLine> lines;
    const int last = std::min<int>(doc.state.LastCell, int(doc.obj.size()) - 1);
    TimedLine line;
    bool tagged = false;
    bool afterRuby = false;
    const auto timed = [&](int ms) {
        if (ms >= 0 && !tagged) {
            line.begin = ms;
            tagged = true;
        }
    };
    for (int i = 1; i <= last; ++i) {
        const Cell& cell = doc.obj[i];
        const bool hasTag = !cell.ToolTipText.isEmpty();
        const bool lineEnd = doc.isLineEndCaption(i);
        const Ruby* ruby = readings && !lineEnd ? doc.RubyAt(i) : nullptr;
        if (ruby && ruby->firstCell == i) {
            const int ms = hasTag ? TagToMsec(cell.ToolTipText) : -1;
            timed(ms);
            TimedSpan base{QString(), ms, 0};
            for (int c = ruby->firstCell; c <= ruby->lastCell; ++c)
                base.text += doc.obj[std::size_t(c)].Caption;
            line.spans.push_back(std::move(base));
            for (int k = 0; k < int(ruby->morae.size()); ++k) {
                const int moraMs = k == 0 ? -1 : MoraMsec(doc, *ruby, k);
                if (moraMs >= 0) {
                    timed(moraMs);
                    TimedSpan mora{QString(), moraMs, 0};
                    mora.rubyContinues = true;
                    line.spans.push_back(std::move(mora));
                }
                line.spans.back().ruby += ruby->morae[std::size_t(k)].kana;
            }
            i = ruby->lastCell;
            afterRuby = true;
            continue;
        }
        if (!lineEnd) {
            const int ms = hasTag ? TagToMsec(cell.ToolTipText) : -1;
            timed(ms);
            if (hasTag || line.spans.empty() || afterRuby)
                line.spans.push_back({QString(), ms, 0});
            line.spans.back().text += cell.Caption;
            afterRuby = false;
        }
        if (lineEnd || i == last) {
            if (tagged) {
                line.endTag = lineEnd && hasTag ? TagToMsec(cell.ToolTipText) : -1;
                lines.push_back(std::move(line));
            }
            line = TimedLine{};
            tagged = false;
            afterRuby = false;
        }
    }
    finishLines(lines);
    return lines;
}

} // namespace

std::vector<TimedLine> TimedLines(const LyricsDocument& doc) {
    return collectLines(doc, false);
}

std::vector<TimedLine> TimedRubyLines(const LyricsDocument& doc) {
    return collectLines(doc, !doc.rubies.empty());
}

QString LrcTime(int ms) {
    return pad(ms / 60000, 2) + u':' + pad(ms / 1000 % 60, 2) + u'.' + pad(ms % 1000 / 10, 2);
}

QString AssTime(int ms) {
    const Clock c(ms);
    return QString::number(c.h) + u':' + pad(c.m, 2) + u':' + pad(c.s, 2) + u'.' +
           pad(c.ms / 10, 2);
}

QString SrtTime(int ms) {
    const Clock c(ms);
    return pad(c.h, 2) + u':' + pad(c.m, 2) + u':' + pad(c.s, 2) + u',' + pad(c.ms, 3);
}

QString VttTime(int ms) {
    const Clock c(ms);
    return pad(c.h, 2) + u':' + pad(c.m, 2) + u':' + pad(c.s, 2) + u'.' + pad(c.ms, 3);
}

QString TitleLine(const QString& title) {
    QString s;
    s.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        const char16_t c = title[i].unicode();
        if (const qsizetype k = LineBreakLength(title, i)) {
            s += u' ';
            i += k - 1;
        } else {
            s += c == 0x2028 || c == 0x0085 ? QChar(u' ') : title[i];
        }
    }
    return s;
}

QString EscapeMarkup(const QString& text, bool quotes) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&')
            s += QStringLiteral("&amp;");
        else if (c == u'<')
            s += QStringLiteral("&lt;");
        else if (c == u'>')
            s += QStringLiteral("&gt;");
        else if (c == u'"' && quotes)
            s += QStringLiteral("&quot;");
        else
            s += c;
    }
    return s;
}

QString XmlText(const QString& text) {
    QString s = EscapeMarkup(text, true);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool pairedHigh =
            QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        if (pairedHigh) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF ||
            QChar::isSurrogate(c))
            s[i] = QChar::ReplacementCharacter;
    }
    return s;
}

} // namespace utamark
