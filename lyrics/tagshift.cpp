#include "lyrics/tagshift.h"

#include "lyrics/timetag.h"

namespace utamark {

int FieldUnitMsec(int field) {
    switch (field) {
    case 6:
        return 60000;
    case 7:
        return 1000;
    case 8:
        return 10;
    default:
        return 0;
    }
}

int StepTagMsec(int msec, int field, bool up) {
    const std::int64_t unit = FieldUnitMsec(field);
    return ClampTagMsec(std::int64_t(msec) + (up ? unit : -unit));
}

int GuardShift(int baseMsec, int shift) {
    while (std::int64_t(baseMsec) + shift < 0 && shift < 0)
        shift += 10;
    while (std::int64_t(baseMsec) + shift > MaxTagMsec && shift > 0)
        shift -= 10;
    return shift;
}

CellRange LineCellsAt(const LyricsDocument& doc, int cell) {
    const int last = doc.state.LastCell;
    if (last < 1)
        return {};
    cell = std::clamp(cell, 1, last);
    int first = cell;
    while (first > 1 && !doc.IsLineStart(first))
        --first;
    int end = cell;
    while (end < last && !doc.IsLineEnd(end))
        ++end;
    return {first, end};
}

std::optional<CellRange> LineCells(const LyricsDocument& doc, int line) {
    if (line < 1)
        return std::nullopt;
    int first = 1;
    int current = 1;
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        if (!doc.IsLineEnd(i))
            continue;
        if (current == line)
            return CellRange{first, i};
        ++current;
        first = i + 1;
    }
    return std::nullopt;
}

void ShiftCellTags(DocumentEditor& edits, CellRange range, std::int64_t deltaMsec, bool mark) {
    const LyricsDocument& doc = edits.document();
    const std::int32_t newColor = doc.layout().NewTagColor;
    const int first = std::max(range.first, 1);
    const int last = std::min(range.last, doc.state.LastCell);
    edits.beginStep();
    for (int i = first; i <= last; ++i) {
        const Cell& c = doc.obj[std::size_t(i)];
        if (c.ToolTipText.isEmpty())
            continue;
        // No move leaves a tag's text as it was, even one written oddly ("[00:75:00]").
        const QString tag = deltaMsec == 0
                                ? c.ToolTipText
                                : MsecToTag(ClampTagMsec(TagToMsec(c.ToolTipText) + deltaMsec));
        edits.setTag(i, tag, mark ? newColor : c.BackColor);
    }
    edits.endStep();
}

TextSpan LineSpanAt(QStringView text, qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    qsizetype start = position;
    while (start > 0 && text[start - 1] != u'\n')
        --start;
    qsizetype end = position;
    while (end < text.size() && text[end] != u'\n')
        ++end;
    return {start, end};
}

std::vector<TagReplacement> ShiftTextTags(QStringView text, TextSpan span, std::int64_t deltaMsec) {
    std::vector<TagReplacement> out;
    if (deltaMsec == 0)
        return out;
    const qsizetype end = std::min(span.end, text.size());
    for (qsizetype i = std::max<qsizetype>(span.start, 0); i < end; ++i) {
        if (text[i] != u'[' || i + 10 > text.size())
            continue;
        const QStringView tag = text.mid(i, 10);
        if (!IsTimeTag(tag))
            continue;
        const QString moved = MsecToTag(ClampTagMsec(TagToMsec(tag) + deltaMsec));
        if (moved != tag)
            out.push_back({i, moved});
        i += 9;
    }
    return out;
}

} // namespace utamark
