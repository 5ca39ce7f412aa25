#pragma once
// A karaoke frame as a pure function of time: which lines show, on which row, and how far each
// piece of their text (and each mora of its reading) is wiped. The video renderer asks for any
// frame directly; the painter in render/ turns a frame into pixels with its own font metrics.
//
// The wipe rule is the preview's: a piece is sung from its tag to the next tag, in proportion
// to the time between them.

#include "lyrics/document.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace utamark {

// How far a piece sung from `begin` to `end` (ms) is wiped at `now`: 0 before, 1 from `end`
// on. A piece without time to share out (end <= begin) is all or nothing at `begin`.
double WipeFraction(std::int64_t now, std::int64_t begin, std::int64_t end);
// The same in whole pixels of a piece `width` wide, rounded down (the preview's overlay).
int WipeWidth(std::int64_t now, std::int64_t begin, std::int64_t end, std::int64_t width);

// One mora of a reading, sung from `begin` to `end` (ms).
struct KaraokeMora {
    QString text;
    int begin = 0;
    int end = 0;
};

// A run of a line's text sung from `begin` to `end` (ms); a piece in front of the line's first
// tag has begin -1 and counts as sung with the first tag. A piece with a reading is wiped in
// step with the reading: fully sung when its last mora is.
struct KaraokePiece {
    QString text;
    int begin = -1;
    int end = 0;
    std::vector<KaraokeMora> reading;
    // The cells the text is made of.
    int firstCell = 0;
    int lastCell = 0;
};

struct KaraokeLine {
    std::vector<KaraokePiece> pieces;
    int begin = 0;   // first tag
    int end = 0;     // the line is sung through by then
    int number = 0;  // the document's line it comes from, counted from 1 (0: none)
    int endCell = 0; // the line-end cell (or the document's last cell)
    QString text() const;
};

// How far a piece of `line` is wiped at `ms` (0..1): a piece with a reading as the mean of its
// morae's wipes (each put into `moraWipes` when given), text in front of the line's first tag
// with that tag. The video's frames and the preview both wipe by this.
double PieceWipe(const KaraokeLine& line, const KaraokePiece& piece, std::int64_t ms,
                 std::vector<double>* moraWipes = nullptr);

// The document's own title: its "@Title=" line, trimmed; "" when it has none.
QString DocumentTitle(const LyricsDocument& doc);
// The song's title wherever one is shown or written (the video's title card, every export):
// the document's own title, else the media file's name (MediaTitle); "" when neither is known.
QString SongTitle(const LyricsDocument& doc);

// The document's timed lines as pieces to wipe: a piece from each tagged cell, and one for each
// ruby's base (with its reading), up to the next. A line without a tag on a character is left
// out, as in the line-timed exports.
std::vector<KaraokeLine> KaraokeLinesFrom(const LyricsDocument& doc);

// The times of a ruby's morae: the first with the base's tag, the others at their own tags;
// morae without one share the time up to the next timed mora evenly. The last mora lasts until
// the first tag after the base on its line (the line end's included), else until it starts.
// An untagged base gives every mora the time -1.
std::vector<KaraokeMora> RubyMorae(const LyricsDocument& doc, const Ruby& ruby);

// How far a base is wiped, in step with its reading: the mean of its morae's wipes (0..1).
double ReadingWipe(const std::vector<KaraokeMora>& morae, std::int64_t now);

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

    explicit KaraokeTimeline(std::vector<KaraokeLine> lines, QString title = QString());

    const std::vector<KaraokeLine>& lines() const { return lines_; }
    const std::vector<VideoLineSlot>& schedule() const { return slots_; }
    const QString& title() const { return title_; }
    bool hasTitleCard() const { return titleCard_; }

    KaraokeFrame frameAt(std::int64_t ms) const;

private:
    std::vector<KaraokeLine> lines_;
    std::vector<VideoLineSlot> slots_;
    QString title_;
    bool titleCard_ = false;
};

} // namespace utamark
