// Writing the ruby layer as "@Ruby" lines, in the canonical form the reader reads back to the
// same rubies and writes back to the same bytes.

#include "lyrics/rubywriter.h"

#include "lyrics/kana.h"
#include "lyrics/rubyanchor.h"
#include "lyrics/rubylines.h"
#include "lyrics/rubyparse.h"
#include "lyrics/timetag.h"

#include <algorithm>
#include <set>

namespace utamark {

using namespace rubyentries;

namespace {

// What one occurrence should read: no ruby, or the reading with its morae's times.
struct Value {
    bool ruby = false;
    QStringList kana;
    std::vector<int> rel; // per mora, ms after the reference; -1 for none
    int ref = -1;         // the reference written first in READING; -1: the base's tag
    // False only for a base without a tag whose morae have no times either: read back, it takes
    // no times from an entry that counts from the base's tag, so it fits any such reading.
    bool timed = false;
    int from = -1; // the time `rel` counts from: `ref`, else the base's tag

    bool fits(const Value& o) const {
        if (ruby != o.ruby)
            return false;
        if (!ruby)
            return true;
        if (kana != o.kana)
            return false;
        if (!timed || !o.timed)
            return (timed ? ref : o.ref) < 0;
        return ref == o.ref && rel == o.rel;
    }

