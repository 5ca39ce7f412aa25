#pragma once
// Where the lyric video puts a song's text on its frame. The painter in render/ owns the fonts
// and measures the text; it hands the core this plain record (through KaraokeLayouter), so that
// an export that positions text itself (the playable ASS) puts every character where the video
// does, without a second layout.

#include "lyrics/karaokeframe.h"

#include <QSize>
#include <QString>
#include <utility>
#include <vector>

namespace utamark {

using XSpan = std::pair<double, double>; // left and right edge, frame pixels

// One line on its row. Readings may stand wider than their bases; a line too long for the frame
// has smaller fonts than the others.
struct KaraokeLineLayout {
    int basePx = 0;                        // the base text's font size (em), pixels
    int rubyPx = 0;                        // the readings' font size
    double baseBaseline = 0;               // y of the base text's baseline
    double rubyBaseline = 0;               // y of the readings' baseline
    std::vector<XSpan> pieces;             // each piece of the line's text
    std::vector<std::vector<XSpan>> morae; // each mora of each piece's reading
    // The same, from the first glyph's ink to the last's: the video starts wiping a piece at
    // its pen position, libass a karaoke syllable at its ink.
    std::vector<XSpan> pieceInk;
    std::vector<std::vector<XSpan>> moraInk;
    // The countdown in front of the line, when it has one: the dots' centres, right to left (the
    // first goes out last, with the first tag), and their diameter.
    std::vector<double> dotX;
    double dotY = 0;
    double dotDiameter = 0;
};

struct KaraokeLayout {
    QSize frame;
    QString fontFamily; // the family the painter's font resolved to
    bool bold = false;
    double outline = 0; // the outline around every glyph, pixels
    // The font's vertical metrics per em: the line height that text renderers of the Windows
    // lineage size a font by (its Windows ascent plus descent), and the ascent part of it.
    double lineHeightPerEm = 1;
    double ascentPerEm = 1;
    std::vector<KaraokeLineLayout> lines; // one per line of the timeline
    // The title card, when the timeline has one: centred on the frame.
    int titlePx = 0;
    double titleBaseline = 0;
    double titleLeft = 0;
};

// Lays a timeline's lines out as the video draws them.
class KaraokeLayouter {
public:
    virtual ~KaraokeLayouter() = default;
    virtual KaraokeLayout layout(const KaraokeTimeline& timeline) const = 0;
};

} // namespace utamark
