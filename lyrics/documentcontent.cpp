#include "lyrics/documentcontent.h"

#include "lyrics/reader.h"
#include "lyrics/rubyanchor.h"
#include "lyrics/rubywriter.h"
#include "lyrics/timetag.h"

#include <algorithm>
#include <utility>

namespace utamark {

DocumentContent ContentOf(const LyricsDocument& doc) {
    DocumentContent c;
    const int last = std::min<int>(doc.state.LastCell, int(doc.obj.size()) - 1);
    c.cells.reserve(std::size_t(std::max(0, last)));
    for (int i = 1; i <= last; ++i) {
        const Cell& cell = doc.obj[std::size_t(i)];
        c.cells.push_back(CellText{cell.Caption, cell.ToolTipText, cell.LineEnd});
    }
    c.rubies = doc.rubies;
    c.metadata = doc.metadata;
    c.rubyLinesAt = doc.rubyLinesAt;
    c.rubyProblems = doc.rubyProblems;
    return c;
}

void SetContent(LyricsDocument& doc, DocumentContent content) {
    doc.ClearCells();
    // Before the cells come, so that they are placed once.
    doc.setRubyRoom(!content.rubies.empty());
    doc.reserveCells(content.cells.size());
    const int spacing = doc.layout().LineSpacing;
    int x = 2;
    int row = 0;
    int count = 0;
    for (const CellText& c : content.cells) {
        doc.AddCell(c.caption, x, row, ++count, spacing, c.tag, c.lineEnd);
        if (c.lineEnd) {
            x = 2;
            ++row;
        }
    }
    doc.state.LastCell = count;
    doc.state.CursorIndex = 1;
    doc.state.LineCount = row;
    doc.state.CurrentLine = 1;
    doc.rubies = std::move(content.rubies);
    doc.metadata = std::move(content.metadata);
    doc.rubyLinesAt = content.rubyLinesAt;
    doc.rubyProblems = std::move(content.rubyProblems);
}

DocumentContent RecutContent(const LyricsDocument& doc) {
    const SymbolWidener widen(doc.layout().WideSymbols);
    const int last = std::min<int>(doc.state.LastCell, int(doc.obj.size()) - 1);
    DocumentContent out;
    out.cells.reserve(std::size_t(std::max(0, last)));
    // For every cell as it is: the new cell whose caption starts where its caption starts, and
    // the one whose caption ends where its own ends (0 for none). A reading moves with them.
    std::vector<int> startsWith(std::size_t(last) + 1, 0);
    std::vector<int> endsWith(std::size_t(last) + 1, 0);

    // A line is read again from the text its cells were read from: each cell's tag, then its
    // caption. Positions below are in that text ("raw"), which the narrowing may lengthen.
    QString raw;
    QString line;
    std::vector<qsizetype> origin;
    std::vector<qsizetype> captionAt;
    std::vector<int> oldAt;
    std::vector<int> newStart;
    std::vector<int> newEnd;
    for (int first = 1; first <= last;) {
        int end = first;
        while (end < last && !doc.obj[std::size_t(end)].LineEnd)
            ++end;
        raw.clear();
        captionAt.clear();
        for (int i = first; i <= end; ++i) {
            const Cell& c = doc.obj[std::size_t(i)];
            raw += c.ToolTipText;
            captionAt.push_back(raw.size());
            if (!c.LineEnd)
                raw += c.Caption;
        }
        oldAt.assign(std::size_t(raw.size()) + 1, 0);
        for (int i = first; i <= end; ++i)
            if (!doc.obj[std::size_t(i)].LineEnd)
                oldAt[std::size_t(captionAt[std::size_t(i - first)])] = i;
        newStart.assign(std::size_t(raw.size()) + 1, 0);
        newEnd.assign(std::size_t(raw.size()) + 1, 0);

        NormalizeLineInto(raw, widen, line, &origin);
        QString tag;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const TokenSpan t = ScanToken(line, i);
            i = t.end - 1;
            const QStringView token = t.text(line);
            if (!t.widenKana && IsTimeTag(token)) {
                tag = token.toString();
                continue;
            }
            const qsizetype s = origin[std::size_t(t.start)];
            const qsizetype e = t.end < line.size() ? origin[std::size_t(t.end)] : raw.size();
            // A cell cut as it was keeps its caption (shared, not copied).
            const int was = oldAt[std::size_t(s)];
            QString caption = t.caption(line);
            if (was > 0 && doc.obj[std::size_t(was)].Caption == caption)
                caption = doc.obj[std::size_t(was)].Caption;
            out.cells.push_back(CellText{std::move(caption), std::exchange(tag, QString()), false});
            newStart[std::size_t(s)] = int(out.cells.size());
            newEnd[std::size_t(e)] = int(out.cells.size());
        }
        out.cells.push_back(CellText{kLineEndCaption, tag, true});
        for (int i = first; i <= end; ++i) {
            const Cell& c = doc.obj[std::size_t(i)];
            if (c.LineEnd)
                continue;
            const qsizetype s = captionAt[std::size_t(i - first)];
            startsWith[std::size_t(i)] = newStart[std::size_t(s)];
            endsWith[std::size_t(i)] = newEnd[std::size_t(s + c.Caption.size())];
        }
        first = end + 1;
    }

    out.metadata = doc.metadata;
    out.rubyLinesAt = doc.rubyLinesAt;
    out.rubyProblems = doc.rubyProblems;
    bool lost = !doc.rubyProblems.isEmpty();
    out.rubies.reserve(doc.rubies.size());
    for (const Ruby& r : doc.rubies) {
        const int f =
            r.firstCell >= 1 && r.firstCell <= last ? startsWith[std::size_t(r.firstCell)] : 0;
        const int l = r.lastCell >= 1 && r.lastCell <= last ? endsWith[std::size_t(r.lastCell)] : 0;
        if (f < 1 || l < f) {
            lost = true;
            break;
        }
        Ruby moved = r;
        moved.firstCell = f;
        moved.lastCell = l;
        out.rubies.push_back(std::move(moved));
    }
    if (!lost)
        return out;
    // A base no longer falls on whole cells, or lines the last read set aside may read now: the
    // layer is found again from its lines, as reading them finds it — a reading goes where its
    // base is spelt, and a line that finds none stays as it was, so nothing typed is dropped.
    LyricsDocument cut(doc.metrics(), doc.layout());
    SetContent(cut, DocumentContent{out.cells, {}, {}, 0, {}});
    ReadRubyLines(cut, MetadataLines(doc));
    out.rubies = std::move(cut.rubies);
    out.metadata = std::move(cut.metadata);
    out.rubyLinesAt = cut.rubyLinesAt;
    out.rubyProblems = std::move(cut.rubyProblems);
    return out;
}

} // namespace utamark
