#include "lyrics/rubylines.h"

#include "lyrics/kana.h"
#include "lyrics/lineends.h"
#include "lyrics/reader.h"
#include "lyrics/timetag.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <numeric>

namespace utamark {

namespace {

constexpr QStringView kRubyKey = u"@Ruby";

// The captions a text makes when it is read as lyrics; empty when it holds a tag.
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

int cellMsec(const LyricsDocument& doc, int cell) {
    const QString& tag = doc.obj[std::size_t(cell)].ToolTipText;
    return tag.isEmpty() ? -1 : TagToMsec(tag);
}

// For every cell, the time of the nearest tag before it; -1 when none comes before.
std::vector<int> tagsBefore(const LyricsDocument& doc) {
    std::vector<int> before(std::size_t(doc.state.LastCell) + 2, -1);
    int last = -1;
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        before[std::size_t(i)] = last;
        const int ms = cellMsec(doc, i);
        if (ms >= 0)
            last = ms;
    }
    return before;
}

// Where a base may stand: its cells match the captions in a row, on one line.
struct Occurrence {
    int first = 0;
    int last = 0;
};

// Finds the occurrences of every base in the same way for reading and writing: longer bases
// first (then in text order), each base's occurrences left to right without overlapping each
// other or a cell that an earlier base took. `take` decides per base which of its occurrences
// take their cells (those that got a ruby).
class OccurrenceFinder {
public:
    OccurrenceFinder(const LyricsDocument& doc, const std::vector<QStringList>& bases)
        : doc_(doc), taken_(std::size_t(doc.state.LastCell) + 2, false) {
        QHash<QString, int> wanted;
        for (const QStringList& b : bases)
            if (!b.isEmpty())
                wanted.insert(b.front(), 0);
        for (int i = 1; i <= doc.state.LastCell; ++i) {
            const QString& c = doc.obj[std::size_t(i)].Caption;
            if (wanted.contains(c) && !doc.isLineEndCaption(i))
                starts_[c].push_back(i);
        }
    }

    // Every place the base occurs, ignoring what other bases took.
    std::vector<Occurrence> all(const QStringList& base) const {
        std::vector<Occurrence> out;
        const auto it = starts_.find(base.front());
        if (it == starts_.end())
            return out;
        const int n = int(base.size());
        for (int s : it->second) {
            if (s + n - 1 > doc_.state.LastCell)
                break;
            bool match = true;
            for (int k = 1; k < n && match; ++k) {
                const int c = s + k;
                match = !doc_.isLineEndCaption(c) && doc_.obj[std::size_t(c)].Caption == base[k];
            }
            if (match)
                out.push_back({s, s + n - 1});
        }
        return out;
    }

    // The occurrences left for the base: not overlapping one before them or a taken cell.
    std::vector<Occurrence> free(const QStringList& base) const {
        std::vector<Occurrence> out;
        int end = 0;
        for (const Occurrence& o : all(base)) {
            if (o.first <= end)
                continue;
            bool clear = true;
            for (int c = o.first; c <= o.last && clear; ++c)
                clear = !taken_[std::size_t(c)];
            if (!clear)
                continue;
            out.push_back(o);
            end = o.last;
        }
        return out;
    }

    void take(const Occurrence& o) {
        for (int c = o.first; c <= o.last; ++c)
            taken_[std::size_t(c)] = true;
    }

private:
    const LyricsDocument& doc_;
    std::map<QString, std::vector<int>> starts_;
    std::vector<bool> taken_;
};

// The order in which bases claim cells: longer first, then by their text.
bool claimsBefore(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size())
        return a.size() > b.size();
    return a < b;
}

struct Entry {
    int n = 0;
    QStringList base;
    bool none = false; // READING equals BASE
    QStringList kana;
    std::vector<int> rel; // per mora, ms after the base's tag; -1 for none
    int start = -1;       // -1: open
    int end = -1;
    bool holds(int t) const { return (start < 0 || t >= start) && (end < 0 || t < end); }
};

// A tag at text[i]: its length (10), or 0 when none starts there.
int tagAt(QStringView text, qsizetype i) {
    return i + 10 <= text.size() && IsTimeTag(text.mid(i, 10)) ? 10 : 0;
}

