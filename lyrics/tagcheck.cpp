/*
 * Walks the text view's text line by line and reports the first time tag, in reading order, whose
 * time is below the time checked before it, with its line, its cell number and its span in the raw
 * text. Lines that NonLyricsLines lists are passed without being counted. A LyricsDocument is
 * loaded only when such lines exist, and it is kept only if it holds rubies, so that a ruby base
 * is checked through its mora times. `passed` numbers cells as the reader does: one per non-tag
 * token and one per line end.
 */
#include "lyrics/tagcheck.h"

#include "lyrics/lineends.h"
#include "lyrics/reader.h"
#include "lyrics/rubylines.h"
#include "lyrics/timetag.h"

#include <memory>

#include <vector>

namespace utamark {

namespace {

QString findingText(int line, int block, const QString& mora) {
    return QString::number(line) + QStringLiteral(" 行目") + QStringLiteral("、ブロック ") +
           QString::number(block) +
           (mora.isNull() ? QString() : QStringLiteral("のルビ「") + mora + u'」') +
           QStringLiteral("のタイムタグが直前のタグよりも値が小さいです。");
}

} // namespace

TagCheckResult CheckTagsText(QStringView text, const QString& wideSymbols) {
    const SymbolWidener widen(wideSymbols);
    // "@" lines are no lyrics; with rubies, a base is sung as its reading: its morae follow its
    // tag, and the tags of its other cells take no part.
    const std::vector<qsizetype> skip = NonLyricsLines(text);
    std::unique_ptr<FixedCellMetrics> metrics;
    std::unique_ptr<LyricsDocument> doc;
    if (!skip.empty()) {
        metrics = std::make_unique<FixedCellMetrics>();
        CellLayout layout;
        layout.WideSymbols = wideSymbols;
        doc = std::make_unique<LyricsDocument>(*metrics, layout);
        LoadLyricsText(*doc, text);
        if (doc->rubies.empty())
            doc.reset();
    }
    // `previous` starts at 0 and carries across lines, so times must rise through the whole text;
    // an equal time is accepted.
    std::size_t nextSkip = 0;
    qsizetype lastTagStart = -1;
    qsizetype lastTagLength = 0;
    Tokenizer tokenizer;
    std::vector<qsizetype> origin;
    int line = 0;
    int passed = 0;
    int previous = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // The view's text is read as if it were followed by one line break, as when it is loaded.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && !IsLineBreak(text[end]))
            ++end;
        // `skip` holds line starts in ascending order and is matched against `start` one entry at
        // a time.
        if (nextSkip < skip.size() && skip[nextSkip] == start) {
            ++nextSkip;
            if (end == n)
                break;
            start = end + LineBreakLength(text, end);
            continue;
        }
        ++line;
        // `origin` maps each index of the normalized line back to its raw offset, so a tag typed
        // in full-width characters is reported at its raw span.
        const QString normal = NormalizeLine(text.mid(start, end - start), widen, &origin);
        for (qsizetype i = 0; i < normal.size(); ++i) {
            const std::optional<QString> t = tokenizer.NextToken(normal, i);
            if (!t)
                continue;
            if (!IsTimeTag(*t)) {
                ++passed;
                if (!doc)
                    continue;
                const Ruby* ruby = doc->RubyAt(passed);
                if (!ruby || ruby->firstCell != passed)
                    continue;
                // Mora 0 is timed by the base cell's own tag, so only later morae are compared; a
                // negative MoraMsec means no time.
                for (int k = 1; k < int(ruby->morae.size()); ++k) {
                    const int ms = MoraMsec(*doc, *ruby, k);
                    if (ms < 0)
                        continue;
                    if (ms >= previous) {
                        previous = ms;
                        continue;
                    }
                    TagCheckResult r;
                    r.found = true;
                    r.line = line;
                    r.block = passed;
                    r.tagStart = lastTagStart;
                    r.tagLength = lastTagLength;
                    r.title = kCheckErrorTitle;
                    r.text = findingText(line, r.block, ruby->morae[std::size_t(k)].kana);
                    return r;
                }
                continue;
            }
            // A tag is a run of single characters: it started at the run's first character.
            const qsizetype tagFirst = i - 9;
            lastTagStart = start + origin[tagFirst];
            lastTagLength = origin[i] - origin[tagFirst] + 1;
            if (doc) {
                const Ruby* ruby = doc->RubyAt(passed + 1);
                // A tag standing before a later cell of a ruby base plays no part.
                if (ruby && ruby->firstCell != passed + 1)
                    continue;
            }
            const int ms = TagToMsec(*t);
            if (ms >= previous) {
                previous = ms;
                continue;
            }
            TagCheckResult r;
            r.found = true;
            r.line = line;
            // The tag belongs to the cell after it: in "[00:01:00]あ[00:00:50]" the second tag is
            // 500 ms after 1000 ms and is reported as block 2.
            r.block = passed + 1;
            r.tagStart = lastTagStart;
            r.tagLength = lastTagLength;
            r.title = kCheckErrorTitle;
            r.text = findingText(line, r.block, QString());
            return r;
        }
        ++passed; // the line end
        if (end == n)
            break;
        start = end + LineBreakLength(text, end);
    }
    TagCheckResult r;
    r.title = kCheckOkTitle;
    r.text = kCheckOkText;
    return r;
}

} // namespace utamark
