#pragma once
// The karaoke preview's display, without widgets: which characters are dark, which belong to
// the line being sung, which are sung, and how far the wipe over the character being sung has
// got. The current cell of the document is the cell being sung (or the next one to be sung).
//
// The display moves only through updates, each with the playback time: at most one cell per
// update, so a jump forward is caught up one cell per update and a cell without a tag is passed
// at the first update after the cell before it is done. A line stays lit until the time of the
// next line's first tag; then every line goes dark, and the next update lights the new one.
//
// The view asks what changed after each call (takeChanges), so that it repaints only the cells
// whose colour changed and the wipe.

#include "lyrics/document.h"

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

    // The view is entered (or its cells were rebuilt): every character dark, the overlay hidden
    // on the current cell with width 0.
    void reset();

    // Moves the display on to the playback time `nowMs`.
    void ShowPreview(std::int64_t nowMs);

    // Restarts the display at the current cell.
    enum class Restart {
        Wheel,     // after a line step of the wheel: everything dark, the overlay shown only on a
                   // line end in the middle of a line
        CellClick, // a click on a cell: everything dark, the overlay shown
        LabelClick // a click on the overlay itself: the overlay shown, the colours stay
    };
    void rearm(Restart how);

    // The stop command: every character dark; the overlay stays as it is.
    void darkenAll();

    PreviewShade shade(int index) const {
        return index >= 0 && std::size_t(index) < shades_.size() ? shades_[std::size_t(index)]
                                                                 : PreviewShade::Inactive;
    }
    // Line ends are not shown in the preview.
    bool hidden(int index) const { return doc_.IsLineEnd(index); }
    const PreviewOverlay& overlay() const { return overlay_; }

    struct Changes {
        std::vector<int> cells; // whose shade changed (a cell may appear twice)
        int rows = 0;           // rows the current line moved by (GoToCell's count)
        bool overlay = false;   // the overlay moved, grew, or was shown or hidden
    };
    // What changed since the last call.
    Changes takeChanges();

private:
    void setShade(int index, PreviewShade shade);
    void lightLine(int from);
    bool valid(int index) const { return index >= 1 && index <= doc_.state.LastCell; }

    LyricsDocument& doc_;
    std::vector<PreviewShade> shades_; // by cell number; [0] unused
    // Every cell whose shade is not Inactive: darkening touches only these, and reports them.
    std::vector<int> lit_;
    PreviewOverlay overlay_;
    PreviewOverlay reportedOverlay_;
    Changes changes_;
};

} // namespace utamark
