#include "editor/waveformlane.h"

#include "lyrics/documenteditor.h"
#include "lyrics/timetag.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>

namespace utamark {

namespace {

// A marker is taken by a press this near it, in pixels.
constexpr int kGrabReach = 5;
constexpr int kLabelHeight = 18;
constexpr int kLabelWidth = 60; // room for a marker's character

const QColor kBackground(24, 28, 36);
const QColor kWave(92, 160, 220);
const QColor kMarker(230, 230, 230);
const QColor kCurrentMarker(255, 170, 40);
const QColor kPlayLine(240, 60, 60);

bool hasTag(const LyricsDocument& doc, int i) {
    return IsTimeTag(doc.obj[i].ToolTipText);
}

double msForXIn(const TimeSpan& s, int x, int width) {
    return s.fromMs + double(x) * (s.toMs - s.fromMs) / std::max(1, width);
}

} // namespace

WaveformLane::WaveformLane(DocumentEditor& edits, QWidget* parent)
    : QWidget(parent), edits_(edits), doc_(edits.document()) {
    setObjectName(QStringLiteral("WaveformLane"));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    connect(&edits_, &DocumentEditor::cellsChanged, this, qOverload<>(&QWidget::update));
    connect(&edits_, &DocumentEditor::documentReset, this, qOverload<>(&QWidget::update));
    connect(&edits_, &DocumentEditor::cursorMoved, this, qOverload<>(&QWidget::update));
}

void WaveformLane::setWaveform(std::shared_ptr<const Waveform> waveform) {
    waveform_ = std::move(waveform);
    update();
}

void WaveformLane::setMessage(const QString& message) {
    message_ = message;
    update();
}

void WaveformLane::setPosition(double seconds) {
    position_ = seconds;
    if (!isVisible() || position_ == paintedPosition_)
        return;
    // The player reports at most once a display frame, and Qt paints what is marked at the next
    // one. Only the line moves: the strips it leaves and enters are repainted, not the lane.
    const int x = xForMs(int(std::lround(position_ * 1000)));
    if (x == paintedLineX_)
        return;
    update(playLineRect(paintedLineX_));
    update(playLineRect(x));
}

TimeSpan WaveformLane::span() const {
    return dragCell_ ? dragSpan_ : LaneSpanFor(doc_, doc_.state.CursorIndex);
}

int WaveformLane::xForMs(int ms) const {
    const TimeSpan s = span();
    return int(std::lround(double(ms - s.fromMs) * width() / std::max(1, s.toMs - s.fromMs)));
}

int WaveformLane::msForX(int x) const {
    const TimeSpan s = span();
    return s.fromMs + int(std::lround(double(x) * (s.toMs - s.fromMs) / std::max(1, width())));
}

QRect WaveformLane::playLineRect(int x) const {
    return QRect(x - 2, 0, 5, height());
}

void WaveformLane::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    p.fillRect(dirty, kBackground);
    const TimeSpan s = span();
    if (waveform_)
        paintWave(p, s, std::max(0, dirty.left()), std::min(width() - 1, dirty.right()));
    if (!message_.isEmpty()) {
        p.setPen(kMarker);
        p.drawText(rect(), Qt::AlignCenter, message_);
    }
    paintMarkers(p, s, dirty);
    const int x = xForMs(int(std::lround(position_ * 1000)));
    p.setPen(QPen(kPlayLine, 2));
    p.drawLine(x, 0, x, height());
    // A partial repaint that did not cover the line's last place would leave it standing there.
    const QRect last = playLineRect(paintedLineX_);
    if (x != paintedLineX_ && event->region().intersected(last) != QRegion(last))
        update(last);
    paintedPosition_ = position_;
    paintedLineX_ = x;
}

void WaveformLane::paintWave(QPainter& p, const TimeSpan& s, int fromX, int toX) const {
    const Waveform& w = *waveform_;
    const int top = kLabelHeight;
    const int half = (height() - top) / 2;
    const int mid = top + half;
    p.setPen(kWave);
    const double msPerBucket = 1000.0 / Waveform::kBucketsPerSecond;
    for (int x = fromX; x <= toX; ++x) {
        const int from = int(msForXIn(s, x, width()) / msPerBucket);
        const int to = std::max(from + 1, int(msForXIn(s, x + 1, width()) / msPerBucket));
        float lo = 0, hi = 0;
        for (int b = std::max(0, from); b < std::min(to, w.bucketCount()); ++b) {
            lo = std::min(lo, w.min[b]);
            hi = std::max(hi, w.max[b]);
        }
        if (hi > lo)
            p.drawLine(x, mid - int(hi * half), x, mid - int(lo * half));
    }
}

void WaveformLane::paintMarkers(QPainter& p, const TimeSpan& s, const QRect& dirty) const {
    const LaneCells line = LaneLineCells(doc_, doc_.state.CursorIndex);
    for (int i = line.first; i <= line.last; ++i) {
        if (!hasTag(doc_, i) && i != dragCell_)
            continue;
        const int ms = i == dragCell_ ? dragMs_ : TagToMsec(doc_.obj[i].ToolTipText);
        if (ms < s.fromMs || ms > s.toMs)
            continue;
        const int x = xForMs(ms);
        // A marker is its line and the label to its right; most repaints are a thin strip.
        if (x + 2 + kLabelWidth < dirty.left() || x - 1 > dirty.right())
            continue;
        const bool current = i == doc_.state.CursorIndex || i == dragCell_;
        p.setPen(QPen(current ? kCurrentMarker : kMarker, current ? 2 : 1));
        p.drawLine(x, kLabelHeight - 2, x, height());
        p.drawText(QRect(x + 2, 0, kLabelWidth, kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   doc_.obj[i].Caption);
    }
}

int WaveformLane::markerAt(int x) const {
    const LaneCells line = LaneLineCells(doc_, doc_.state.CursorIndex);
    int best = 0;
    int bestDistance = kGrabReach + 1;
    for (int i = line.first; i <= line.last; ++i) {
        if (!hasTag(doc_, i))
            continue;
        const int d = std::abs(xForMs(TagToMsec(doc_.obj[i].ToolTipText)) - x);
        // Of markers on top of each other, the current cell's is taken.
        if (d < bestDistance || (d == bestDistance && i == doc_.state.CursorIndex)) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void WaveformLane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int x = int(event->position().x());
    if (const int cell = markerAt(x)) {
        dragSpan_ = span();
        dragCell_ = cell;
        dragMs_ = TagToMsec(doc_.obj[cell].ToolTipText);
        dragMoved_ = false;
        dragLimits_ = TagLimitsFor(doc_, cell, mediaMs_);
        return;
    }
    emit seekRequested(std::max(0, msForX(x)) / 1000.0);
}

void WaveformLane::mouseMoveEvent(QMouseEvent* event) {
    if (!dragCell_)
        return;
    dragMoved_ = true;
    dragMs_ = RefinedTagMs(msForX(int(event->position().x())), dragLimits_, waveform_.get(),
                           event->modifiers().testFlag(Qt::ShiftModifier));
    update();
}

void WaveformLane::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragCell_ || event->button() != Qt::LeftButton)
        return;
    const int cell = std::exchange(dragCell_, 0);
    const int before = TagToMsec(doc_.obj[cell].ToolTipText);
    if (!dragMoved_) {
        // A click on a marker seeks to its tag.
        emit seekRequested(before / 1000.0);
    } else if (dragMs_ != before) {
        edits_.beginStep();
        edits_.setTag(cell, MsecToTag(dragMs_), doc_.layout().NewTagColor);
        edits_.endStep();
    }
    update();
}

} // namespace utamark
