#include "lyrics/tagremoval.h"

namespace utamark {

RemovalQuestion RemovalQuestionFor(TagRemoval which) {
    // Removal is one step of the history: the question says how to take it back.
    if (which == TagRemoval::All)
        return {QStringLiteral("すべてのタイムタグを除去"),
                QStringLiteral("すべてのタイムタグを除去しますか？\n"
                               "除去は「元に戻す」(Ctrl+Z) で取り消せます。")};
    return {QStringLiteral("行頭タイムタグを残して他を除去"),
            QStringLiteral("行頭のタイムタグを残して、他のタイムタグを除去しますか？\n"
                           "除去は「元に戻す」(Ctrl+Z) で取り消せます。")};
}

void RemoveTags(DocumentEditor& edits, TagRemoval which) {
    const LyricsDocument& doc = edits.document();
    edits.beginStep();
    for (int i = 1; i <= doc.state.LastCell; ++i)
        if (which == TagRemoval::All || !doc.IsLineStart(i))
            edits.setTag(i, QString(), CellMark::NoTag);
    // A reading's later morae never begin a line.
    for (std::size_t r = 0; r < doc.rubies.size(); ++r)
        for (int k = 1; k < int(doc.rubies[r].morae.size()); ++k)
            edits.setMoraTag(doc.rubies[r].firstCell, k, QString());
    edits.endStep();
}

} // namespace utamark
