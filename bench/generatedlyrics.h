#pragma once
// Tagged lyrics as a user makes them, for the benchmarks that load a large document into the
// editor: every character tagged 170 ms after the last, lines of 8–20 characters.

#include "lyrics/timetag.h"

#include <QString>

namespace utamark::bench {

inline QString GeneratedLyrics(int cells, int startMs = 0) {
    const QString kana = QStringLiteral("あいうえおかきくけこさしすせそ夢空心");
    QString text;
    int made = 0, ms = startMs, line = 0;
    while (made < cells) {
        const int length = 8 + (line++ * 7) % 13;
        for (int k = 0; k < length && made < cells - 1; ++k, ++made)
            text += MsecToTag(ClampTagMsec(ms += 170)) + kana[made % kana.size()];
        text += MsecToTag(ClampTagMsec(ms += 400));
        if (++made < cells)
            text += u'\n';
    }
    return text;
}

} // namespace utamark::bench
