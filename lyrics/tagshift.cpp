/*
 * Moves existing time tags, either in the document's cells and ruby morae through DocumentEditor
 * steps or in raw text as same-length replacements. Cell shifts clip the range to 1..LastCell and
 * take along the later morae of each reading whose base starts in it. MapAllTags runs every tag
 * through an arbitrary ms mapping. For a dialog session, SnapshotCellTags records the starting
 * tags once and ShiftCellTagsFrom recomputes from them at each change, as ShiftTextTagsFrom does
 * against the original text. Counts of clamped tags are returned where the caller reports them.
 */
#include "lyrics/tagshift.h"

#include "lyrics/rubylines.h"
#include "lyrics/timetag.h"

#include <algorithm>
#include <cmath>

namespace utamark {

// Fields 6, 7 and 8 step by a minute, a second and a hundredth; any other field gives 0, so
// StepTagMsec then only clamps.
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
    // The sum is taken in 64 bits: 59990 ms at field 7 going up gives 60990, and 0 going down
    // gives -1000, which clamps to 0.
    return ClampTagMsec(std::int64_t(msec) + (up ? unit : -unit));
}

int GuardShift(int baseMsec, int shift) {
    // Base 300 with shift -1000 steps up by 10 until -300, where the sum is exactly 0; each loop
    // also stops once the shift reaches 0.
    while (std::int64_t(baseMsec) + shift < 0 && shift < 0)
        shift += 10;
    while (std::int64_t(baseMsec) + shift > MaxTagMsec && shift > 0)
        shift -= 10;
    return shift;
}

int ShiftCellTags(DocumentEditor& edits, CellRange range, std::int64_t deltaMsec, bool mark) {
    const LyricsDocument& doc = edits.document();
    const int first = std::max(range.first, 1);
    const int last = std::min(range.last, doc.state.LastCell);
    int clamped = 0;
    edits.beginStep();
    for (int i = first; i <= last; ++i) {
        const Cell& c = doc.obj[std::size_t(i)];
        if (c.ToolTipText.isEmpty())
            continue;
        const std::int64_t moved = TagToMsec(c.ToolTipText) + deltaMsec;
        // A zero delta never counts as clamped, even for a tag that lies outside the range
        // already.
        if (deltaMsec != 0 && ClampTagMsec(moved) != moved)
            ++clamped;
        // No move leaves a tag's text as it was, even one written oddly ("[00:75:00]").
        const QString tag = deltaMsec == 0 ? c.ToolTipText : MsecToTag(ClampTagMsec(moved));
        // Without `mark`, each cell keeps the mark it has.
        edits.setTag(i, tag, mark ? CellMark::NewTag : c.Mark);
    }
    // The morae of a reading move with its base.
    for (std::size_t r = 0; r < doc.rubies.size(); ++r) {
        const Ruby& ruby = doc.rubies[r];
        if (ruby.firstCell < first || ruby.firstCell > last)
            continue;
        for (int k = 1; k < int(ruby.morae.size()); ++k) {
            const QString& t = ruby.morae[std::size_t(k)].tag;
            // With a zero delta, mora tags are not touched at all; they carry no mark to apply.
            if (t.isEmpty() || deltaMsec == 0)
                continue;
            const std::int64_t moved = TagToMsec(t) + deltaMsec;
            if (ClampTagMsec(moved) != moved)
                ++clamped;
            edits.setMoraTag(ruby.firstCell, k, MsecToTag(ClampTagMsec(moved)));
        }
    }
    edits.endStep();
    return clamped;
}

int MapAllTags(DocumentEditor& edits, const std::function<double(double)>& map) {
    const LyricsDocument& doc = edits.document();
    int clamped = 0;
    const auto mapped = [&](const QString& tag) {
        const double to = map(double(TagToMsec(tag)));
        // Tags hold hundredths: the nearest one, not the one below.
        const std::int64_t ms =
            std::isfinite(to) ? std::llround(std::clamp(to, -1e12, 1e12) / 10.0) * 10 : 0;
        if (ClampTagMsec(ms) != ms || !std::isfinite(to))
            ++clamped;
        return MsecToTag(ClampTagMsec(ms));
    };
    edits.beginStep();
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        const Cell& c = doc.obj[std::size_t(i)];
        if (!c.ToolTipText.isEmpty())
            edits.setTag(i, mapped(c.ToolTipText), c.Mark);
    }
    for (const Ruby& ruby : doc.rubies)
        for (int k = 1; k < int(ruby.morae.size()); ++k)
            if (const QString& t = ruby.morae[std::size_t(k)].tag; !t.isEmpty())
                edits.setMoraTag(ruby.firstCell, k, mapped(t));
    edits.endStep();
    return clamped;
}

