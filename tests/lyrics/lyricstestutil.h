#pragma once
// Helpers for the lyrics tests: a document on default settings and fixed metrics, and a compact
// text form of its cells ("tag caption" joined by " | ").

#include "common/cellstext.h"
#include "common/gridlayouter.h"
#include "lyrics/document.h"
#include "lyrics/reader.h"
#include "settings/corevalues.h"

namespace utamark::test {

struct Doc {
    Settings settings = DefaultSettings();
    FixedCellMetrics metrics;
    LyricsDocument doc{metrics, CellLayoutFrom(settings)};

    explicit Doc(QStringView text = {}) {
        if (!text.isNull())
            LoadLyricsText(doc, text);
    }
    void load(QStringView text) { LoadLyricsText(doc, text); }
    // The document takes a copy of the settings' layout values; this hands it the new ones.
    void applySettings() { doc.setLayout(CellLayoutFrom(settings)); }
    // What the styled exports take from the settings as they are now, text laid out on a grid.
    ExportStyle style() const {
        static const GridLayouter grid;
        ExportStyle s = ExportStyleFrom(settings);
        s.layouter = &grid;
        return s;
    }

    QString cells() const { return CellsText(doc); }
};

} // namespace utamark::test
