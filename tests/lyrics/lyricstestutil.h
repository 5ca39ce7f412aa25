#pragma once
// Helpers for the lyrics tests: a document on default settings and fixed metrics, and a compact
// text form of its cells ("tag caption" joined by " | ").

#include "lyrics/document.h"
#include "lyrics/reader.h"

#include <QStringList>

namespace utamark::test {

struct Doc {
    Settings settings = DefaultSettings();
    FixedCellMetrics metrics;
    LyricsDocument doc{settings, metrics};

    explicit Doc(QStringView text = {}) {
        if (!text.isNull())
            LoadLyricsText(doc, text);
    }
    void load(QStringView text) { LoadLyricsText(doc, text); }

    QString cells() const {
        QStringList out;
        for (int i = 1; i <= doc.state.LastCell; ++i)
            out << doc.obj[i].ToolTipText + doc.obj[i].Caption;
        return out.join(QStringLiteral(" | "));
    }
};

} // namespace utamark::test
