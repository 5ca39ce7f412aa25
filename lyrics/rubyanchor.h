#pragma once
// Where the "@Ruby" entries land: the occurrences of each base in the lyrics, and the entry that
// gives each occurrence its reading.
//
// Reading: each "@" line of the file is metadata, no lyrics. The reader hands them here once the
// cells are built; the "@Ruby" lines that give an occurrence its reading become rubies, the rest
// stays as it was.

#include "lyrics/document.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace utamark {

// Fills doc.rubies from the "@Ruby" lines among `lines` (the file's "@" lines in order) and keeps
// everything else in doc.metadata. A line meant as a ruby line that gives no occurrence its
// reading (it cannot be read, its BASE occurs nowhere in the lyrics, its window holds none of
// the occurrences) stays metadata as it was and is listed in doc.rubyProblems; the others are
// read whatever their numbers. Call after the cells are built.
void ReadRubyLines(LyricsDocument& doc, const QStringList& lines);

} // namespace utamark

namespace utamark::rubyentries {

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