// The morae of READING and their relative times. Tags are the stops: with tags, each piece
// between them is one mora; without any, the kana rules split the reading.
bool parseReading(QStringView reading, Entry& e) {
    if (reading.isEmpty())
        return false;
    if (!reading.contains(u'[')) {
        e.kana = SplitMorae(reading);
        e.rel.assign(std::size_t(e.kana.size()), -1);
        return true;
    }
    QString piece;
    int pendingRel = -1;
    for (qsizetype i = 0; i < reading.size(); ++i) {
        if (reading[i] != u'[') {
            piece += reading[i];
            continue;
        }
        if (!tagAt(reading, i) || piece.isEmpty())
            return false; // a broken tag, a tag first or two in a row
        e.kana.push_back(piece);
        e.rel.push_back(pendingRel);
        piece.clear();
        pendingRel = TagToMsec(reading.mid(i, 10));
        i += 9;
    }
    if (piece.isEmpty())
        return false; // a tag with no mora after it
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

// Reads "@RubyN=…" into e; false when the line is broken.
bool parseEntry(QStringView line, Entry& e, const SymbolWidener& widen) {
    qsizetype i = kRubyKey.size();
    qsizetype digits = i;
    while (digits < line.size() && line[digits].isDigit() && line[digits].unicode() < 0x80)
        ++digits;
    if (digits == i || digits >= line.size() || line[digits] != u'=')
        return false;
    bool ok = false;
    e.n = line.mid(i, digits - i).toInt(&ok);
    if (!ok)
        return false;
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
    return parseReading(fields[1], e);
}

bool isRubyLine(QStringView line) {
    return line.startsWith(kRubyKey) && line.size() > kRubyKey.size() &&
           line[kRubyKey.size()].isDigit();
}

} // namespace

namespace {

bool hasMetadataLine(QStringView text) {
    if (text.startsWith(u'@'))
        return true;
    for (qsizetype i = text.indexOf(u'@'); i > 0; i = text.indexOf(u'@', i + 1))
        if (IsLineBreak(text[i - 1]))
            return true;
    return false;
}

} // namespace

std::vector<qsizetype> NonLyricsLines(QStringView text, QStringList* metadata) {
    std::vector<qsizetype> skip;
    if (!hasMetadataLine(text))
        return skip;
    qsizetype lastLyrics = -1;
    bool lastLyricsEmpty = false;
    ForEachLine(text, [&](QStringView raw, qsizetype start) {
        if (IsMetadataLine(raw)) {
            if (lastLyrics >= 0 && lastLyricsEmpty)
                skip.push_back(lastLyrics);
            if (metadata)
                metadata->push_back(raw.toString());
            skip.push_back(start);
            lastLyrics = -1;
            return;
        }
        lastLyrics = start;
        lastLyricsEmpty = raw.isEmpty();
    });
    return skip;
}

void ReadRubyLines(LyricsDocument& doc, const QStringList& lines) {
    doc.rubies.clear();
    doc.metadata.clear();
    doc.rubyProblems.clear();
    doc.rubyLinesAt = 0;
    if (lines.isEmpty())
        return;
    const SymbolWidener widen(doc.layout().WideSymbols);
    // Each line: -2 other metadata, -1 a broken ruby line, else its entry.
    std::vector<int> kind(std::size_t(lines.size()), -2);
    std::vector<Entry> entries;
    std::vector<QStringList> bases;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isRubyLine(lines[i]))
            continue;
        Entry e;
        if (parseEntry(lines[i], e, widen)) {
            kind[std::size_t(i)] = int(entries.size());
            bases.push_back(e.base);
            entries.push_back(std::move(e));
        } else {
            kind[std::size_t(i)] = -1;
        }
    }
    OccurrenceFinder finder(doc, bases);
    // Numbers count the lines that are read; a broken one or a base found nowhere takes none,
    // so that the lines after it keep their meaning.
    std::map<QStringList, std::vector<int>, bool (*)(const QStringList&, const QStringList&)>
        byBase(claimsBefore);
    int expected = 1;
    for (std::size_t i = 0; i < kind.size(); ++i) {
        const int id = kind[i];
        if (id < 0)
            continue;
        Entry& e = entries[std::size_t(id)];
        if (e.n != expected || finder.all(e.base).empty()) {
            kind[i] = -1;
            continue;
        }
        ++expected;
        byBase[e.base].push_back(id);
    }
    bool placed = false;
    for (std::size_t i = 0; i < kind.size(); ++i) {
        if (kind[i] >= 0) {
            if (!placed)
                doc.rubyLinesAt = int(doc.metadata.size());
            placed = true;
            continue;
        }
        doc.metadata.push_back(lines[qsizetype(i)]);
        if (kind[i] == -1)
            doc.rubyProblems.push_back(lines[qsizetype(i)]);
    }
    if (!placed)
        doc.rubyLinesAt = int(doc.metadata.size());

    const std::vector<int> before = tagsBefore(doc);
    for (const auto& [base, ids] : byBase) {
        for (const Occurrence& o : finder.free(base)) {
            const int own = cellMsec(doc, o.first);
            const int key = own >= 0 ? own : before[std::size_t(o.first)];
            const Entry* chosen = nullptr;
            for (int id : ids) {
                const Entry& e = entries[std::size_t(id)];
                if (key < 0 || e.holds(key)) {
                    chosen = &e;
                    break;
                }
            }
            if (!chosen || chosen->none)
                continue;
            Ruby r{o.first, o.last, {}};
            for (qsizetype k = 0; k < chosen->kana.size(); ++k) {
                Mora m{chosen->kana[k], QString()};
                const int rel = chosen->rel[std::size_t(k)];
                if (k > 0 && own >= 0 && rel >= 0)
                    m.tag = MsecToTag(ClampTagMsec(std::int64_t(own) + rel));
                r.morae.push_back(std::move(m));
            }
            doc.rubies.push_back(std::move(r));
            finder.take(o);
        }
    }
    std::sort(doc.rubies.begin(), doc.rubies.end(),
              [](const Ruby& a, const Ruby& b) { return a.firstCell < b.firstCell; });
}

