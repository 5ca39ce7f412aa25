#pragma once
// The cells of a document in a compact text form: "tag caption" joined by " | ".

#include "lyrics/document.h"

#include <QStringList>

namespace utamark::test {

inline QString CellsText(const LyricsDocument& doc) {
    QStringList out;
    for (int i = 1; i <= doc.state.LastCell; ++i)
        out << doc.obj[i].ToolTipText + doc.obj[i].Caption;
    return out.join(QStringLiteral(" | "));
}

} // namespace utamark::test
