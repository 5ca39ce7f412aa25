// Markers dragged on the waveform lane to refine their tags, and its splitter dragged for its
// height: a press takes a marker (by its label or near its line), the splitter or a seek; the
// release writes the tag as one undo step.

#include "editor/lanemeasures.h"
#include "editor/waveformlane.h"
#include "lyrics/documenteditor.h"
#include "lyrics/stops.h"
#include "lyrics/timetag.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace utamark {

using namespace lane;

namespace {

// A marker is taken by a press this near it, in pixels.
constexpr int kGrabReach = 5;

} // namespace

const WaveformLane::Marker* WaveformLane::markerAt(int x, int y) const {
    // A label is a handle too: the one on top where labels meet.
    if (y < kLabelHeight) {
        const auto labels = labelRects();
        for (auto it = labels.rbegin(); it != labels.rend(); ++it)
            if (it->first.contains(x, y))
                return &markers_[it->second];
    }
    const int reachMs = int(std::ceil(double(kGrabReach + 1) * widthMs_ / std::max(1, width())));
    const int at = msForX(x);
    const auto from = std::lower_bound(markers_.begin(), markers_.end(), at - reachMs,
                                       [](const Marker& m, int ms) { return m.ms < ms; });
    const auto [shownCell, shownMora] = highlighted();
    const Marker* best = nullptr;
    int bestDistance = kGrabReach + 1;
    for (auto it = from; it != markers_.end() && it->ms <= at + reachMs; ++it) {
        const int d = std::abs(xForMs(it->ms) - x);
        // Of markers on top of each other, the current stop's is taken.
        if (d < bestDistance ||
            (d == bestDistance && it->id == shownCell && it->mora == shownMora)) {
            bestDistance = d;
            best = &*it;
        }
    }
    return best;
}

void WaveformLane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    if (onGrip(y)) {
        gripFromY_ = int(event->globalPosition().y());
        gripFromHeight_ = height_;
        return;
    }
    if (const Marker* m = markerAt(x, y)) {
        dragCell_ = m->id;
        dragMora_ = m->mora;
        dragMs_ = m->ms;
        // Taken by its label, the marker keeps its distance to the pointer: it does not jump.
        dragOffsetX_ = x - xForMs(m->ms);
        dragMoved_ = false;
        dragLimits_ = TagLimitsFor(doc_, dragCell_, mediaMs_, dragMora_);
        return;
    }
    emit seekRequested(std::max(0, msForX(x)) / 1000.0);
}

void WaveformLane::mouseMoveEvent(QMouseEvent* event) {
    if (gripFromY_ >= 0) {
        setPreferredHeight(gripFromHeight_ + int(event->globalPosition().y()) - gripFromY_);
        return;
    }
    if (!dragCell_) {
        setCursor(onGrip(int(event->position().y())) ? Qt::SplitVCursor : Qt::ArrowCursor);
        return;
    }
    dragMoved_ = true;
    dragMs_ = RefinedTagMs(msForX(int(event->position().x()) - dragOffsetX_), dragLimits_,
                           waveform_.get(), event->modifiers().testFlag(Qt::ShiftModifier));
    update();
}

void WaveformLane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (gripFromY_ >= 0) {
        gripFromY_ = -1;
        emit heightChosen(height_);
        return;
    }
    if (!dragCell_)
        return;
    const int cell = std::exchange(dragCell_, 0);
    const int mora = std::exchange(dragMora_, 0);
    const int before = StopMsec(doc_, {cell, mora});
    if (!dragMoved_) {
        // A click on a marker seeks to its tag.
        if (before >= 0)
            emit seekRequested(before / 1000.0);
    } else if (dragMs_ != before) {
        edits_.beginStep();
        if (mora > 0)
            edits_.setMoraTag(cell, mora, MsecToTag(dragMs_));
        else
            edits_.setTag(cell, MsecToTag(dragMs_), CellMark::NewTag);
        edits_.endStep();
    }
    update();
}

} // namespace utamark
