#pragma once
// The karaoke preview's display, without widgets: which characters are dark, which belong to
// the line being sung, which are sung, how far the wipe over the character being sung has got,
// and how far each mora of a reading over it. The current cell of the document is the cell being
// sung (or the next one to be sung).
//
// What shows is a function of the playback time alone, as a frame of the video is: the lines,
// their pieces and the wipe of each come from the same timing as the video's (SungLinesOf,
// PieceWipe). A line lights when its first tag comes and stays lit until the next line's first
// tag; then it goes dark and the next one lights. The cells of a piece share its wipe by their
// widths, left to right (a base shares its reading's). So a seek back, a stop or a fresh start
// shows exactly what playing up to that time would have shown.
//
// The view asks what changed after each call (takeChanges), so that it repaints only the cells
// whose colour changed and the wipe.

#include "lyrics/document.h"
#include "lyrics/karaokeframe.h"

#include <cstdint>
#include <vector>

namespace utamark {

// The three colours a character takes in the preview.
enum class PreviewShade : std::uint8_t {
    Inactive,   // a line not being sung
    ActiveLine, // the line being sung
    Active,     // sung
};

// The overlay that wipes the character being sung: it lies on `cell`, one pixel right of the
// cell's left edge, and shows the cell's caption over its first `width` pixels.
struct PreviewOverlay {
    int cell = 0;
    int width = 0;
    bool visible = false;
    friend bool operator==(const PreviewOverlay&, const PreviewOverlay&) = default;
};

class KaraokeDisplay {
public:
    // The document's cells must not change while the display is in use without a reset().
    explicit KaraokeDisplay(LyricsDocument& doc) : doc_(doc) {}

    // The view is entered (or its cells were rebuilt): the timing is taken from the cells, every
    // character is dark and the overlay hidden on the current cell, until a time is shown.
    void reset();

    // Shows the playback time `nowMs`: the line it lights, what of it is sung, the wipe, and the
    // current cell.
    void ShowPreview(std::int64_t nowMs);
    // The time last shown; whether one has been since the reset.
    std::int64_t shownMs() const { return shownMs_; }
    bool hasShownTime() const { return shown_; }

    // Every character dark; the overlay stays as it is.
    void darkenAll();

    PreviewShade shade(int index) const {
        return index >= 0 && std::size_t(index) < shades_.size() ? shades_[std::size_t(index)]
                                                                 : PreviewShade::Inactive;
    }
    // Line ends are not shown in the preview.
    bool hidden(int index) const { return doc_.IsLineEnd(index); }
    const PreviewOverlay& overlay() const { return overlay_; }
    // How far each mora of the reading over the base starting at `firstCell` is wiped at the
    // time shown (0..1); all 0 on a line not being sung, empty when there is no such reading.
    std::vector<double> readingWipes(int firstCell) const;

    struct Changes {
        std::vector<int> cells; // whose shade changed (a cell may appear twice)
        int rows = 0;           // rows the current line moved by (GoToCell's count)
        bool overlay = false;   // the overlay moved, grew, or was shown or hidden
    };
    // What changed since the last call.
    Changes takeChanges();

private:
    void setShade(int index, PreviewShade shade);
    bool valid(int index) const { return index >= 1 && index <= doc_.state.LastCell; }
    void moveTo(int cell);

    LyricsDocument& doc_;
    std::vector<SungLine> lines_;
    // The time each line may light from: its first tag, and no earlier than any line before it.
    std::vector<int> lightsFrom_;
    int litLine_ = -1;
    std::int64_t shownMs_ = 0;
    bool shown_ = false;
    std::vector<PreviewShade> shades_; // by cell number; [0] unused
    // Every cell whose shade is not Inactive: darkening touches only these, and reports them.
    std::vector<int> lit_;
    PreviewOverlay overlay_;
    PreviewOverlay reportedOverlay_;
    Changes changes_;
};

} // namespace utamark
