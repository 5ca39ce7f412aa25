#include "lyrics/sunglines.h"

#include "lyrics/timetag.h"

#include <algorithm>
#include <cstdint>

namespace utamark {

QString SungLine::text() const {
    QString s;
    for (const SungPiece& p : pieces)
        s += p.text;
    return s;
}

namespace {

int tagMs(const QString& tag) {
    return tag.isEmpty() ? -1 : TagToMsec(tag);
}

// A stop of a line: a plain piece or one mora of a reading, with its own time (-1: none).
struct StopRef {
    int* begin;
    int* end;
    bool* timed;
    int own;
};

// A line's pieces, gathered before their times are settled.
struct Gathered {
    SungLine line;
    std::vector<int> own; // each stop's own time, in the order the stops are sung
    int lastTimed = -1;   // the latest own time
    bool sung = false;
};

Gathered gather(const LyricsDocument& doc, int first, int endCell, int last) {
    Gathered g;
    SungLine& line = g.line;
    line.firstCell = first;
    line.endCell = endCell;
    const auto note = [&](int ms) {
        g.own.push_back(ms);
        if (ms < 0)
            return;
        if (!g.sung)
            line.begin = ms;
        g.sung = true;
        g.lastTimed = std::max(g.lastTimed, ms);
    };
    bool afterRuby = false;
    const int textEnd = doc.isLineEndCaption(endCell) ? endCell - 1 : std::min(endCell, last);
    for (int i = first; i <= textEnd; ++i) {
        const Cell& cell = doc.obj[std::size_t(i)];
        const Ruby* ruby = doc.RubyAt(i);
        if (ruby && ruby->firstCell == i && ruby->lastCell <= textEnd) {
            SungPiece piece;
            piece.firstCell = ruby->firstCell;
            piece.lastCell = ruby->lastCell;
            for (int b = ruby->firstCell; b <= ruby->lastCell; ++b)
                piece.text += doc.obj[std::size_t(b)].Caption;
            piece.reading.resize(ruby->morae.size());
            for (std::size_t k = 0; k < ruby->morae.size(); ++k) {
                piece.reading[k].text = ruby->morae[k].kana;
                note(tagMs(k == 0 ? cell.ToolTipText : ruby->morae[k].tag));
            }
            line.pieces.push_back(std::move(piece));
            i = ruby->lastCell;
            afterRuby = true;
            continue;
        }
        const int ms = tagMs(cell.ToolTipText);
        // Untagged text after a base stands on its own, so that the base keeps its reading.
        if (ms >= 0 || line.pieces.empty() || afterRuby) {
            line.pieces.push_back(SungPiece{QString(), -1, 0, false, {}, i, i});
            note(ms);
        }
        line.pieces.back().text += cell.Caption;
        line.pieces.back().lastCell = i;
        afterRuby = false;
    }
    if (doc.isLineEndCaption(endCell))
        line.endTag = tagMs(doc.obj[std::size_t(endCell)].ToolTipText);
    return g;
}

// The stops of a line in the order they are sung, pointing into its pieces.
std::vector<StopRef> stopsOf(SungLine& line, const std::vector<int>& own) {
    std::vector<StopRef> stops;
    stops.reserve(own.size());
    for (SungPiece& p : line.pieces) {
        if (p.reading.empty()) {
            stops.push_back({&p.begin, &p.end, &p.timed, own[stops.size()]});
            continue;
        }
        for (SungMora& m : p.reading)
            stops.push_back({&m.begin, &m.end, &m.timed, own[stops.size()]});
    }
    return stops;
}

// Settles every stop's time by the rule above, once the line's end is known.
void settle(SungLine& line, const std::vector<int>& own) {
    std::vector<StopRef> stops = stopsOf(line, own);
    const std::size_t n = stops.size();
    std::size_t known = n; // the last timed stop so far
    for (std::size_t k = 0; k <= n; ++k) {
        if (k < n && stops[k].own < 0)
            continue;
        if (k < n) {
            *stops[k].begin = stops[k].own;
            *stops[k].timed = true;
        }
        // Stops in front of the first tag keep begin -1: they have no time of their own.
        if (known != n && k > known + 1) {
            const int from = *stops[known].begin;
            const int to = std::max(k < n ? stops[k].own : line.end, from);
            const std::int64_t span = std::int64_t(to) - from;
            const std::int64_t parts = std::int64_t(k - known);
            for (std::size_t g = known + 1; g < k; ++g)
                *stops[g].begin = from + int(span * std::int64_t(g - known) / parts);
        }
        if (k < n)
            known = k;
    }
    // Each stop lasts until the next one starts; those in front of the first tag end with it.
    int next = line.end;
    for (std::size_t k = n; k-- > 0;) {
        const int begin = *stops[k].begin;
        *stops[k].end = begin < 0 ? line.begin : std::max(next, begin);
        if (begin >= 0)
            next = begin;
    }
    for (SungPiece& p : line.pieces) {
        if (p.reading.empty())
            continue;
        p.begin = p.reading.front().begin;
        p.end = p.reading.back().end;
        p.timed = p.reading.front().timed;
    }
}

} // namespace

std::vector<SungLine> SungLinesOf(const LyricsDocument& doc) {
    std::vector<Gathered> lines;
    const int last = std::min<int>(doc.state.LastCell, int(doc.obj.size()) - 1);
    for (int number = 1; number <= doc.lineCount(); ++number) {
        const CellRange cells = doc.lineCells(number);
        if (cells.empty() || cells.first > last)
            break;
        Gathered g = gather(doc, cells.first, std::min(cells.last, last), last);
        if (g.sung) {
            g.line.number = number;
            lines.push_back(std::move(g));
        }
    }
    std::vector<SungLine> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SungLine& l = lines[i].line;
        const int hold = ClampTagMsec(std::int64_t(lines[i].lastTimed) + kLastLineHoldMs);
        if (l.endTag >= 0)
            l.end = l.endTag;
        else
            l.end = i + 1 < lines.size() ? std::min(lines[i + 1].line.begin, hold) : hold;
        l.end = std::max(l.end, lines[i].lastTimed);
        settle(l, lines[i].own);
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace utamark
