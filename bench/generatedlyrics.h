#pragma once
// Tagged lyrics as a user makes them, for the benchmarks that load a large document into the
// editor: every character tagged 170 ms after the last, lines of 8–20 characters.

#include "lyrics/timetag.h"

#include <QString>
#include <algorithm>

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

// The same with readings: `rubies` of the characters are kanji out of fifty, each read with two
// morae, the second 80 ms after the first; one "@Ruby" line per kanji gives every occurrence its
// reading, as a canonical file holds it.
inline QString GeneratedRubyLyrics(int cells, int rubies, int startMs = 0) {
    const QString kana = QStringLiteral("あいうえおかきくけこさしすせそ");
    const QString kanji = QStringLiteral("夢空心海島花風雪星月光声涙歌道愛君僕春夏秋冬朝夜街雨虹"
                                         "森川山火水木金土日明暗時今胸手目髪影色音");
    QString text;
    int made = 0, ms = startMs, line = 0, placed = 0;
    // Every n-th character is a kanji, spread over the whole document.
    const int every = std::max(1, cells / std::max(1, rubies));
    while (made < cells) {
        const int length = 8 + (line++ * 7) % 13;
        for (int k = 0; k < length && made < cells - 1; ++k, ++made) {
            const bool base = placed < rubies && made % every == 0;
            text += MsecToTag(ClampTagMsec(ms += 170)) +
                    (base ? kanji[placed++ % kanji.size()] : kana[made % kana.size()]);
        }
        text += MsecToTag(ClampTagMsec(ms += 400));
        if (++made < cells)
            text += u'\n';
    }
    text += u'\n';
    const QString readings = QStringLiteral("かさたなはまやらわがざだばぱ");
    for (int i = 0; i < kanji.size() && i < rubies; ++i)
        text += QStringLiteral("\n@Ruby%1=").arg(i + 1) + kanji[i] + u',' +
                readings[i % readings.size()] + QStringLiteral("[00:00:08]") +
                readings[(i + 3) % readings.size()];
    return text;
}

} // namespace utamark::bench