    // The same times counted from the earliest of them, written first: read back, they do not
    // depend on the base's own tag, so occurrences that differ only in it read alike.
    Value absolute() const {
        if (!ruby || from < 0)
            return *this;
        Value v = *this;
        int earliest = -1;
        for (std::size_t k = 1; k < rel.size(); ++k)
            if (rel[k] >= 0 && (earliest < 0 || from + rel[k] < earliest))
                earliest = from + rel[k];
        if (earliest < 0)
            return *this;
        v.ref = v.from = earliest;
        for (std::size_t k = 1; k < rel.size(); ++k)
            v.rel[k] = rel[k] < 0 ? -1 : from + rel[k] - earliest;
        return v;
    }
};

Value valueOf(const LyricsDocument& doc, const Ruby& r) {
    Value v;
    v.ruby = true;
    const int own = CellMsec(doc, r.firstCell);
    std::vector<int> times;
    int earliest = -1;
    for (int k = 0; k < int(r.morae.size()); ++k) {
        v.kana.push_back(r.morae[std::size_t(k)].kana);
        const int t = k == 0 ? -1 : MoraMsec(doc, r, k);
        times.push_back(t);
        if (t >= 0 && (earliest < 0 || t < earliest))
            earliest = t;
    }
    // Times count from the base's tag. A base without one, or a mora sung before its base,
    // cannot count from it: the earliest mora's time, written first, is then the reference, so
    // that every time the user set is kept as it is.
    int from = own;
    if (earliest >= 0 && (own < 0 || earliest < own)) {
        v.ref = earliest;
        from = earliest;
    }
    v.timed = from >= 0;
    v.from = from;
    for (int t : times)
        v.rel.push_back(t < 0 || from < 0 ? -1 : t - from);
    return v;
}

// READING: tags stop where a mora has a time; "|" stops where one has none, written only when
// the stops would otherwise differ from the kana rules' (any tag makes every stop explicit).
QString readingText(const Value& v) {
    QString s = v.ref >= 0 ? MsecToTag(v.ref) : QString();
    QString plain;
    bool tags = false;
    for (qsizetype k = 0; k < v.kana.size(); ++k) {
        plain += v.kana[k];
        tags = tags || (k > 0 && v.rel[std::size_t(k)] >= 0);
    }
    const bool split = tags || SplitMorae(plain) != v.kana;
    for (qsizetype k = 0; k < v.kana.size(); ++k) {
        if (k > 0 && v.rel[std::size_t(k)] >= 0)
            s += MsecToTag(v.rel[std::size_t(k)]);
        else if (k > 0 && split)
            s += u'|';
        s += v.kana[k];
    }
    return s;
}

struct Occ {
    Occurrence at;
    int key = -1;
    Value value;
};

// One value for the occurrences [b, e) that share a key: the first timed one's when every one
// fits it; else the same times counted from the earliest, when that fits every one (they differ
// only in their bases' own tags). Occurrences that read differently at one key cannot all be
// written; the first keeps its reading.
Value keyValue(const std::vector<Occ>& occs, std::size_t b, std::size_t e) {
    Value v = occs[b].value;
    for (std::size_t i = b + 1; i < e; ++i)
        if (!v.timed && occs[i].value.timed && v.ruby)
            v = occs[i].value;
    const auto fitsAll = [&](const Value& candidate, bool absolute) {
        for (std::size_t i = b; i < e; ++i)
            if (!candidate.fits(absolute ? occs[i].value.absolute() : occs[i].value))
                return false;
        return true;
    };
    if (fitsAll(v, false))
        return v;
    const Value a = v.absolute();
    return fitsAll(a, true) ? a : v;
}

struct OutEntry {
    int firstUse = 0;
    QString base; // the base's captions, one after the other
    QString text; // everything after "@RubyN="
};

// The entries for the rubies: one per run of occurrences (by key) that read alike, windows that
// give every occurrence its own. A run without a ruby is left out where a gap between windows
// says as much; for the bases in `whole` every run is written, so that the entries cover each
// occurrence and a kept line after them gives none its reading.
std::vector<OutEntry> entriesFor(const LyricsDocument& doc, const std::vector<QStringList>& whole) {
    auto baseIds = MakeByBase<bool>();
    for (const Ruby& r : doc.rubies) {
        if (r.morae.empty())
            continue;
        QStringList base;
        for (int c = r.firstCell; c <= r.lastCell; ++c)
            base.push_back(doc.obj[std::size_t(c)].Caption);
        baseIds.emplace(base, false);
    }
    for (const QStringList& b : whole)
        baseIds[b] = true;
    if (baseIds.empty())
        return {};
    std::vector<QStringList> bases;
    for (const auto& [base, all] : baseIds)
        bases.push_back(base);
    OccurrenceFinder finder(doc, bases);
    const std::vector<int> before = TagsBefore(doc);
    std::vector<OutEntry> out;
    for (const auto& [base, all] : baseIds) {
        // A comma would end the field; its full-width form reads back as the same cell.
        const QString baseText = base.join(QString()).replace(u',', u'，');
        std::vector<Occ> occs;
        for (const Occurrence& o : finder.free(base)) {
            Occ occ{o, -1, {}};
            const int own = CellMsec(doc, o.first);
            occ.key = own >= 0 ? own : before[std::size_t(o.first)];
            const Ruby* r = doc.RubyAt(o.first);
            if (r && r->firstCell == o.first && r->lastCell == o.last) {
                occ.value = valueOf(doc, *r);
                finder.take(o);
            }
            occs.push_back(std::move(occ));
        }
        std::stable_sort(occs.begin(), occs.end(),
                         [](const Occ& a, const Occ& b) { return a.key < b.key; });
        // Runs of neighbouring keys that fit one value. Equal keys cannot be told apart: they read
        // one entry, whose value must fit each of them.
        struct Run {
            std::size_t begin, end;
            Value value;
            int firstUse;
        };
        std::vector<Run> runs;
        for (std::size_t i = 0, j = 0; i < occs.size(); i = j) {
            int firstUse = occs[i].at.first;
            for (j = i + 1; j < occs.size() && occs[j].key == occs[i].key; ++j)
                firstUse = std::min(firstUse, occs[j].at.first);
            const Value v = keyValue(occs, i, j);
            if (!runs.empty() && runs.back().value.fits(v)) {
                Run& r = runs.back();
                r.end = j;
                r.firstUse = std::min(r.firstUse, firstUse);
                if (!r.value.timed && v.timed && r.value.ruby)
                    r.value = v;
                continue;
            }
            runs.push_back({i, j, v, firstUse});
        }
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const Run& r = runs[k];
            const bool noKey = occs[r.begin].key < 0;
            if (!r.value.ruby && !all && !(noKey && runs.size() > 1))
                continue; // a gap between windows reads as no ruby
            const QString start = k == 0 ? QString() : MsecToTag(occs[r.begin].key);
            const QString end =
                k + 1 == runs.size() ? QString() : MsecToTag(occs[runs[k + 1].begin].key);
            QString text = baseText + u',' + (r.value.ruby ? readingText(r.value) : baseText);
            if (!end.isEmpty())
                text += u',' + start + u',' + end;
            else if (!start.isEmpty())
                text += u',' + start;
            out.push_back({r.firstUse, base.join(QString()), text});
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const OutEntry& a, const OutEntry& b) { return a.firstUse < b.firstUse; });
    return out;
}

QString numbered(int n, QStringView rest) {
    return kRubyKey.toString() + QString::number(n) + u'=' + rest.toString();
}

} // namespace

