#include "editor/waveformlane.h"

#include "editor/lanemeasures.h"
#include "lyrics/documenteditor.h"
#include "lyrics/stops.h"
#include "lyrics/timetag.h"

#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace utamark {

using namespace lane;

namespace {

// A wheel step zooms by this factor.
constexpr double kZoomStep = 1.25;
// While following, the page turns when the line reaches this share of the width, and puts it
// this far in.
constexpr double kPageAt = 0.9;
constexpr double kPageLead = 0.1;

} // namespace

WaveformLane::WaveformLane(DocumentEditor& edits, QWidget* parent)
    : QWidget(parent), edits_(edits), doc_(edits.document()) {
    setObjectName(QStringLiteral("WaveformLane"));
    setFocusPolicy(Qt::NoFocus);
    // For the splitter's cursor.
    setMouseTracking(true);
    connect(&edits_, &DocumentEditor::cellsChanged, this, [this](int first, int last) {
        if (last >= line_.first && first <= line_.last) {
            rebuildMarkers();
            update();
        }
        followCursor();
    });
    // A reading changed, or a mora's tag: the marks of the line follow.
    connect(&edits_, &DocumentEditor::rubyChanged, this, [this](int first, int last) {
        if (last >= line_.first && first <= line_.last) {
            rebuildMarkers();
            update();
        }
    });
    connect(&edits_, &DocumentEditor::documentReset, this, [this] {
        lineStale_ = true;
        followCursor();
    });
    connect(&edits_, &DocumentEditor::cursorMoved, this, &WaveformLane::followCursor);
    followCursor();
}

void WaveformLane::setWaveform(std::shared_ptr<const Waveform> waveform) {
    waveform_ = std::move(waveform);
    spectrumWidth_ = -1;
    update();
}

void WaveformLane::setMessage(const QString& message) {
    message_ = message;
    update();
}

void WaveformLane::setMode(Mode mode) {
    mode_ = mode;
    update();
}

void WaveformLane::setFollowing(bool following) {
    following_ = following;
    // Turned on while playing, it shows the line at once.
    setPosition(position_);
}

void WaveformLane::setPosition(double seconds) {
    position_ = seconds;
    // The tag keys move the current cell as playback runs; the lane keeps up at every report.
    followCursor();
    const int ms = int(std::lround(position_ * 1000));
    // A seek while paused is followed too: the line is where the user looks for it.
    if (following_ && !dragCell_ &&
        (ms < fromMs_ || ms >= fromMs_ + kPageAt * widthMs_)) {
        setView(ms - kPageLead * widthMs_, widthMs_);
        return;
    }
    if (!isVisible() || position_ == paintedPosition_)
        return;
    // The player reports at most once a display frame, and Qt paints what is marked at the next
    // one. Only the line moves: the strips it leaves and enters are repainted, not the lane.
    const int x = xForMs(ms);
    if (x == paintedLineX_)
        return;
    update(playLineRect(paintedLineX_));
    update(playLineRect(x));
}

void WaveformLane::showStopped() {
    playing_ = false;
    position_ = 0;
    followCursor();
    const int x = xForMs(0);
    if (x != paintedLineX_) {
        update(playLineRect(paintedLineX_));
        update(playLineRect(x));
    }
}

void WaveformLane::followCursor() {
    const Stop stop = CurrentStop(doc_);
    const int cursor = stop.cell;
    if (cursor == shownCursor_ && stop.mora == shownMora_ && !lineStale_)
        return;
    const bool sameLine = !lineStale_ && cursor >= line_.first && cursor <= line_.last;
    shownCursor_ = cursor;
    shownMora_ = stop.mora;
    lineStale_ = false;
    if (!sameLine) {
        line_ = doc_.lineCellsAt(cursor);
        rebuildMarkers();
        placeForLine();
    } else if (const int ms = StopMsec(doc_, stop); ms >= 0 && !(following_ && playing_)) {
        bringIntoView(ms);
    }
    update();
}

