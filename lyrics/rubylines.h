#pragma once
// The ruby lines of a lyrics file and the timing the ruby layer adds to the cells.
//
//     @RubyN=BASE,READING[,START][,END]
//
// An entry gives READING to every occurrence of BASE whose first cell's tag T lies in
// START <= T < END (an empty START or END leaves that side open); where several hold, the one
// with the lowest N does (numbers need not follow on from each other). An occurrence without a
// tag goes by the nearest tag before it, or takes the base's first entry when no tag comes
// before it.
// READING is split into morae by its stops: tags, each with the time of the mora after it, and
// "|" for a stop without a time; with neither, by the kana rules. The tags count from the tag of
// the base's first cell, or from a tag written first in READING: that form keeps the times of
// morae whose base has no tag, or that are sung before it.
//
// Reading: each "@" line of the file is metadata, no lyrics. The reader hands them here once the
// cells are built; the "@Ruby" lines that give an occurrence its reading become rubies, the rest
// stays as it was.
// Writing: the rubies go back in a canonical form — entries numbered by first use, one per run of
// occurrences that share a reading and its relative times, windows that give every occurrence
// its own — so that a canonical file reads and writes back to the same bytes.

#include "lyrics/document.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace utamark {

// A line of the file that is metadata: it starts with "@".
inline bool IsMetadataLine(QStringView line) {
    return !line.isEmpty() && line[0] == u'@';
}

// The starts of the text's lines that are no lyrics, in order: every "@" line, and an empty line
// right before one (it separates them from the lyrics; the writer puts one back). The "@" lines
// go to `metadata` when given. Nothing when no line starts with "@".
std::vector<qsizetype> NonLyricsLines(QStringView text, QStringList* metadata = nullptr);

// Fills doc.rubies from the "@Ruby" lines among `lines` (the file's "@" lines in order) and keeps
// everything else in doc.metadata. A line meant as a ruby line that gives no occurrence its
// reading (it cannot be read, its BASE occurs nowhere in the lyrics, its window holds none of
// the occurrences) stays metadata as it was and is listed in doc.rubyProblems; the others are
// read whatever their numbers. Call after the cells are built.
void ReadRubyLines(LyricsDocument& doc, const QStringList& lines);

// Every "@" line as it is written: the metadata in order, the ruby entries at their place, where
// they stood. The entries never share a number with each other or with a kept "@Ruby" line, and
// the kept lines read back as unread as they were.
QStringList MetadataLines(const LyricsDocument& doc);

// The message shown when a read left "@Ruby" lines unread.
inline const QString kRubyProblemTitle = QStringLiteral("ルビ");
QString RubyProblemText(const QStringList& lines);

// The time of mora k of a ruby in milliseconds: the base's tag for the first mora, the mora's own
// tag for the others; -1 when it has none.
int MoraMsec(const LyricsDocument& doc, const Ruby& ruby, int k);

// One time of the document in reading order: the tag of a cell, or of a mora of the reading over
// it. A base contributes its morae (the first one is its first cell's tag); the base's other cells
// are sung within the reading and contribute nothing.
struct TimedPoint {
    int cell = 0;  // the cell, for a mora the first cell of its base
    int mora = -1; // -1 for a cell without a ruby, else the mora's index in its reading
    int ms = 0;
    friend bool operator==(const TimedPoint&, const TimedPoint&) = default;
};
// Every tagged point in reading order, untagged ones left out.
std::vector<TimedPoint> TimedPoints(const LyricsDocument& doc);

} // namespace utamark
