#include "readings/applyreadings.h"

#include "lyrics/documenteditor.h"
#include "lyrics/writer.h"

#include <algorithm>

namespace utamark {

std::vector<CellReading> WithoutRubies(const LyricsDocument& doc,
                                       std::vector<CellReading> proposals) {
    std::erase_if(proposals, [&doc](const CellReading& p) {
        if (p.firstCell < 1 || p.lastCell > doc.state.LastCell || p.firstCell > p.lastCell)
            return true;
        QString spelt;
        for (int c = p.firstCell; c <= p.lastCell; ++c) {
            if (doc.RubyIndexAt(c) >= 0)
                return true;
            spelt += doc.obj[std::size_t(c)].Caption;
        }
        return spelt != p.base;
    });
    return proposals;
}

int ApplyReadings(DocumentEditor& edits, const std::vector<CellReading>& chosen) {
    const LyricsDocument& doc = edits.document();
    std::vector<Ruby> added;
    for (const CellReading& r : chosen) {
        const QStringList morae = MoraeFromInput(r.reading);
        if (morae.isEmpty())
            continue;
        Ruby ruby;
        ruby.firstCell = r.firstCell;
        ruby.lastCell = r.lastCell;
        for (const QString& kana : morae)
            ruby.morae.push_back(Mora{kana, QString()});
        added.push_back(std::move(ruby));
    }
    if (added.empty())
        return 0;
    // The document with the new rubies, as a file holding it reads: taken in as one text step,
    // the way every change of more than tags is undone. The lyrics lines are the same, so the
    // cells come back as they were, with the rubies over them.
    LyricsDocument with = doc;
    with.rubies.insert(with.rubies.end(), added.begin(), added.end());
    std::sort(with.rubies.begin(), with.rubies.end(),
              [](const Ruby& a, const Ruby& b) { return a.firstCell < b.firstCell; });
    const int cursor = doc.state.CursorIndex;
    LyricsDocument& target = edits.document();
    edits.replaceText(CellsToFileText(with), [&target, cursor] { target.GoToCell(cursor); });
    return int(added.size());
}

} // namespace utamark
