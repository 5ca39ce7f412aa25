#pragma once
// What an edit of a document's structure changes: its cells without their places and colours,
// the ruby layer and the "@" lines. Edits that cut the cells anew (the symbols to widen changed)
// are made on this and handed to DocumentEditor::replaceContent, never through file text.

#include "lyrics/document.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace utamark {

struct CellText {
    QString caption;
    QString tag;
    bool lineEnd = false;
    friend bool operator==(const CellText&, const CellText&) = default;
};

struct DocumentContent {
    std::vector<CellText> cells; // cell 1 first
    std::vector<Ruby> rubies;
    QStringList metadata;
    int rubyLinesAt = 0;
    QStringList rubyProblems;
    friend bool operator==(const DocumentContent&, const DocumentContent&) = default;
};

DocumentContent ContentOf(const LyricsDocument& doc);

// Makes the cells anew from `content`, placed and coloured as the reader places them, with room
// for readings exactly when there are rubies. The first cell becomes current, as after a read.
void SetContent(LyricsDocument& doc, DocumentContent content);

// The content as the reader cuts it now: every line read again from its own cells with the
// symbols to widen of the document's layout (which may have changed since the cells were made).
// A reading stays on the cells that spell its base now, its morae and times as they were.
DocumentContent RecutContent(const LyricsDocument& doc);

} // namespace utamark
