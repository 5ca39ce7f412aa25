/*
 * Works out where one cell's tag may move and where it lands. Limits come from the nearest tagged
 * stops before and after it. A dragged time rounds to the 10 ms step or snaps to a nearby onset,
 * and a snap target is the onset within the limits nearest the stop's current time. LaneSpanFor
 * widens a line's tag times into the span its lane shows.
 */
#include "waveform/tagrefine.h"

#include "lyrics/stops.h"
#include "lyrics/timetag.h"

#include <algorithm>
#include <cmath>

namespace utamark {

namespace {

constexpr int kSpanMarginMs = 1000;
constexpr int kMinSpanMs = 4000;

bool tagged(const LyricsDocument& doc, int i) {
    return IsTimeTag(doc.obj[i].ToolTipText);
}
int tagMs(const LyricsDocument& doc, int i) {
    return TagToMsec(doc.obj[i].ToolTipText);
}

} // namespace

TagLimits TagLimitsFor(const LyricsDocument& doc, int cell, int mediaMs, int mora) {
    // hi starts at the media length capped at MaxTagMsec, or at MaxTagMsec itself when mediaMs is
    // 0 or less.
    TagLimits l{0, mediaMs > 0 ? std::min(mediaMs, MaxTagMsec) : MaxTagMsec};
    if (const auto before = PreviousTaggedStop(doc, {cell, mora}))
        l.lo = StopMsec(doc, *before);
    if (const auto after = NextTaggedStop(doc, {cell, mora}))
        l.hi = std::min(l.hi, StopMsec(doc, *after));
    // Tags already out of order leave no room: the tag stays where the earlier one is.
    l.hi = std::max(l.hi, l.lo);
    return l;
}

int RefinedTagMs(int wantedMs, const TagLimits& limits, const Waveform* waveform, bool snap) {
    // Rounds to the nearest step: 1234 gives 1230, and 1235 gives 1240.
    int ms = int(std::lround(wantedMs / double(kTagStepMs))) * kTagStepMs;
    if (snap && waveform) {
        const int onset = waveform->nearestOnset(wantedMs, kSnapReachMs);
        if (onset >= 0)
            ms = onset;
    }
    return std::clamp(ms, limits.lo, limits.hi);
}

std::optional<int> SnapTargetFor(const LyricsDocument& doc, int cell, const Waveform& waveform,
                                 int mediaMs, int mora) {
    const int at = StopMsec(doc, {cell, mora});
    if (at < 0)
        return std::nullopt;
    const TagLimits l = TagLimitsFor(doc, cell, mediaMs, mora);
    std::optional<int> best;
    for (const auto onset : waveform.onsetsMs) {
        if (onset < l.lo || onset > l.hi)
            continue;
        // The strict < keeps the earlier of two equally near onsets.
        if (!best || std::abs(onset - at) < std::abs(*best - at))
            best = onset;
    }
    // Tags hold hundredths: an onset at 1234 ms is stored as 1230.
    if (best)
        best = std::clamp(*best / kTagStepMs * kTagStepMs, l.lo, l.hi);
    return best;
}

TimeSpan LaneSpanFor(const LyricsDocument& doc, int cell) {
    const CellRange line = doc.lineCellsAt(cell);
    int lo = -1;
    int hi = -1;
    for (int i = line.first; i <= line.last; ++i)
        if (tagged(doc, i)) {
            const int t = tagMs(doc, i);
            lo = lo < 0 ? t : std::min(lo, t);
            hi = std::max(hi, t);
        }
    if (lo < 0) {
        int before = 0;
        // Searches back only as far as cell 1; if no tag is found, the span starts at 0.
        for (int i = line.first - 1; i >= 1; --i)
            if (tagged(doc, i)) {
                before = tagMs(doc, i);
                break;
            }
        return {before, before + kMinSpanMs};
    }
    TimeSpan s{std::max(0, lo - kSpanMarginMs), hi + kSpanMarginMs};
    // For tags at 10000..10500 the span is 9000..11500; grow is 1500, so it becomes 8250..12250.
    // For tags at 200..300 it is 0..1300, then 0..4000.
    if (s.toMs - s.fromMs < kMinSpanMs) {
        const int grow = kMinSpanMs - (s.toMs - s.fromMs);
        s.fromMs = std::max(0, s.fromMs - grow / 2);
        s.toMs = s.fromMs + std::max(kMinSpanMs, hi + kSpanMarginMs - s.fromMs);
    }
    return s;
}

} // namespace utamark
