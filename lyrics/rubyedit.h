#pragma once
// Putting readings over cells and taking them away, as the ruby dialog and its removal command
// do: each a single undo step.

#include "lyrics/documenteditor.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace utamark {

// The cells from `first` on (within its line) whose captions spell `base` as the reader would
// cut it; nothing when they do not.
struct BaseRange {
    int first = 0;
    int last = 0;
    friend bool operator==(const BaseRange&, const BaseRange&) = default;
};
std::optional<BaseRange> BaseCellsAt(const LyricsDocument& doc, int first, QStringView base);

// What is wrong with a reading typed for `base` ("" when nothing): empty, holding characters the
// ruby line cannot hold, or the base itself.
QString RubyInputError(QStringView base, QStringView reading);

// Puts the reading (as typed: "|" splits morae) over `range`, and with `everywhere` also over
// every other occurrence of the same base that has no ruby yet, as one undo step. A ruby already
// over the range keeps the times of its morae while their number stays. Returns the number of
// rubies put.
int ApplyRuby(DocumentEditor& edits, BaseRange range, QStringView reading, bool everywhere);

// Takes away the ruby over `cell`, as one undo step; false when there is none.
bool RemoveRubyAt(DocumentEditor& edits, int cell);

} // namespace utamark
