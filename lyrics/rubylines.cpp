/*
 * Separates the metadata lines from the lyrics text and lists the document's tagged times in
 * reading order, with the morae of each ruby standing in for its base's cells. TimedPoints walks
 * the cells and the rubies together, relying on doc.rubies being sorted by first cell and not
 * overlapping.
 */
#include "lyrics/rubylines.h"

#include "lyrics/lineends.h"
#include "lyrics/rubyanchor.h"
#include "lyrics/timetag.h"

namespace utamark {

using namespace rubyentries;

namespace {

bool hasMetadataLine(QStringView text) {
    if (text.startsWith(u'@'))
        return true;
    // Only an "@" right after a line break starts a line; index 0 is handled above, so i > 0 keeps
    // text[i - 1] in range.
    for (qsizetype i = text.indexOf(u'@'); i > 0; i = text.indexOf(u'@', i + 1))
        if (IsLineBreak(text[i - 1]))
            return true;
    return false;
}

} // namespace

std::vector<qsizetype> NonLyricsLines(QStringView text, QStringList* metadata) {
    std::vector<qsizetype> skip;
    if (!hasMetadataLine(text))
        return skip;
    qsizetype lastLyrics = -1;
    bool lastLyricsEmpty = false;
    ForEachLine(text, [&](QStringView raw, qsizetype start) {
        if (IsMetadataLine(raw)) {
            // An empty line right before an "@" line is skipped with it; after an "@" line
            // lastLyrics is -1, so consecutive "@" lines add only themselves.
            if (lastLyrics >= 0 && lastLyricsEmpty)
                skip.push_back(lastLyrics);
            if (metadata)
                metadata->push_back(raw.toString());
            skip.push_back(start);
            lastLyrics = -1;
            return;
        }
        lastLyrics = start;
        lastLyricsEmpty = raw.isEmpty();
    });
    return skip;
}

QString RubyProblemText(const QStringList& lines) {
    return QStringLiteral("次の行はルビとして読めないため、そのまま残しました。\n") +
           lines.join(u'\n');
}

int MoraMsec(const LyricsDocument& doc, const Ruby& ruby, int k) {
    if (k == 0)
        return CellMsec(doc, ruby.firstCell);
    const QString& tag = ruby.morae[std::size_t(k)].tag;
    return tag.isEmpty() ? -1 : TagToMsec(tag);
}

std::vector<TimedPoint> TimedPoints(const LyricsDocument& doc) {
    std::vector<TimedPoint> out;
    out.reserve(std::size_t(doc.state.LastCell));
    auto ruby = doc.rubies.begin();
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        // The iterator only moves forward, keeping the walk one pass over cells and rubies.
        while (ruby != doc.rubies.end() && ruby->lastCell < i)
            ++ruby;
        if (ruby != doc.rubies.end() && ruby->covers(i)) {
            if (i != ruby->firstCell)
                continue;
            for (int k = 0; k < int(ruby->morae.size()); ++k) {
                const int ms = MoraMsec(doc, *ruby, k);
                if (ms >= 0)
                    out.push_back({i, k, ms});
            }
            continue;
        }
        const int ms = CellMsec(doc, i);
        if (ms >= 0)
            out.push_back({i, -1, ms});
    }
    return out;
}

} // namespace utamark
