#include "lyrics/writer.h"

namespace utamark {

QString CellsToText(const LyricsDocument& doc) {
    const int last = std::min<int>(doc.state.LastCell, int(doc.obj.size()) - 1);
    qsizetype size = 0;
    for (int i = 1; i <= last; ++i)
        size += doc.obj[i].ToolTipText.size() + doc.obj[i].Caption.size() + 1;
    QString s;
    s.reserve(size);
    for (int i = 1; i <= last; ++i) {
        const Cell& cell = doc.obj[i];
        s += cell.ToolTipText;
        // Every "↓" is written as a line break, also one that stood inside a line.
        if (cell.Caption == kLineEndCaption)
            s += u"\r\n";
        else
            s += cell.Caption;
    }
    if (s.endsWith(u"\r\n"))
        s.chop(2);
    return s;
}

} // namespace utamark
