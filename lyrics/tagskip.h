#pragma once
// Cells the tag keys may pass without a tag: what is not sung on a beat of its own. A small kana
// folds into the kana before it (きょ is one beat), and punctuation and spaces are not sung at
// all; the user chooses how much of that the keys pass over.

#include <QStringView>

namespace utamark {

enum class TagSkip {
    None = 0,
    SmallKana = 1,            // ゃゅょぁぃぅぇぉゎっ and their katakana
    SmallKanaPunctuation = 2, // those, and cells of punctuation and spaces only
};

// Whether the tag keys pass a cell with this caption under `skip`. The line-end mark is never
// passed: the line-end tag says when the line ends.
bool IsPassedCell(QStringView caption, TagSkip skip);

// The stored number of a choice, and back (anything unknown is None).
int TagSkipToInt(TagSkip skip);
TagSkip TagSkipFromInt(int value);

} // namespace utamark