CellTagSnapshot SnapshotCellTags(const LyricsDocument& doc, CellRange range) {
    CellTagSnapshot out;
    // `tags` has an entry for every cell of the clipped range, empty ones included, so cell i is
    // at i - first; only timed morae are kept.
    out.range = {std::max(range.first, 1), std::min(range.last, doc.state.LastCell)};
    for (int i = out.range.first; i <= out.range.last; ++i)
        out.tags.push_back(doc.obj[std::size_t(i)].ToolTipText);
    for (const Ruby& ruby : doc.rubies) {
        if (ruby.firstCell < out.range.first || ruby.firstCell > out.range.last)
            continue;
        for (int k = 1; k < int(ruby.morae.size()); ++k)
            if (const QString& t = ruby.morae[std::size_t(k)].tag; !t.isEmpty())
                out.morae.push_back({ruby.firstCell, k, t});
    }
    return out;
}

void ShiftCellTagsFrom(DocumentEditor& edits, const CellTagSnapshot& from, std::int64_t shiftMsec,
                       bool mark) {
    const LyricsDocument& doc = edits.document();
    // The document may now have fewer cells, so the end is clipped again; cells untagged in the
    // snapshot are left as they are now.
    const int last = std::min(from.range.last, doc.state.LastCell);
    edits.beginStep();
    for (int i = from.range.first; i <= last; ++i) {
        const QString& was = from.tags[std::size_t(i - from.range.first)];
        if (was.isEmpty())
            continue;
        const Cell& c = doc.obj[std::size_t(i)];
        const QString tag =
            shiftMsec == 0 ? was : MsecToTag(ClampTagMsec(TagToMsec(was) + shiftMsec));
        edits.setTag(i, tag, mark ? CellMark::NewTag : c.Mark);
    }
    for (const CellTagSnapshot::MoraTag& m : from.morae) {
        const QString tag =
            shiftMsec == 0 ? m.tag : MsecToTag(ClampTagMsec(TagToMsec(m.tag) + shiftMsec));
        edits.setMoraTag(m.firstCell, m.mora, tag);
    }
    edits.endStep();
}

TextSpan LineSpanAt(QStringView text, qsizetype position) {
    // "ab\ncd" at position 4 gives [3, 5); at position 2, the '\n' itself, it gives [0, 2).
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
    // In an "@" line only the window of a ruby line holds times of the lyrics: its reading's
    // tags count from its base and stay, the other "@" lines are kept as they are.
    qsizetype lineStart = -1;
    qsizetype skipUntil = -1;
    for (qsizetype i = std::max<qsizetype>(span.start, 0); i < end; ++i) {
        // At the span's first index, which may lie mid-line, and after each line break, the line's
        // start is found and tested as a metadata line.
        if (i == 0 || text[i - 1] == u'\n' || text[i - 1] == u'\r' || lineStart < 0) {
            lineStart = i;
            while (lineStart > 0 && text[lineStart - 1] != u'\n' && text[lineStart - 1] != u'\r')
                --lineStart;
            skipUntil = -1;
            if (IsMetadataLine(text.mid(lineStart))) {
                qsizetype lineEnd = lineStart;
                while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
                    ++lineEnd;
                skipUntil = lineEnd;
                // In a "@Ruby" line only the part after the second comma is scanned; without two
                // commas on that line, the whole line stays skipped.
                if (text.mid(lineStart).startsWith(u"@Ruby")) {
                    // The window starts after the reading: after the second comma.
                    const qsizetype c1 = text.indexOf(u',', lineStart);
                    const qsizetype c2 = c1 < 0 ? -1 : text.indexOf(u',', c1 + 1);
                    if (c2 >= 0 && c2 < lineEnd)
                        skipUntil = c2;
                }
            }
        }
        if (i < skipUntil)
            continue;
        // A tag must begin with '[' and fit ten characters in the text, even if it runs past the
        // span's end.
        if (text[i] != u'[' || i + 10 > text.size())
            continue;
        const QStringView tag = text.mid(i, 10);
        if (!IsTimeTag(tag))
            continue;
        const QString moved = MsecToTag(ClampTagMsec(TagToMsec(tag) + deltaMsec));
        if (moved != tag)
            out.push_back({i, moved});
        // Jumps to the tag's last character; the loop's increment lands right after it.
        i += 9;
    }
    return out;
}

std::vector<TagReplacement> ShiftTextTagsFrom(QStringView original, QStringView current,
                                              TextSpan span, std::int64_t shiftMsec) {
    std::vector<TagReplacement> out;
    // Both texts are read at the same indices, so the end is bounded by the shorter one.
    const qsizetype end = std::min({span.end, original.size(), current.size()});
    for (qsizetype i = std::max<qsizetype>(span.start, 0); i < end; ++i) {
        if (original[i] != u'[' || i + 10 > original.size())
            continue;
        const QStringView tag = original.mid(i, 10);
        if (!IsTimeTag(tag))
            continue;
        const QString moved =
            shiftMsec == 0 ? tag.toString() : MsecToTag(ClampTagMsec(TagToMsec(tag) + shiftMsec));
        // Tags that already match `current` are not rewritten; a shift of 0 lists only tags that
        // differ from the original.
        if (moved != current.mid(i, 10))
            out.push_back({i, moved});
        i += 9;
    }
    return out;
}

} // namespace utamark
