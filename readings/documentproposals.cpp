/*
 * Copies the document's lines out as text, with a map from each UTF-16 unit to its cell, and maps
 * an analyser's spans on that text back onto whole cells. DocumentLines reads the document;
 * ProposeReadings needs only its output and the proposer.
 */
#include "readings/documentproposals.h"

namespace utamark {

std::vector<LineText> DocumentLines(const LyricsDocument& doc, int firstLine, int lastLine) {
    std::vector<LineText> out;
    LineText current;
    current.line = 1;
    // Cells run from 1 to LastCell. A line-end cell closes the current line, and the walk stops as
    // soon as the next line would be past lastLine.
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        if (doc.IsLineEnd(i)) {
            if (current.line >= firstLine && current.line <= lastLine)
                out.push_back(std::move(current));
            const int next = current.line + 1;
            current = LineText();
            current.line = next;
            if (next > lastLine)
                break;
            continue;
        }
        const QString& caption = doc.obj[i].Caption;
        current.text += caption;
        // One entry per UTF-16 unit: a cell 5 captioned 漢字 adds 5 twice, so cellAt stays exactly
        // as long as text.
        current.cellAt.insert(current.cellAt.end(), std::size_t(caption.size()), i);
    }
    // A last line without a line end is kept only if it holds text.
    if (!current.text.isEmpty() && current.line >= firstLine && current.line <= lastLine)
        out.push_back(std::move(current));
    return out;
}

std::vector<CellReading> ProposeReadings(const std::vector<LineText>& lines,
                                         ReadingProposer& proposer) {
    std::vector<CellReading> out;
    for (const LineText& line : lines) {
        for (const ReadingProposal& p : proposer.propose(line.text)) {
            const qsizetype end = p.start + p.length;
            if (p.length <= 0 || end > line.text.size())
                continue;
            const int first = line.cellAt[std::size_t(p.start)];
            const int last = line.cellAt[std::size_t(end - 1)];
            // A span must start at its cell's first unit and end at its last. With 今日 in one cell,
            // a span over 今 alone has cellAt[end] equal to last and is skipped.
            const bool startsCell = p.start == 0 || line.cellAt[std::size_t(p.start - 1)] != first;
            const bool endsCell =
                end == line.text.size() || line.cellAt[std::size_t(end)] != last;
            if (!startsCell || !endsCell)
                continue;
            out.push_back(CellReading{line.line, first, last, line.text.mid(p.start, p.length),
                                      p.reading});
        }
    }
    return out;
}

} // namespace utamark