std::pair<int, int> WaveformLane::highlighted() const {
    if (dragCell_)
        return {dragCell_, dragMora_};
    const Stop stop = CurrentStop(doc_);
    return {stop.cell, stop.mora};
}

void WaveformLane::rebuildMarkers() {
    markers_ = LaneMarkersOf(doc_, line_);
}

void WaveformLane::placeForLine() {
    if (dragCell_)
        return;
    const TimeSpan s = LaneSpanFor(doc_, doc_.state.CursorIndex);
    const double width = zoomMs_ > 0 ? zoomMs_ : double(s.toMs - s.fromMs);
    // While following a playing song, the song decides where the view stands.
    if (following_ && playing_) {
        setView(fromMs_, width);
        return;
    }
    setView(s.fromMs, width);
    if (const int ms = StopMsec(doc_, CurrentStop(doc_)); ms >= 0)
        bringIntoView(ms);
}

void WaveformLane::bringIntoView(int ms) {
    if (ms >= fromMs_ && ms <= fromMs_ + widthMs_)
        return;
    setView(ms - kPageLead * widthMs_, widthMs_);
}

void WaveformLane::setView(double fromMs, double widthMs) {
    widthMs = std::clamp(widthMs, double(kMinWidthMs), double(kMaxWidthMs));
    // Never before the start; never so late that the media's end leaves the lane half empty.
    const double end = std::max(mediaMs_, waveform_ ? int(waveform_->durationMs) : 0);
    double latest = end > 0 ? std::max(0.0, end - widthMs / 2) : double(MaxTagMsec);
    fromMs = std::clamp(fromMs, 0.0, latest);
    if (fromMs == fromMs_ && widthMs == widthMs_)
        return;
    fromMs_ = fromMs;
    widthMs_ = widthMs;
    update();
}

void WaveformLane::zoomBy(double steps, int anchorX) {
    const double anchorShare = std::clamp(double(anchorX) / std::max(1, width()), 0.0, 1.0);
    const double anchorMs = fromMs_ + anchorShare * widthMs_;
    const double width =
        std::clamp(widthMs_ / std::pow(kZoomStep, steps), double(kMinWidthMs), double(kMaxWidthMs));
    zoomMs_ = width;
    setView(anchorMs - anchorShare * width, width);
}

void WaveformLane::scrollBy(double steps) {
    setView(fromMs_ + steps * widthMs_ / 10, widthMs_);
}

TimeSpan WaveformLane::span() const {
    return {int(std::lround(fromMs_)), int(std::lround(fromMs_ + widthMs_))};
}

int WaveformLane::xForMs(int ms) const {
    return int(std::lround((ms - fromMs_) * width() / widthMs_));
}

int WaveformLane::msForX(int x) const {
    return int(std::lround(fromMs_ + double(x) * widthMs_ / std::max(1, width())));
}

void WaveformLane::setPreferredHeight(int height) {
    height = std::clamp(height, kMinHeight, kMaxHeight);
    if (height == height_)
        return;
    height_ = height;
    updateGeometry();
    emit heightChanged(height_);
}

QRect WaveformLane::playLineRect(int x) const {
    return QRect(x - 2, 0, 5, height());
}

QRect WaveformLane::soundRect() const {
    return QRect(0, kLabelHeight, width(), std::max(1, height() - kLabelHeight - kGripHeight));
}

bool WaveformLane::onGrip(int y) const {
    return y >= height() - kGripHeight;
}

void WaveformLane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    spectrumWidth_ = -1;
}

void WaveformLane::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const int turn = delta.y() != 0 ? delta.y() : -delta.x();
    if (turn == 0) {
        event->ignore();
        return;
    }
    // A step is 120; touchpads send parts of one.
    const double steps = turn / 120.0;
    if (event->modifiers().testFlag(Qt::ControlModifier))
        zoomBy(steps, int(event->position().x()));
    else
        scrollBy(-steps);
    event->accept();
}

} // namespace utamark
