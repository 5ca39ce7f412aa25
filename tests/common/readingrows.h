#pragma once
// Readings wider than their bases, at the start of a row, beside each other and past the
// canvas's edge, and how much of a reading row a view paints.

#include "lyrics/document.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QTest>
#include <utility>

namespace utamark::test {

// Rows 1 and 3 hold wide readings at a row start and over neighbouring bases; rows 2 and 4
// hold the same readings further along and apart; row 5 runs on past any window, its 承 out
// of sight. Rubies: 0 承, 1 承, 2 志, 3 半, 4 志, 5 半, 6 承.
inline QString WideReadingsLyrics() {
    return QStringLiteral("承る\nああ承る\n志半ば\nああ志ああ半\n") + QString(60, u'あ') +
           QStringLiteral("承\n\n@Ruby1=承,うけたまわ\n@Ruby2=志,こころざし\n@Ruby3=半,なか\n");
}

// The pixels other than `back` in the reading room above the row of `cell`.
inline int InkAbove(const QImage& shot, const LyricsDocument& doc, int cell, const QColor& back) {
    const int top = doc.obj[std::size_t(cell)].Top;
    int n = 0;
    for (int y = top - doc.RubyRoom(); y < top; ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += shot.pixelColor(x, y) != back;
    return n;
}

// In WideReadingsLyrics, each row of wide readings paints as much as the row with the same
// readings further along or apart: none is cut off or drawn over another.
inline void VerifyWideReadingRowsPaintWhole(const QImage& shot, const LyricsDocument& doc,
                                            const QColor& back) {
    for (const auto& [near, apart] : {std::pair{0, 1}, std::pair{2, 4}}) {
        const int together = InkAbove(shot, doc, doc.rubies[std::size_t(near)].firstCell, back);
        const int alone = InkAbove(shot, doc, doc.rubies[std::size_t(apart)].firstCell, back);
        QVERIFY(alone > 0);
        QVERIFY2(together >= alone * 98 / 100,
                 qPrintable(QStringLiteral("%1 against %2").arg(together).arg(alone)));
    }
}

} // namespace utamark::test
