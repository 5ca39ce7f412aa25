#pragma once
// A karaoke frame as a pure function of time: which lines show, on which row, and how far each
// piece of their text (and each mora of its reading) is wiped. The video renderer asks for any
// frame directly; the painter in render/ turns a frame into pixels with its own font metrics.
//
// The lines and their times come from the sung-lines model; a piece is wiped from its begin to
// its end in proportion to the time between them.

#include "lyrics/document.h"
#include "lyrics/sunglines.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace utamark {

// How far a piece sung from `begin` to `end` (ms) is wiped at `now`: 0 before, 1 from `end`
// on. A piece without time to share out (end <= begin) is all or nothing at `begin`.
double WipeFraction(std::int64_t now, std::int64_t begin, std::int64_t end);
// The same in whole pixels of a piece `width` wide, rounded down (the preview's overlay).
int WipeWidth(std::int64_t now, std::int64_t begin, std::int64_t end, std::int64_t width);

// How far a piece of `line` is wiped at `ms` (0..1): a piece with a reading as the mean of its
// morae's wipes (each put into `moraWipes` when given), text in front of the line's first tag
// with that tag. The video's frames and the preview both wipe by this.
double PieceWipe(const SungLine& line, const SungPiece& piece, std::int64_t ms,
                 std::vector<double>* moraWipes = nullptr);

// The document's own title: its "@Title=" line, trimmed; "" when it has none.
QString DocumentTitle(const LyricsDocument& doc);
// The song's title wherever one is shown or written (the video's title card, every export):
// the document's own title, else the media file's name (MediaTitle); "" when neither is known.
QString SongTitle(const LyricsDocument& doc);

// When a line of the video shows, where, and the countdown in front of it.
struct VideoLineSlot {
    int row = 0;            // 0 the upper row (text to the left), 1 the lower (to the right)
    int appear = 0;         // ms
    int leave = 0;          // ms
    bool countdown = false;
    int countdownFrom = 0; // ms the countdown's four dots show from (may lie before 0)
    int beat = 0;          // ms per dot
};

// A shown line of a frame.
struct FrameLine {
    int line = 0; // index into the lines
    int row = 0;
    std::vector<double> wipe;                   // per piece, 0..1
    std::vector<std::vector<double>> moraWipe;  // per piece, per mora of its reading
    int dots = 0;                               // countdown dots still showing, 0..4
};

struct KaraokeFrame {
    std::vector<FrameLine> lines;
    bool title = false; // the title card shows
    friend bool operator==(const KaraokeFrame&, const KaraokeFrame&) = default;
};
bool operator==(const FrameLine& a, const FrameLine& b);

// The layout of the video over a song's lines: two rows taking turns, each line shown from at
// least kLeadInMs before its first tag (or from when its row frees up) until a little after its
// end; a countdown before the first line and before any line after a gap of kGapMs or more; a
// title card for the first kTitleMs when the first tag comes kTitleLeadInMs or later.
class KaraokeTimeline {
public:
    static constexpr int kLeadInMs = 1000;
    static constexpr int kEarliestMs = 3000; // a free row is not filled earlier than this
    static constexpr int kHoldMs = 500;      // a sung line stays this long when its row is free
    static constexpr int kGapMs = 5000;
    static constexpr int kDefaultBeatMs = 500;
    static constexpr int kDots = 4;
    static constexpr int kTitleMs = 3000;
    static constexpr int kTitleLeadInMs = 4000;

    explicit KaraokeTimeline(std::vector<SungLine> lines, QString title = QString());

    const std::vector<SungLine>& lines() const { return lines_; }
    const std::vector<VideoLineSlot>& schedule() const { return slots_; }
    const QString& title() const { return title_; }
    bool hasTitleCard() const { return titleCard_; }

    KaraokeFrame frameAt(std::int64_t ms) const;

private:
    std::vector<SungLine> lines_;
    std::vector<VideoLineSlot> slots_;
    QString title_;
    bool titleCard_ = false;
};

} // namespace utamark
