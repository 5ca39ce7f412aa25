#pragma once
// Writing the ruby layer back as "@Ruby" lines (the format is described in rubylines.h).
//
// The rubies go back in a canonical form — entries numbered by first use, one per run of
// occurrences that share a reading and its relative times, windows that give every occurrence
// its own — so that a canonical file reads and writes back to the same bytes.

#include "lyrics/document.h"

#include <QStringList>

namespace utamark {

// Every "@" line as it is written: the metadata in order, the ruby entries at their place, where
// they stood. The entries never share a number with each other or with a kept "@Ruby" line, and
// the kept lines read back as unread as they were.
QStringList MetadataLines(const LyricsDocument& doc);

} // namespace utamark
