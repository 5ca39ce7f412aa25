#pragma once
// The ruby lines of a lyrics file and the timing the ruby layer adds to the cells.
//
//     @RubyN=BASE,READING[,START][,END]
//
// An entry gives READING to every occurrence of BASE whose first cell's tag T lies in
// START <= T < END (an empty START or END leaves that side open). An occurrence without a tag
// goes by the nearest tag before it, or takes the base's first entry when no tag comes before it.
// Tags inside READING mark where its morae begin, relative to the tag of the base's first cell.
//
// Reading: each "@" line of the file is metadata, no lyrics. The reader hands them here once the
// cells are built; valid "@Ruby" lines become rubies, the rest stays as it was.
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
// everything else in doc.metadata. Lines that look like ruby lines but cannot be read (no comma,
// a bad tag, N out of order, a BASE that occurs nowhere in the lyrics) stay metadata and are
// listed in doc.rubyProblems. Call after the cells are built.
void ReadRubyLines(LyricsDocument& doc, const QStringList& lines);

// The ruby entries in canonical form, "@Ruby1=…" first.
QStringList RubyLines(const LyricsDocument& doc);

// Every "@" line as it is written: the metadata in order, the ruby entries at their place —
// where they stood, or where no unread "@Ruby" line kept beside them would be read as an entry.
QStringList MetadataLines(const LyricsDocument& doc);
// False only when unread "@Ruby" lines are numbered so that, wherever the entries go, one of
// them would be read as an entry next time (a duplicate "@Ruby1" and a later "@Ruby3", say).
bool MetadataReadsBack(const LyricsDocument& doc);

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
