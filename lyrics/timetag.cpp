#include "lyrics/timetag.h"

namespace utamark {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A two-character field read as a number: leading spaces are allowed, then digits; anything
// else makes the field unreadable.
bool readField(QStringView field, int& value) {
    qsizetype i = 0;
    while (i < field.size() && field[i] == u' ')
        ++i;
    if (i == field.size())
        return false;
    int v = 0;
    for (; i < field.size(); ++i) {
        if (!isDigit(field[i]))
            return false;
        v = v * 10 + (field[i].unicode() - u'0');
    }
    value = v;
    return true;
}

QString twoDigits(std::int64_t v) { return QString::number(v).rightJustified(2, u'0'); }

} // namespace

int TagToMsec(QStringView tag) {
    if (tag.size() < 9)
        return 0;
    int m = 0, s = 0, c = 0;
    if (!readField(tag.mid(1, 2), m) || !readField(tag.mid(4, 2), s) ||
        !readField(tag.mid(7, 2), c))
        return 0;
    return m * 60000 + s * 1000 + c * 10;
}

QString MsecToTimeText(std::int64_t msec) {
    msec = ShownMsec(msec);
    const std::int64_t minutes = msec / 60000;
    const std::int64_t rest = msec % 60000;
    return twoDigits(minutes) + u':' + twoDigits(rest / 1000) + u':' + twoDigits(rest % 1000 / 10);
}

QString MsecToTag(int msec) {
    // Every stored tag passes here, thousands at a time in a shift: one allocation for the
    // usual two-digit minutes.
    if (msec < 0 || msec >= 100 * 60000)
        return u'[' + MsecToTimeText(msec) + u']';
    const int m = msec / 60000, s = msec % 60000 / 1000, c = msec % 1000 / 10;
    const char16_t text[10] = {u'[', char16_t(u'0' + m / 10), char16_t(u'0' + m % 10),
                               u':', char16_t(u'0' + s / 10), char16_t(u'0' + s % 10),
                               u':', char16_t(u'0' + c / 10), char16_t(u'0' + c % 10),
                               u']'};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

bool IsTimeTag(QStringView t) {
    return t.size() == 10 && t[0] == u'[' && isDigit(t[1]) && isDigit(t[2]) && t[3] == u':' &&
           isDigit(t[4]) && isDigit(t[5]) && t[6] == u':' && isDigit(t[7]) && isDigit(t[8]) &&
           t[9] == u']';
}

} // namespace utamark
