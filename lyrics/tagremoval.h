#pragma once
// Removing time tags from the whole document: every tag, or every tag but the one that opens
// each line (so that a document tagged by line can be tagged again by character).

#include "lyrics/documenteditor.h"

#include <QString>

namespace utamark {

enum class TagRemoval { All, Inner };

// The question asked before a removal, worded exactly as the user has always seen it.
struct RemovalQuestion {
    QString title;
    QString text;
};
RemovalQuestion RemovalQuestionFor(TagRemoval which);

// Clears the tags (and gives the cells the untagged colour) as one undo step. `Inner` keeps tag
// and colour of every cell that begins a line: a line's first character, or the line-end cell of
// an empty line. A document that has nothing to clear gets no step.
void RemoveTags(DocumentEditor& edits, TagRemoval which);

} // namespace utamark