QString RubyProblemText(const QStringList& lines) {
    return QStringLiteral("次の行はルビとして読めないため、そのまま残しました。\n") +
           lines.join(u'\n');
}

int MoraMsec(const LyricsDocument& doc, const Ruby& ruby, int k) {
    if (k == 0)
        return cellMsec(doc, ruby.firstCell);
    const QString& tag = ruby.morae[std::size_t(k)].tag;
    return tag.isEmpty() ? -1 : TagToMsec(tag);
}

std::vector<TimedPoint> TimedPoints(const LyricsDocument& doc) {
    std::vector<TimedPoint> out;
    out.reserve(std::size_t(doc.state.LastCell));
    auto ruby = doc.rubies.begin();
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        while (ruby != doc.rubies.end() && ruby->lastCell < i)
            ++ruby;
        if (ruby != doc.rubies.end() && ruby->covers(i)) {
            if (i != ruby->firstCell)
                continue;
            for (int k = 0; k < int(ruby->morae.size()); ++k) {
                const int ms = MoraMsec(doc, *ruby, k);
                if (ms >= 0)
                    out.push_back({i, k, ms});
            }
            continue;
        }
        const int ms = cellMsec(doc, i);
        if (ms >= 0)
            out.push_back({i, -1, ms});
    }
    return out;
}

// --- writing ---------------------------------------------------------------------------------

namespace {

// What one occurrence should read: no ruby, or the reading with times relative to the base's
// tag (unknown when the base has no tag: it then fits any times).
struct Value {
    bool ruby = false;
    QStringList kana;
    std::vector<int> rel;
    bool timed = false;

    bool fits(const Value& o) const {
        if (ruby != o.ruby)
            return false;
        if (!ruby)
            return true;
        return kana == o.kana && (!timed || !o.timed || rel == o.rel);
    }
};

struct Occ {
    Occurrence at;
    int key = -1;
    Value value;
};

struct OutEntry {
    int firstUse = 0;
    QString text; // everything after "@RubyN="
};

QString readingText(const Value& v) {
    QString s;
    for (qsizetype k = 0; k < v.kana.size(); ++k) {
        if (k > 0 && v.timed && v.rel[std::size_t(k)] >= 0)
            s += MsecToTag(v.rel[std::size_t(k)]);
        s += v.kana[k];
    }
    return s;
}

} // namespace

