#include "lyrics/tagremoval.h"

namespace utamark {

RemovalQuestion RemovalQuestionFor(TagRemoval which) {
    if (which == TagRemoval::All)
        return {QStringLiteral("すべてのタイムタグを除去"),
                QStringLiteral("すべてのタイムタグの除去すると元に戻せません。"
                               "すべてのタイムタグの除去を除去しますか？")};
    return {QStringLiteral("行頭タイムタグを残して他を除去"),
            QStringLiteral("行頭タイムタグタグを残して他を除去すると元に戻せません。"
                           "他のタイムタグを除去しますか？")};
}

void RemoveTags(DocumentEditor& edits, TagRemoval which) {
    const LyricsDocument& doc = edits.document();
    const std::int32_t untagged = doc.layout().NoTagColor;
    edits.beginStep();
    for (int i = 1; i <= doc.state.LastCell; ++i)
        if (which == TagRemoval::All || !doc.IsLineStart(i))
            edits.setTag(i, QString(), untagged);
    // A reading's later morae never begin a line.
    for (std::size_t r = 0; r < doc.rubies.size(); ++r)
        for (int k = 1; k < int(doc.rubies[r].morae.size()); ++k)
            edits.setMoraTag(doc.rubies[r].firstCell, k, QString());
    edits.endStep();
}

} // namespace utamark
