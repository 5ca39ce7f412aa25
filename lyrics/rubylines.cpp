#include "lyrics/rubylines.h"

#include "lyrics/lineends.h"
#include "lyrics/rubyentries.h"
#include "lyrics/timetag.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace utamark {

using namespace rubyentries;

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

namespace {

// For each occurrence (by its key, -1 for one without a tag before it), the entry that gives it
// its reading: the first of `ids` whose window holds the key; the first entry for a key of -1.
// Each entry claims its range of the sorted keys, skipping those claimed before, so that a base
// with many entries and occurrences costs one pass over each, not their product.
std::vector<int> chooseEntries(const std::vector<Entry>& entries, const std::vector<int>& ids,
                               const std::vector<int>& keys) {
    std::vector<int> chosen(keys.size(), -1);
    std::vector<std::size_t> order;
    for (std::size_t j = 0; j < keys.size(); ++j) {
        if (keys[j] < 0)
            chosen[j] = ids.front();
        else
            order.push_back(j);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    // next[i]: the first position at or after i not claimed yet (order.size() when none).
    std::vector<std::size_t> next(order.size() + 1);
    std::iota(next.begin(), next.end(), std::size_t(0));
    const auto find = [&next](std::size_t i) {
        std::size_t root = i;
        while (next[root] != root)
            root = next[root];
        while (next[i] != root)
            i = std::exchange(next[i], root);
        return root;
    };
    const auto keyAt = [&](std::size_t i) { return keys[order[i]]; };
    const auto lowerBound = [&](int t) {
        std::size_t lo = 0, hi = order.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (keyAt(mid) < t)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    for (int id : ids) {
        const Entry& e = entries[std::size_t(id)];
        const std::size_t from = e.start < 0 ? 0 : lowerBound(e.start);
        const std::size_t to = e.end < 0 ? order.size() : lowerBound(e.end);
        for (std::size_t i = find(from); i < to; i = find(i)) {
            chosen[order[i]] = id;
            next[i] = i + 1;
        }
    }
    return chosen;
}

Ruby rubyFrom(const Entry& e, const Occurrence& o, int own) {
    Ruby r{o.first, o.last, {}};
    const int ref = e.ref >= 0 ? e.ref : own;
    for (qsizetype k = 0; k < e.kana.size(); ++k) {
        Mora m{e.kana[k], QString()};
        const int rel = e.rel[std::size_t(k)];
        if (k > 0 && ref >= 0 && rel >= 0)
            m.tag = MsecToTag(ClampTagMsec(std::int64_t(ref) + rel));
        r.morae.push_back(std::move(m));
    }
    return r;
}

} // namespace

void ReadRubyLines(LyricsDocument& doc, const QStringList& lines) {
    doc.rubies.clear();
    doc.metadata.clear();
    doc.rubyProblems.clear();
    doc.rubyLinesAt = 0;
    if (lines.isEmpty())
        return;
    const SymbolWidener widen(doc.layout().WideSymbols);
    std::vector<Entry> entries;
    std::vector<qsizetype> lineOf;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Entry e;
        if (ParseEntry(lines[i], e, widen)) {
            entries.push_back(std::move(e));
            lineOf.push_back(i);
        }
    }
    // Each base's entries in the order they apply: by number, then by place. Numbers need not
    // follow on from each other; a gap or a line set aside changes nothing for the others.
    auto byBase = MakeByBase<std::vector<int>>();
    for (std::size_t id = 0; id < entries.size(); ++id)
        byBase[entries[id].base].push_back(int(id));
    std::vector<QStringList> bases;
    for (auto& [base, ids] : byBase) {
        bases.push_back(base);
        std::stable_sort(ids.begin(), ids.end(), [&entries](int a, int b) {
            return entries[std::size_t(a)].n < entries[std::size_t(b)].n;
        });
    }
    OccurrenceFinder finder(doc, bases);
    const std::vector<int> before = TagsBefore(doc);
    std::vector<bool> used(entries.size(), false);
    for (const auto& [base, ids] : byBase) {
        const std::vector<Occurrence> occs = finder.free(base);
        std::vector<int> keys;
        keys.reserve(occs.size());
        for (const Occurrence& o : occs) {
            const int own = CellMsec(doc, o.first);
            keys.push_back(own >= 0 ? own : before[std::size_t(o.first)]);
        }
        const std::vector<int> chosen = chooseEntries(entries, ids, keys);
        for (std::size_t j = 0; j < occs.size(); ++j) {
            if (chosen[j] < 0)
                continue;
            const Entry& e = entries[std::size_t(chosen[j])];
            used[std::size_t(chosen[j])] = true;
            if (e.none)
                continue;
            doc.rubies.push_back(rubyFrom(e, occs[j], CellMsec(doc, occs[j].first)));
            finder.take(occs[j]);
        }
    }
    std::sort(doc.rubies.begin(), doc.rubies.end(),
              [](const Ruby& a, const Ruby& b) { return a.firstCell < b.firstCell; });

    // What gave no occurrence its reading stays as it was, named: a broken line, one whose base
    // is gone from the lyrics, one whose window holds none of its base's occurrences.
    std::vector<bool> read(std::size_t(lines.size()), false);
    for (std::size_t id = 0; id < entries.size(); ++id)
        if (used[id])
            read[std::size_t(lineOf[id])] = true;
    bool placed = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (read[std::size_t(i)]) {
            if (!placed)
                doc.rubyLinesAt = int(doc.metadata.size());
            placed = true;
            continue;
        }
        doc.metadata.push_back(lines[i]);
        if (LooksLikeRubyLine(lines[i]))
            doc.rubyProblems.push_back(lines[i]);
    }
    if (!placed)
        doc.rubyLinesAt = int(doc.metadata.size());
}

QString RubyProblemText(const QStringList& lines) {
    return QStringLiteral("次の行はルビとして読めないため、そのまま残しました。\n") +
           lines.join(u'\n');
}

int MoraMsec(const LyricsDocument& doc, const Ruby& ruby, int k) {
    if (k == 0)
        return CellMsec(doc, ruby.firstCell);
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
        const int ms = CellMsec(doc, i);
        if (ms >= 0)
            out.push_back({i, -1, ms});
    }
    return out;
}

} // namespace utamark
