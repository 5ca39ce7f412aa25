/*
 * Turns millisecond times into the clock strings of LRC, ASS, SRT and WebVTT, flattens a title to
 * one line, and escapes text for markup. The four time writers share pad and Clock. XmlText builds
 * on EscapeMarkup, so its replacement pass runs over text that is already escaped, where the
 * entities add only ASCII.
 */
#include "lyrics/formats/exporttext.h"

#include "lyrics/lineends.h"

#include <algorithm>

namespace utamark {

namespace {

// Pads with zeros on the left only; a number already wider than `width` is kept whole, so 100
// minutes gives "100".
QString pad(int v, int width) {
    return QString::number(v).rightJustified(width, u'0');
}

// Hours, minutes, seconds and milliseconds of a time.
struct Clock {
    int h, m, s, ms;
    // Hours are never wrapped: 90000000 gives h 25. For 83450 this gives h 0, m 1, s 23, ms 450.
    explicit Clock(int t) : h(t / 3600000), m(t / 60000 % 60), s(t / 1000 % 60), ms(t % 1000) {}
};

} // namespace

QString LrcTime(int ms) {
    // Minutes are not carried into hours, and hundredths are cut, not rounded: 83459 gives
    // "01:23.45".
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
        // A nonzero k is the length of the line end at i; stepping k - 1 more units makes a CR LF
        // one space.
        if (const qsizetype k = LineBreakLength(title, i)) {
            s += u' ';
            i += k - 1;
        } else {
            // U+2028 and U+0085 become a space here as well, whether or not LineBreakLength counts
            // them.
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
        // A high surrogate followed by a low one is a valid pair: both are kept and the low one is
        // skipped.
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
