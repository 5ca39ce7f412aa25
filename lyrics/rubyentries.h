#pragma once
// What the reader and the writer of the "@Ruby" lines share: one entry as it is parsed, and the
// occurrences of the bases, found the same way on both sides so that what one writes the other
// reads back.

#include "lyrics/document.h"
#include "lyrics/reader.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <map>
#include <optional>
#include <vector>

namespace utamark::rubyentries {

inline constexpr QStringView kRubyKey = u"@Ruby";

// "@RubyN=BASE,READING[,START][,END]" as read.
struct Entry {
    int n = 0;
    QStringList base;
    bool none = false; // READING equals BASE
    QStringList kana;
    std::vector<int> rel; // per mora, ms after the reference; -1 for a stop without a time
    int ref = -1;         // a tag first in READING: the time its tags count from; -1: the base's tag
    int start = -1;       // -1: open
    int end = -1;
    bool holds(int t) const { return (start < 0 || t >= start) && (end < 0 || t < end); }
};

// A line meant as a ruby line: "@Ruby" in any case, then a digit. Only the exact key is read;
// the others are kept and named.
bool LooksLikeRubyLine(QStringView line);
// The number after the key of such a line, when it has one that fits an int.
std::optional<int> RubyLineNumber(QStringView line);
// Reads an entry; false when the line is broken.
bool ParseEntry(QStringView line, Entry& e, const SymbolWidener& widen);

// The tag of a cell in ms, -1 without one.
int CellMsec(const LyricsDocument& doc, int cell);
// For every cell, the time of the nearest tag before it; -1 when none comes before.
std::vector<int> TagsBefore(const LyricsDocument& doc);

// Where a base may stand: its cells match the captions in a row, on one line.
struct Occurrence {
    int first = 0;
    int last = 0;
};

// Finds the occurrences of every base in the same way for reading and writing: longer bases
// first (then by their text), each base's occurrences left to right without overlapping each
// other or a cell that an earlier base took. `take` marks the cells of an occurrence that got a
// ruby.
class OccurrenceFinder {
public:
    OccurrenceFinder(const LyricsDocument& doc, const std::vector<QStringList>& bases);
    // Every place the base occurs, ignoring what other bases took.
    std::vector<Occurrence> all(const QStringList& base) const;
    // The occurrences left for the base: not overlapping one before them or a taken cell.
    std::vector<Occurrence> free(const QStringList& base) const;
    void take(const Occurrence& o);

private:
    const LyricsDocument& doc_;
    std::map<QString, std::vector<int>> starts_;
    std::vector<bool> taken_;
};

// The order in which bases claim cells: longer first, then by their text.
inline bool ClaimsBefore(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size())
        return a.size() > b.size();
    return a < b;
}
template <typename T>
using ByBase = std::map<QStringList, T, bool (*)(const QStringList&, const QStringList&)>;
template <typename T>
ByBase<T> MakeByBase() {
    return ByBase<T>(ClaimsBefore);
}

} // namespace utamark::rubyentries
