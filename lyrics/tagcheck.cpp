#include "lyrics/tagcheck.h"

#include "lyrics/lineends.h"
#include "lyrics/reader.h"
#include "lyrics/timetag.h"

#include <vector>

namespace utamark {

TagCheckResult CheckTagsText(QStringView text, const QString& wideSymbols) {
    const SymbolWidener widen(wideSymbols);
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
        ++line;
        const QString normal = NormalizeLine(text.mid(start, end - start), widen, &origin);
        for (qsizetype i = 0; i < normal.size(); ++i) {
            const std::optional<QString> t = tokenizer.NextToken(normal, i);
            if (!t)
                continue;
            if (!IsTimeTag(*t)) {
                ++passed;
                continue;
            }
            const int ms = TagToMsec(*t);
            if (ms >= previous) {
                previous = ms;
                continue;
            }
            // A tag is a run of single characters: it started at the run's first character.
            const qsizetype tagFirst = i - 9;
            TagCheckResult r;
            r.found = true;
            r.line = line;
            r.block = passed + 1;
            r.tagStart = start + origin[tagFirst];
            r.tagLength = origin[i] - origin[tagFirst] + 1;
            r.title = kCheckErrorTitle;
            r.text = QString::number(line) + QStringLiteral(" 行目") + QStringLiteral("、ブロック ") +
                     QString::number(r.block) +
                     QStringLiteral("のタイムタグが直前のタグよりも値が小さいです。");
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
