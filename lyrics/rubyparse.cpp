#include "lyrics/rubyparse.h"

#include "lyrics/kana.h"
#include "lyrics/timetag.h"

#include <algorithm>

namespace utamark::rubyentries {

namespace {

// The captions a text makes when it is read as lyrics; empty when it holds a tag. A "↓" in
// it is a typed arrow, as in the lyrics: line ends are no captions.
QStringList captionsOf(QStringView text, const SymbolWidener& widen) {
    QStringList out;
    const QString line = NormalizeLine(text, widen);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const TokenSpan t = ScanToken(line, i);
        i = t.end - 1;
        if (!t.widenKana && IsTimeTag(t.text(line)))
            return {};
        out.push_back(t.caption(line));
    }
    return out;
}

// A tag at text[i]: its length (10), or 0 when none starts there.
int tagAt(QStringView text, qsizetype i) {
    return i + 10 <= text.size() && IsTimeTag(text.mid(i, 10)) ? 10 : 0;
}

// The morae of READING and their times. A tag first sets the time the others count from. After
// it, tags and "|" are the stops (a tag with the time of the mora after it, "|" without one);
// with neither, the kana rules split the reading. No mora may be empty.
bool parseReading(QStringView reading, Entry& e) {
    if (tagAt(reading, 0)) {
        e.ref = TagToMsec(reading.left(10));
        reading = reading.mid(10);
    }
    if (reading.isEmpty())
        return false;
    if (!reading.contains(u'[') && !reading.contains(u'|')) {
        e.kana = SplitMorae(reading);
        e.rel.assign(std::size_t(e.kana.size()), -1);
        return true;
    }
    QString piece;
    int pendingRel = -1;
    for (qsizetype i = 0; i < reading.size(); ++i) {
        const QChar c = reading[i];
        if (c != u'[' && c != u'|') {
            piece += c;
            continue;
        }
        if (piece.isEmpty() || (c == u'[' && !tagAt(reading, i)))
            return false; // a broken tag, or a stop first or two in a row
        e.kana.push_back(piece);
        e.rel.push_back(pendingRel);
        piece.clear();
        pendingRel = -1;
        if (c == u'[') {
            pendingRel = TagToMsec(reading.mid(i, 10));
            i += 9;
        }
    }
    if (piece.isEmpty())
        return false; // a stop with no mora after it
    e.kana.push_back(piece);
    e.rel.push_back(pendingRel);
    return true;
}

// A window bound: empty, or a tag.
bool parseBound(QStringView s, int& ms) {
    if (s.isEmpty()) {
        ms = -1;
        return true;
    }
    if (!IsTimeTag(s))
        return false;
    ms = TagToMsec(s);
    return true;
}

// Where the digits after the key end.
qsizetype digitsEnd(QStringView line) {
    qsizetype i = kRubyKey.size();
    while (i < line.size() && line[i].unicode() >= u'0' && line[i].unicode() <= u'9')
        ++i;
    return i;
}

} // namespace

bool LooksLikeRubyLine(QStringView line) {
    return line.size() > kRubyKey.size() &&
           line.left(kRubyKey.size()).compare(kRubyKey, Qt::CaseInsensitive) == 0 &&
           line[kRubyKey.size()].unicode() >= u'0' && line[kRubyKey.size()].unicode() <= u'9';
}

std::optional<int> RubyLineNumber(QStringView line) {
    if (!LooksLikeRubyLine(line))
        return std::nullopt;
    bool ok = false;
    const int n = line.mid(kRubyKey.size(), digitsEnd(line) - kRubyKey.size()).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool ParseEntry(QStringView line, Entry& e, const SymbolWidener& widen) {
    if (!line.startsWith(kRubyKey))
        return false;
    const std::optional<int> n = RubyLineNumber(line);
    const qsizetype digits = digitsEnd(line);
    if (!n || digits >= line.size() || line[digits] != u'=')
        return false;
    e.n = *n;
    const QList<QStringView> fields = line.mid(digits + 1).split(u',');
    if (fields.size() < 2 || fields.size() > 4)
        return false;
    e.base = captionsOf(fields[0], widen);
    if (e.base.isEmpty())
        return false;
    if (!parseBound(fields.size() > 2 ? fields[2] : QStringView(), e.start) ||
        !parseBound(fields.size() > 3 ? fields[3] : QStringView(), e.end))
        return false;
    if (fields[1] == fields[0]) {
        e.none = true;
        return true;
    }
    if (!parseReading(fields[1], e))
        return false;
    // A reading that is its base, split by the kana rules and timed nowhere after its first
    // mora, says no more than the base (a tag in front of it times nothing): no ruby, as the
    // writer would write it and as the editor refuses it.
    const QString plain = e.kana.join(QString());
    e.none = plain == fields[0] &&
             std::all_of(e.rel.begin() + 1, e.rel.end(), [](int r) { return r < 0; }) &&
             SplitMorae(plain) == e.kana;
    return true;
}
} // namespace utamark::rubyentries