// Unread "@Ruby" lines are kept as they are, beside the entries, and must stay unread. One that
// cannot be read or whose base is gone from the lyrics stays so whatever its number: the
// entries take the numbers it leaves free. One that could be read (its window held nothing, or
// an entry before it took its occurrences) must come after every entry of its base: it keeps
// its number when that does, else takes the next free number after the entries.
QStringList MetadataLines(const LyricsDocument& doc) {
    const SymbolWidener widen(doc.layout().WideSymbols);
    QStringList meta = doc.metadata;
    std::vector<std::pair<qsizetype, Entry>> readable;
    std::vector<QStringList> readableBases;
    std::set<int> reserved;
    for (qsizetype i = 0; i < meta.size(); ++i) {
        if (!LooksLikeRubyLine(meta[i]))
            continue;
        Entry e;
        if (ParseEntry(meta[i], e, widen)) {
            readableBases.push_back(e.base);
            readable.emplace_back(i, std::move(e));
        } else if (const std::optional<int> n = RubyLineNumber(meta[i])) {
            reserved.insert(*n);
        }
    }
    std::vector<std::pair<qsizetype, Entry>> live;
    std::vector<QStringList> whole;
    if (!readable.empty()) {
        const OccurrenceFinder probe(doc, readableBases);
        auto occurs = MakeByBase<bool>();
        for (const QStringList& b : readableBases)
            occurs.emplace(b, !probe.all(b).empty());
        for (auto& [i, e] : readable) {
            if (!occurs[e.base]) {
                reserved.insert(e.n);
                continue;
            }
            whole.push_back(e.base);
            live.emplace_back(i, std::move(e));
        }
    }

    const std::vector<OutEntry> entries = entriesFor(doc, whole);
    QStringList block;
    std::set<int> used;
    std::map<QString, int> lastOfBase;
    int n = 0;
    for (const OutEntry& e : entries) {
        do
            ++n;
        while (reserved.count(n));
        block.push_back(numbered(n, e.text));
        used.insert(n);
        lastOfBase[e.base] = n;
    }
    int next = n;
    for (auto& [i, e] : live) {
        const auto last = lastOfBase.find(e.base.join(QString()));
        const bool keeps = !used.count(e.n) && !reserved.count(e.n) &&
                           (last == lastOfBase.end() || e.n > last->second);
        if (keeps) {
            used.insert(e.n);
            continue;
        }
        do
            ++next;
        while (reserved.count(next) || used.count(next));
        used.insert(next);
        const QStringView line = meta[i];
        meta[i] = numbered(next, line.mid(line.indexOf(u'=') + 1));
    }
    const int at = std::clamp(doc.rubyLinesAt, 0, int(meta.size()));
    for (int i = 0; i < block.size(); ++i)
        meta.insert(at + i, block[i]);
    return meta;
}

} // namespace utamark
