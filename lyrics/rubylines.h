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
// The units: rubyparse reads one entry as written, rubyanchor finds where the entries land and
// makes them rubies, rubywriter writes the rubies back as entries.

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
