/*
 * Turns a playback time into a shade per cell, a current cell and a wipe overlay, and records each
 * change for the view. reset builds the sung lines and each line's lighting threshold; ShowPreview
 * finds the lit line by binary search on those thresholds, darkens the previous line through lit_,
 * and shades every cell of the lit line by its share of its piece's wipe. setShade, darkenAll and
 * moveTo add to changes_, which takeChanges hands over and empties. reset must come before
 * ShowPreview, because shades_ and lightsFrom_ are sized there.
 */
#include "lyrics/karaokedisplay.h"

#include <algorithm>

namespace utamark {

void KaraokeDisplay::reset() {
    lines_ = SungLinesOf(doc_);
    lightsFrom_.clear();
    lightsFrom_.reserve(lines_.size());
    for (const SungLine& line : lines_)
        lightsFrom_.push_back(lightsFrom_.empty() ? line.begin
                                                  : std::max(lightsFrom_.back(), line.begin));
    litLine_ = -1;
    shownMs_ = 0;
    shown_ = false;
    // Indexed by cell number 1..LastCell, so slot 0 is spare; a negative LastCell counts as 0.
    shades_.assign(std::size_t(std::max(doc_.state.LastCell, 0)) + 1, PreviewShade::Inactive);
    lit_.clear();
    overlay_ = PreviewOverlay{doc_.state.CursorIndex, 0, false};
    // Everything is new to the view: it repaints in full.
    changes_ = Changes{};
    // The overlay counts as reported, so takeChanges flags it only once it differs.
    reportedOverlay_ = overlay_;
}

void KaraokeDisplay::setShade(int index, PreviewShade shade) {
    if (!valid(index) || std::size_t(index) >= shades_.size())
        return;
    PreviewShade& s = shades_[std::size_t(index)];
    if (s == shade)
        return;
    // A cell joins lit_ only when it leaves Inactive, so it is listed once until darkenAll clears
    // it.
    if (s == PreviewShade::Inactive)
        lit_.push_back(index);
    s = shade;
    changes_.cells.push_back(index);
}

void KaraokeDisplay::darkenAll() {
    for (int i : lit_) {
        if (std::size_t(i) < shades_.size() && shades_[std::size_t(i)] != PreviewShade::Inactive) {
            shades_[std::size_t(i)] = PreviewShade::Inactive;
            changes_.cells.push_back(i);
        }
    }
    lit_.clear();
}

void KaraokeDisplay::moveTo(int cell) {
    if (valid(cell) && cell != doc_.state.CursorIndex)
        changes_.rows += doc_.GoToCell(cell);
}

void KaraokeDisplay::ShowPreview(std::int64_t nowMs) {
    shownMs_ = nowMs;
    shown_ = true;
    if (doc_.state.LastCell < 1)
        return;
    // The last line whose threshold is at or before nowMs, or -1 before the first: thresholds
    // {1000, 1000, 1500} at 1200 give 2 - 1 = 1.
    const int line = int(std::upper_bound(lightsFrom_.begin(), lightsFrom_.end(), nowMs) -
                         lightsFrom_.begin()) -
                     1;
    if (line != litLine_) {
        darkenAll();
        litLine_ = line;
    }
    if (line < 0) {
        // Nothing sung yet: the first timed line comes next.
        if (!lines_.empty())
            moveTo(lines_.front().pieces.front().firstCell);
        overlay_ = PreviewOverlay{doc_.state.CursorIndex, 0, false};
        return;
    }
    const SungLine& l = lines_[std::size_t(line)];
    int current = 0;
    int width = 0;
    for (const SungPiece& piece : l.pieces) {
        // The piece's cells are wiped one after the other, each over its own width.
        std::int64_t total = 0;
        for (int i = piece.firstCell; i <= piece.lastCell; ++i)
            total += doc_.obj[std::size_t(i)].Width;
        const double done = PieceWipe(l, piece, nowMs) * double(total);
        double left = 0;
        for (int i = piece.firstCell; i <= piece.lastCell; ++i) {
            const int w = doc_.obj[std::size_t(i)].Width;
            // Example: widths 10 and 20 with the piece half wiped give done 15, so shares of 1 and
            // 0.25. A zero-width cell counts as sung once the wipe has started and reached it.
            const double share = w > 0 ? std::clamp((done - left) / w, 0.0, 1.0)
                                       : (done >= left && done > 0 ? 1.0 : 0.0);
            left += w;
            setShade(i, share >= 1.0 ? PreviewShade::Active : PreviewShade::ActiveLine);
            // Cell numbers start at 1, so 0 means that no unfinished cell has been found yet.
            if (current == 0 && share < 1.0) {
                current = i;
                width = int(share * w);
            }
        }
    }
    // The line end is hidden; it stands for the rest of the line once everything is sung.
    setShade(l.endCell, PreviewShade::ActiveLine);
    if (current == 0) {
        moveTo(l.endCell);
        overlay_ = PreviewOverlay{doc_.state.CursorIndex, 0, !hidden(doc_.state.CursorIndex)};
        return;
    }
    moveTo(current);
    overlay_ = PreviewOverlay{current, width, true};
}

std::vector<double> KaraokeDisplay::readingWipes(int firstCell) const {
    const Ruby* ruby = doc_.RubyAt(firstCell);
    if (!ruby || ruby->firstCell != firstCell)
        return {};
    if (litLine_ >= 0) {
        const SungLine& l = lines_[std::size_t(litLine_)];
        for (const SungPiece& piece : l.pieces) {
            // A piece whose mora count differs from the ruby's falls through to all zeros.
            if (piece.firstCell != firstCell || piece.reading.size() != ruby->morae.size())
                continue;
            std::vector<double> wipes;
            PieceWipe(l, piece, shownMs_, &wipes);
            return wipes;
        }
    }
    return std::vector<double>(ruby->morae.size(), 0.0);
}

KaraokeDisplay::Changes KaraokeDisplay::takeChanges() {
    Changes out = std::move(changes_);
    // The next call then starts from an empty record.
    changes_ = Changes{};
    out.overlay = overlay_ != reportedOverlay_;
    reportedOverlay_ = overlay_;
    return out;
}

} // namespace utamark
