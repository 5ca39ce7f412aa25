#pragma once
// Reading one "@Ruby" entry as it is written (the format is described in rubylines.h).

#include "lyrics/reader.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

// What the reader and the writer of the "@Ruby" lines share: one entry as it is parsed (here),
// and the occurrences of the bases (rubyanchor.h), found the same way on both sides so that what
// one writes the other reads back.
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

} // namespace utamark::rubyentries
