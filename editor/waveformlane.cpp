#include "editor/waveformlane.h"

#include "lyrics/documenteditor.h"
#include "lyrics/rubylines.h"
#include "lyrics/stops.h"
#include "lyrics/timetag.h"
#include "waveform/spectrogram.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>

namespace utamark {

namespace {

// A marker is taken by a press this near it, in pixels.
constexpr int kGrabReach = 5;
constexpr int kLabelHeight = 18;
// The splitter: this many pixels at the foot of the lane.
constexpr int kGripHeight = 5;
// A wheel step zooms by this factor.
constexpr double kZoomStep = 1.25;
// While following, the page turns when the line reaches this share of the width, and puts it
// this far in.
constexpr double kPageAt = 0.9;
constexpr double kPageLead = 0.1;

const QColor kBackground(24, 28, 36);
const QColor kWave(92, 160, 220);
const QColor kMarker(230, 230, 230);
const QColor kCurrentMarker(255, 170, 40);
const QColor kPlayLine(240, 60, 60);
const QColor kGrip(60, 66, 80);

bool hasTag(const LyricsDocument& doc, int i) {
    return IsTimeTag(doc.obj[i].ToolTipText);
}

// The "inferno" colour map (dark to light, its lightness rising evenly, readable to colour-blind
// eyes and in grey), sampled at nine points and filled in between.
const std::array<QRgb, 256>& spectrumColours() {
    static const std::array<QRgb, 256> table = [] {
        static constexpr int stops[9][3] = {{0, 0, 4},      {27, 12, 65},   {74, 12, 107},
                                            {120, 28, 109}, {165, 44, 96},  {207, 68, 70},
                                            {237, 105, 37}, {251, 155, 6},  {252, 255, 164}};
        std::array<QRgb, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double at = i / 255.0 * 8;
            const int k = std::min(7, int(at));
            const double f = at - k;
            const auto mix = [&](int c) {
                return int(std::lround(stops[k][c] + f * (stops[k + 1][c] - stops[k][c])));
            };
            t[std::size_t(i)] = qRgb(mix(0), mix(1), mix(2));
        }
        return t;
    }();
    return table;
}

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
    markers_.clear();
    for (int i = line_.first; i <= line_.last; ++i)
        if (hasTag(doc_, i))
            markers_.push_back({TagToMsec(doc_.obj[i].ToolTipText), i});
    // The timed morae of the line's readings, each a mark of its own.
    for (const Ruby& ruby : doc_.rubies) {
        if (ruby.firstCell < line_.first || ruby.firstCell > line_.last)
            continue;
        for (int k = 1; k < int(ruby.morae.size()); ++k)
            if (const int ms = MoraMsec(doc_, ruby, k); ms >= 0)
                markers_.push_back({ms, ruby.firstCell, k});
    }
    std::stable_sort(markers_.begin(), markers_.end(),
                     [](const Marker& a, const Marker& b) { return a.ms < b.ms; });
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

void WaveformLane::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    p.fillRect(dirty, kBackground);
    if (waveform_) {
        if (mode_ == Mode::Spectrogram && !waveform_->spectrogram.empty())
            paintSpectrogram(p, dirty);
        else
            paintWave(p, std::max(0, dirty.left()), std::min(width() - 1, dirty.right()));
    }
    p.fillRect(QRect(0, height() - kGripHeight, width(), kGripHeight), kGrip);
    if (!message_.isEmpty()) {
        p.setPen(kMarker);
        if (waveform_)
            p.drawText(soundRect().adjusted(4, 0, -4, -2), Qt::AlignLeft | Qt::AlignBottom,
                       message_);
        else
            p.drawText(rect(), Qt::AlignCenter, message_);
    }
    paintMarkers(p, dirty);
    if (dragCell_ && dragMoved_)
        paintDragTime(p);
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

void WaveformLane::paintWave(QPainter& p, int fromX, int toX) const {
    const Waveform& w = *waveform_;
    const QRect area = soundRect();
    const int half = area.height() / 2;
    const int mid = area.top() + half;
    p.setPen(kWave);
    const double bucketsPerPixel = widthMs_ / std::max(1, width()) * Waveform::kBucketsPerSecond / 1000;
    const double firstBucket = fromMs_ * Waveform::kBucketsPerSecond / 1000;
    for (int x = fromX; x <= toX; ++x) {
        const int from = int(std::floor(firstBucket + x * bucketsPerPixel));
        const int to = std::max(from + 1, int(std::floor(firstBucket + (x + 1) * bucketsPerPixel)));
        float lo = 0, hi = 0;
        for (int b = std::max(0, from); b < std::min(to, w.bucketCount()); ++b) {
            lo = std::min(lo, w.min[std::size_t(b)]);
            hi = std::max(hi, w.max[std::size_t(b)]);
        }
        if (hi > lo)
            p.drawLine(x, mid - int(hi * half), x, mid - int(lo * half));
    }
}

void WaveformLane::paintSpectrogram(QPainter& p, const QRect& dirty) {
    const Waveform& w = *waveform_;
    const int rows = SpectrogramAxis::kRows;
    const int columns = width();
    const QRect area = soundRect();
    if (spectrumFrom_ != fromMs_ || spectrumWidth_ != widthMs_ || spectrum_.width() != columns ||
        spectrum_.height() != area.height()) {
        // One pixel per pixel of the lane: the loudest of the 10 ms columns and of the rows it
        // covers, so that a tone never falls between two pixels when the lane is low.
        const int pixels = area.height();
        spectrum_ = QImage(std::max(1, columns), pixels, QImage::Format_RGB32);
        std::vector<int> rowFrom(static_cast<std::size_t>(pixels));
        std::vector<int> rowTo(static_cast<std::size_t>(pixels));
        for (int y = 0; y < pixels; ++y) {
            // Pixel 0 is the top: the highest rows.
            const int hi = rows - 1 - y * rows / pixels;
            const int lo = rows - (y + 1) * rows / pixels;
            rowFrom[std::size_t(y)] = std::clamp(std::min(lo, hi), 0, rows - 1);
            rowTo[std::size_t(y)] = std::clamp(hi, 0, rows - 1);
        }
        const auto& colours = spectrumColours();
        const double perPixel = widthMs_ / std::max(1, columns) * Waveform::kBucketsPerSecond / 1000;
        const double first = fromMs_ * Waveform::kBucketsPerSecond / 1000;
        const int count = w.bucketCount();
        std::array<std::uint8_t, SpectrogramAxis::kRows> top{};
        for (int x = 0; x < columns; ++x) {
            const int from = int(std::floor(first + x * perPixel));
            const int to = std::max(from + 1, int(std::floor(first + (x + 1) * perPixel)));
            top.fill(0);
            for (int b = std::max(0, from); b < std::min(to, count); ++b) {
                const std::uint8_t* column = w.spectrogram.data() + std::size_t(b) * rows;
                for (int r = 0; r < rows; ++r)
                    top[std::size_t(r)] = std::max(top[std::size_t(r)], column[r]);
            }
            for (int y = 0; y < pixels; ++y) {
                std::uint8_t level = 0;
                for (int r = rowFrom[std::size_t(y)]; r <= rowTo[std::size_t(y)]; ++r)
                    level = std::max(level, top[std::size_t(r)]);
                reinterpret_cast<QRgb*>(spectrum_.scanLine(y))[x] = colours[level];
            }
        }
        spectrumFrom_ = fromMs_;
        spectrumWidth_ = widthMs_;
    }
    const int left = std::max(0, dirty.left());
    const int right = std::min(columns - 1, dirty.right());
    if (right >= left)
        p.drawImage(QPoint(left, area.top()), spectrum_,
                    QRect(left, 0, right - left + 1, spectrum_.height()));
}

std::vector<std::pair<QRect, std::size_t>> WaveformLane::labelRects() const {
    // The markers come by time: a pixel column gets one line, and a label is shown only where
    // the one before it has ended; the highlighted one always, over the others.
    std::vector<std::pair<QRect, std::size_t>> out;
    const QFontMetrics metrics = fontMetrics();
    const auto [shownCell, shownMora] = highlighted();
    const int end = int(std::ceil(fromMs_ + widthMs_));
    const auto first = std::lower_bound(markers_.begin(), markers_.end(), int(std::floor(fromMs_)),
                                        [](const Marker& m, int ms) { return m.ms < ms; });
    const auto caption = [&](const Marker& m) {
        const Ruby* ruby = m.mora > 0 ? doc_.RubyAt(m.id) : nullptr;
        return ruby && m.mora < int(ruby->morae.size()) ? ruby->morae[std::size_t(m.mora)].kana
                                                        : doc_.obj[std::size_t(m.id)].Caption;
    };
    const auto rectAt = [&](int x, const QString& text) {
        return QRect(x + 2, 0, metrics.horizontalAdvance(text) + 2, kLabelHeight);
    };
    int lastX = INT_MIN;
    int labelEnd = INT_MIN;
    std::optional<std::size_t> top;
    for (auto it = first; it != markers_.end() && it->ms <= end; ++it) {
        const std::size_t index = std::size_t(it - markers_.begin());
        if (it->id == shownCell && it->mora == shownMora) {
            top = index;
            continue;
        }
        const int x = xForMs(it->ms);
        if (x > width() + 1)
            break;
        if (x == lastX || x + 2 < labelEnd)
            continue;
        lastX = x;
        const QRect r = rectAt(x, caption(*it));
        labelEnd = r.right() + 1;
        out.emplace_back(r, index);
    }
    if (top && !dragCell_)
        out.emplace_back(rectAt(xForMs(markers_[*top].ms), caption(markers_[*top])), *top);
    return out;
}

void WaveformLane::paintMarkers(QPainter& p, const QRect& dirty) const {
    // Every marker in view gets its line (one per pixel column); the labels are those of
    // labelRects, so that what shows is what a press takes. That bounds a paint by the width,
    // not by the tags.
    const auto first = std::lower_bound(markers_.begin(), markers_.end(), int(std::floor(fromMs_)),
                                        [](const Marker& m, int ms) { return m.ms < ms; });
    const int end = int(std::ceil(fromMs_ + widthMs_));
    const auto [shownCell, shownMora] = highlighted();
    const auto line = [&](int x, bool highlight) {
        p.setPen(QPen(highlight ? kCurrentMarker : kMarker, highlight ? 2 : 1));
        if (x >= dirty.left() - 1 && x <= dirty.right() + 1)
            p.drawLine(x, kLabelHeight - 2, x, height() - kGripHeight);
    };
    int lastX = INT_MIN;
    for (auto it = first; it != markers_.end() && it->ms <= end; ++it) {
        if (it->id == shownCell && it->mora == shownMora)
            continue;
        const int x = xForMs(it->ms);
        if (x > dirty.right() + 1)
            break;
        if (x != lastX)
            line(x, false);
        lastX = x;
    }
    for (const auto& [r, index] : labelRects()) {
        const Marker& m = markers_[index];
        const bool highlight = m.id == shownCell && m.mora == shownMora;
        if (highlight)
            line(xForMs(m.ms), true);
        if (!r.intersects(dirty))
            continue;
        p.setPen(highlight ? kCurrentMarker : kMarker);
        const Ruby* ruby = m.mora > 0 ? doc_.RubyAt(m.id) : nullptr;
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   ruby && m.mora < int(ruby->morae.size()) ? ruby->morae[std::size_t(m.mora)].kana
                                                            : doc_.obj[std::size_t(m.id)].Caption);
    }
    // The marker dragged, where it would land, over the others.
    if (dragCell_ && dragMs_ >= fromMs_ && dragMs_ <= end) {
        const int x = xForMs(dragMs_);
        line(x, true);
        const Ruby* ruby = dragMora_ > 0 ? doc_.RubyAt(dragCell_) : nullptr;
        const QString text = ruby && dragMora_ < int(ruby->morae.size())
                                 ? ruby->morae[std::size_t(dragMora_)].kana
                                 : doc_.obj[std::size_t(dragCell_)].Caption;
        p.setPen(kCurrentMarker);
        p.drawText(QRect(x + 2, 0, fontMetrics().horizontalAdvance(text) + 2, kLabelHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

QString WaveformLane::dragTimeText() const {
    return dragCell_ && dragMoved_ ? MsecToTag(dragMs_) : QString();
}

void WaveformLane::paintDragTime(QPainter& p) const {
    // The tag the marker would get, beside it: to its right unless that runs off the lane.
    const QString text = dragTimeText();
    const QFontMetrics metrics = p.fontMetrics();
    const int w = metrics.horizontalAdvance(text) + 8;
    const int h = metrics.height() + 4;
    const int x = xForMs(dragMs_);
    const int left = x + 6 + w <= width() ? x + 6 : x - 6 - w;
    const QRect box(left, kLabelHeight + 2, w, h);
    p.fillRect(box, QColor(0, 0, 0, 200));
    p.setPen(kCurrentMarker);
    p.drawText(box, Qt::AlignCenter, text);
}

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
