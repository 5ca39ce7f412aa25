#pragma once
// The ruby layer: readings (furigana) over runs of cells, each reading split into morae that are
// sung one after the other and timed one by one.
//
// A ruby covers the cells firstCell..lastCell of one line (its base) and holds its reading as
// morae. The first mora is sung when the base is: its time is the tag of the base's first cell
// and is never stored twice, so morae[0].tag stays "". Every later mora has its own tag (""
// while it has none), an absolute time like a cell's.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace utamark {

struct Mora {
    QString kana;
    QString tag; // [mm:ss:cc] or "", always "" for the first mora
    friend bool operator==(const Mora&, const Mora&) = default;
};

struct Ruby {
    int firstCell = 0;
    int lastCell = 0;
    std::vector<Mora> morae; // never empty

    QString reading() const;
    int cellCount() const { return lastCell - firstCell + 1; }
    bool covers(int cell) const { return cell >= firstCell && cell <= lastCell; }
    friend bool operator==(const Ruby&, const Ruby&) = default;
};

// A reading as the user types it: "|" splits it where the user wants a stop, and each piece is
// split further by the kana rules only when no "|" is given at all ("あ|した" gives あ and した,
// "あした" gives あ, し and た). Empty pieces are dropped.
QStringList MoraeFromInput(QStringView input);
// The reading with "|" between the morae wherever they differ from the kana rules' split; the
// plain reading when they agree. MoraeFromInput of it gives the morae back.
QString InputFromMorae(const std::vector<Mora>& morae);

} // namespace utamark