QStringList RubyLines(const LyricsDocument& doc) {
    if (doc.rubies.empty())
        return {};
    // The bases as the reader will see them again.
    std::map<QStringList, int, bool (*)(const QStringList&, const QStringList&)> baseIds(
        claimsBefore);
    std::vector<QStringList> bases;
    for (const Ruby& r : doc.rubies) {
        QStringList base;
        for (int c = r.firstCell; c <= r.lastCell; ++c)
            base.push_back(doc.obj[std::size_t(c)].Caption);
        if (r.morae.empty())
            continue;
        if (baseIds.emplace(base, int(bases.size())).second)
            bases.push_back(base);
    }
    OccurrenceFinder finder(doc, bases);
    const std::vector<int> before = tagsBefore(doc);
    std::vector<OutEntry> out;
    for (const auto& [base, id] : baseIds) {
        // A comma would end the field; its full-width form reads back as the same cell.
        const QString baseText = base.join(QString()).replace(u',', u'，');
        std::vector<Occ> occs;
        for (const Occurrence& o : finder.free(base)) {
            Occ occ{o, -1, {}};
            const int own = cellMsec(doc, o.first);
            occ.key = own >= 0 ? own : before[std::size_t(o.first)];
            const Ruby* r = doc.RubyAt(o.first);
            if (r && r->firstCell == o.first && r->lastCell == o.last) {
                occ.value.ruby = true;
                occ.value.timed = own >= 0;
                for (int k = 0; k < int(r->morae.size()); ++k) {
                    occ.value.kana.push_back(r->morae[std::size_t(k)].kana);
                    const int ms = k == 0 ? -1 : MoraMsec(doc, *r, k);
                    // A mora sung before its base cannot be written; it keeps the base's time.
                    occ.value.rel.push_back(ms < 0 ? -1 : std::max(0, ms - own));
                }
                finder.take(o);
            }
            occs.push_back(std::move(occ));
        }
        std::stable_sort(occs.begin(), occs.end(),
                         [](const Occ& a, const Occ& b) { return a.key < b.key; });
        // Runs of neighbouring keys that fit one value; equal keys cannot be told apart.
        struct Run {
            std::size_t begin, end;
            Value value;
            int firstUse;
        };
        std::vector<Run> runs;
        for (std::size_t i = 0; i < occs.size(); ++i) {
            const Occ& o = occs[i];
            const bool sameKey = i > 0 && occs[i - 1].key == o.key;
            if (!runs.empty() && (sameKey || runs.back().value.fits(o.value))) {
                Run& r = runs.back();
                r.end = i + 1;
                r.firstUse = std::min(r.firstUse, o.at.first);
                if (!r.value.timed && o.value.timed && r.value.ruby)
                    r.value = o.value;
                continue;
            }
            runs.push_back({i, i + 1, o.value, o.at.first});
        }
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const Run& r = runs[k];
            const bool noKey = occs[r.begin].key < 0;
            if (!r.value.ruby && !(noKey && runs.size() > 1))
                continue; // a gap between windows reads as no ruby
            const QString start = k == 0 ? QString() : MsecToTag(occs[r.begin].key);
            const QString end = k + 1 == runs.size() ? QString() : MsecToTag(occs[runs[k + 1].begin].key);
            QString text = baseText + u',' + (r.value.ruby ? readingText(r.value) : baseText);
            if (!end.isEmpty())
                text += u',' + start + u',' + end;
            else if (!start.isEmpty())
                text += u',' + start;
            out.push_back({r.firstUse, text});
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const OutEntry& a, const OutEntry& b) { return a.firstUse < b.firstUse; });
    QStringList lines;
    for (std::size_t i = 0; i < out.size(); ++i)
        lines.push_back(QStringLiteral("@Ruby%1=").arg(i + 1) + out[i].text);
    return lines;
}

namespace {

// Whether reading `lines` again takes exactly the entries at [at, at + count) and leaves every
// other "@Ruby" line unread, as it was.
bool readsBack(const LyricsDocument& doc, const QStringList& lines, int at, int count) {
    const SymbolWidener widen(doc.layout().WideSymbols);
    std::vector<Entry> entries(std::size_t(lines.size()));
    std::vector<bool> parsed(std::size_t(lines.size()), false);
    std::vector<QStringList> bases;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isRubyLine(lines[i]) && parseEntry(lines[i], entries[std::size_t(i)], widen)) {
            parsed[std::size_t(i)] = true;
            bases.push_back(entries[std::size_t(i)].base);
        }
    }
    const OccurrenceFinder finder(doc, bases);
    int expected = 1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool ours = i >= at && i < at + count;
        const bool taken = parsed[std::size_t(i)] && entries[std::size_t(i)].n == expected &&
                           !finder.all(entries[std::size_t(i)].base).empty();
        if (taken)
            ++expected;
        if (taken != ours)
            return false;
    }
    return true;
}

} // namespace

namespace {

// The "@" lines as they are written, and whether they read back as they are meant.
std::pair<QStringList, bool> metadataLines(const LyricsDocument& doc) {
    const QStringList rubies = RubyLines(doc);
    const int size = int(doc.metadata.size());
    const auto withRubiesAt = [&](int at) {
        QStringList lines = doc.metadata;
        for (int i = 0; i < rubies.size(); ++i)
            lines.insert(at + i, rubies[i]);
        return lines;
    };
    const int original = std::clamp(doc.rubyLinesAt, 0, size);
    const bool unread = std::any_of(doc.metadata.begin(), doc.metadata.end(),
                                    [](const QString& l) { return isRubyLine(l); });
    if (!unread)
        return {withRubiesAt(original), true};
    // Unread "@Ruby" lines are kept as they are, and must stay unread: a number that fits
    // after the new entries would make one of them an entry. The entries go where they stood,
    // else where no kept line fits.
    std::vector<int> places{original, size, 0};
    for (int at = 1; at < size && at < 64; ++at)
        places.push_back(at);
    for (int at : places) {
        QStringList lines = withRubiesAt(at);
        if (readsBack(doc, lines, at, int(rubies.size())))
            return {lines, true};
    }
    return {withRubiesAt(original), false};
}

} // namespace

QStringList MetadataLines(const LyricsDocument& doc) {
    return metadataLines(doc).first;
}

bool MetadataReadsBack(const LyricsDocument& doc) {
    return metadataLines(doc).second;
}

} // namespace utamark
