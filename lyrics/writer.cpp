#include "lyrics/writer.h"

#include "lyrics/rubywriter.h"

#include <algorithm>

namespace utamark {

QString CellsToText(const LyricsDocument& doc) {
    const int last = std::min<int>(doc.state.LastCell, int(doc.obj.size()) - 1);
    qsizetype size = 0;
    for (int i = 1; i <= last; ++i)
        size += doc.obj[i].ToolTipText.size() + doc.obj[i].Caption.size() + 2;
    QString s(size, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(s.data());
    char16_t* const begin = o;
    const auto put = [&o](const QString& t) {
        std::copy_n(reinterpret_cast<const char16_t*>(t.constData()), t.size(), o);
        o += t.size();
    };
    bool lineStart = true;
    for (int i = 1; i <= last; ++i) {
        const Cell& cell = doc.obj[i];
        put(cell.ToolTipText);
        // A line-end cell is written as a line break; a "↓" in the lyrics stays the character.
        if (cell.LineEnd) {
            *o++ = u'\r';
            *o++ = u'\n';
            lineStart = true;
            continue;
        }
        // A line that began "＠" must not come back as an "@" line: the full-width form reads
        // back as the same cell.
        if (lineStart && cell.ToolTipText.isEmpty() && cell.Caption.startsWith(u'@')) {
            *o++ = u'＠';
            put(cell.Caption.mid(1));
        } else {
            put(cell.Caption);
        }
        lineStart = false;
    }
    s.truncate(o - begin);
    if (s.endsWith(u"\r\n"))
        s.chop(2);
    if (doc.metadata.isEmpty() && doc.rubies.empty())
        return s;
    // The "@" lines follow the lyrics after one empty line.
    const QStringList meta = MetadataLines(doc);
    if (meta.isEmpty())
        return s;
    if (last >= 1)
        s += QStringLiteral("\r\n\r\n");
    s += meta.join(QStringLiteral("\r\n"));
    return s;
}

QString CellsToFileText(const LyricsDocument& doc) {
    QString text = CellsToText(doc);
    const bool metadata = !doc.metadata.isEmpty() || !doc.rubies.empty();
    if (metadata || (doc.state.LastCell >= 1 && doc.isLineEndCaption(doc.state.LastCell)))
        text += QStringLiteral("\r\n");
    return text;
}

} // namespace utamark
