#include "lyrics/karaokedisplay.h"

#include "lyrics/karaokeframe.h"
#include "lyrics/timetag.h"

#include <algorithm>

namespace utamark {

void KaraokeDisplay::reset() {
    shades_.assign(std::size_t(std::max(doc_.state.LastCell, 0)) + 1, PreviewShade::Inactive);
    lit_.clear();
    overlay_ = PreviewOverlay{doc_.state.CursorIndex, 0, false};
    // Everything is new to the view: it repaints in full.
    changes_ = Changes{};
    reportedOverlay_ = overlay_;
}

void KaraokeDisplay::setShade(int index, PreviewShade shade) {
    if (!valid(index) || std::size_t(index) >= shades_.size())
        return;
    PreviewShade& s = shades_[std::size_t(index)];
    if (s == shade)
        return;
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

void KaraokeDisplay::lightLine(int from) {
    for (int i = from; i <= doc_.state.LastCell; ++i) {
        setShade(i, PreviewShade::ActiveLine);
        if (doc_.isLineEndCaption(i) && hidden(i))
            break;
    }
}

void KaraokeDisplay::ShowPreview(std::int64_t nowMs) {
    const int last = doc_.state.LastCell;
    int c = doc_.state.CursorIndex;
    if (!valid(c))
        return;
    const int n = c < last ? c + 1 : c;
    // A cell without a tag counts as 0 ms.
    const std::int64_t tc = TagToMsec(doc_.obj[std::size_t(c)].ToolTipText);
    const std::int64_t tn = TagToMsec(doc_.obj[std::size_t(n)].ToolTipText);
    if (nowMs < tc)
        return; // the current cell's time has not come
    if (shade(c) == PreviewShade::Inactive)
        lightLine(c);
    if (const Ruby* ruby = doc_.RubyAt(c);
        ruby && !doc_.obj[std::size_t(ruby->firstCell)].ToolTipText.isEmpty()) {
        // A base is wiped in step with its reading: each of its cells takes its share of the
        // reading's wipe, and is sung once its share is.
        const double share =
            std::clamp(ReadingWipe(RubyMorae(doc_, *ruby), nowMs) * ruby->cellCount() -
                           (c - ruby->firstCell),
                       0.0, 1.0);
        overlay_.width = int(share * doc_.obj[std::size_t(c)].Width);
        if (share < 1.0)
            return;
    } else {
        // The wipe, in proportion to the time between this tag and the next. An untagged next
        // cell (or tags out of order) leaves no time to share out: the width stays. In 64 bits,
        // as a cell without a tag makes (now - tc) the whole playback time.
        if (tn > tc)
            overlay_.width = WipeWidth(nowMs, tc, tn, doc_.obj[std::size_t(c)].Width);
        if (nowMs < tn)
            return;
    }

    // The character is sung: on to the next cell.
    setShade(c, PreviewShade::Active);
    changes_.rows += doc_.GoToCell(c + 1);
    c = doc_.state.CursorIndex;
    overlay_ = PreviewOverlay{c, 0, false};
    if (c < last) {
        // A line end followed by a new line has nothing to wipe.
        overlay_.visible = !(doc_.isLineEndCaption(c) && doc_.IsLineStart(c + 1));
        if (doc_.IsLineStart(c) && c > 1 && doc_.isLineEndCaption(c - 1))
            darkenAll(); // a new line begins: it lights up at the next update
    } else {
        overlay_.visible = true;
    }
}

void KaraokeDisplay::rearm(Restart how) {
    const int c = doc_.state.CursorIndex;
    const int last = doc_.state.LastCell;
    overlay_ = PreviewOverlay{c, 0, true};
    if (how == Restart::Wheel)
        overlay_.visible =
            valid(c) && doc_.isLineEndCaption(c) && c < last && !doc_.IsLineStart(c + 1);
    if (how != Restart::LabelClick)
        darkenAll();
}

KaraokeDisplay::Changes KaraokeDisplay::takeChanges() {
    Changes out = std::move(changes_);
    changes_ = Changes{};
    out.overlay = overlay_ != reportedOverlay_;
    reportedOverlay_ = overlay_;
    return out;
}

} // namespace utamark
