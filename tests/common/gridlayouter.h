#pragma once
// A stand-in for the painter's layout where the core is tested without fonts: every character
// of the text is 40 pixels wide, of a reading 20, on fixed rows. The ASS writer's timing and
// text are what such tests check; where the painter puts the text is checked against libass.

#include "lyrics/karaokelayout.h"

namespace utamark::test {

class GridLayouter : public KaraokeLayouter {
public:
    KaraokeLayout layout(const KaraokeTimeline& timeline) const override {
        KaraokeLayout out;
        out.frame = QSize(1280, 720);
        out.fontFamily = QStringLiteral("IPAGothic");
        out.outline = 2;
        for (const SungLine& line : timeline.lines()) {
            KaraokeLineLayout l;
            l.basePx = 40;
            l.rubyPx = 20;
            l.baseBaseline = 600;
            l.rubyBaseline = 550;
            double x = 90;
            for (const SungPiece& p : line.pieces) {
                const double w = 40.0 * double(p.text.size());
                l.pieces.emplace_back(x, x + w);
                l.morae.emplace_back();
                double m = x;
                for (const SungMora& mora : p.reading) {
                    l.morae.back().emplace_back(m, m + 20.0 * double(mora.text.size()));
                    m = l.morae.back().back().second;
                }
                x += w;
            }
            l.dotX = {80, 60, 40, 20};
            l.dotY = 580;
            l.dotDiameter = 12;
            out.lines.push_back(std::move(l));
        }
        out.titlePx = 72;
        out.titleBaseline = 380;
        out.titleLeft = 100;
        return out;
    }
};

} // namespace utamark::test
