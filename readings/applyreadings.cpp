/*
 * Checks the analyser's proposals against the document as it is now, then turns the rest into
 * rubies through the editor. WithoutRubies is meant to run first, since ApplyReadings expects
 * bases that carry no ruby.
 */
#include "readings/applyreadings.h"

#include "lyrics/documenteditor.h"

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
        // A base that no longer equals its cells' captions is dropped: the cells were edited after
        // the lines were copied out.
        return spelt != p.base;
    });
    return proposals;
}

int ApplyReadings(DocumentEditor& edits, const std::vector<CellReading>& chosen) {
    int added = 0;
    // beginStep and endStep bracket the loop so that all the added rubies undo together; the
    // bracket is closed even when nothing is added.
    edits.beginStep();
    for (const CellReading& r : chosen) {
        const QStringList morae = MoraeFromInput(r.reading);
        if (morae.isEmpty())
            continue;
        Ruby ruby;
        ruby.firstCell = r.firstCell;
        ruby.lastCell = r.lastCell;
        for (const QString& kana : morae)
            ruby.morae.push_back(Mora{kana, QString()});
        edits.setRuby(ruby);
        ++added;
    }
    edits.endStep();
    return added;
}

} // namespace utamark
