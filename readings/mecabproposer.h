#pragma once
// Readings proposed by MeCab with the IPA dictionary in UTF-8. The only door to MeCab: nothing
// of it is seen outside readings/.

#include "readings/readingproposer.h"

#include <QString>
#include <QStringList>

namespace utamark {

// Where the IPA dictionary in UTF-8 is looked for, in order.
QStringList ReadingDictionaryFolders();

// Loads the dictionary from the first of `folders` that holds one (tens of milliseconds: not
// before the first window shows). Without one, `error` is kReadingDictionaryMissing; with one
// that MeCab cannot use, kReadingDictionaryUnusable naming its folder.
ProposerLoad LoadMecabProposer(const QStringList& folders = ReadingDictionaryFolders());

} // namespace utamark
