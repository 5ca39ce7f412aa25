#include "lyrics/rubyanchor.h"

#include "lyrics/rubyparse.h"
#include "lyrics/timetag.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <utility>

namespace utamark {

namespace rubyentries {

int CellMsec(const LyricsDocument& doc, int cell) {
    const QString& tag = doc.obj[std::size_t(cell)].ToolTipText;
    return tag.isEmpty() ? -1 : TagToMsec(tag);
}

std::vector<int> TagsBefore(const LyricsDocument& doc) {
    std::vector<int> before(std::size_t(doc.state.LastCell) + 2, -1);
    int last = -1;
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        before[std::size_t(i)] = last;
        const int ms = CellMsec(doc, i);
        if (ms >= 0)
            last = ms;
    }
    return before;
}

OccurrenceFinder::OccurrenceFinder(const LyricsDocument& doc, const std::vector<QStringList>& bases)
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

std::vector<Occurrence> OccurrenceFinder::all(const QStringList& base) const {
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

std::vector<Occurrence> OccurrenceFinder::free(const QStringList& base) const {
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

void OccurrenceFinder::take(const Occurrence& o) {
    for (int c = o.first; c <= o.last; ++c)
        taken_[std::size_t(c)] = true;
}

} // namespace rubyentries

using namespace rubyentries;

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

} // namespace utamark
