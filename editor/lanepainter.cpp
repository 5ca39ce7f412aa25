// How the waveform lane draws itself: the sound (as a waveform or a spectrogram), the markers
// with their labels, the playback line and the time a dragged marker would get.

#include "editor/lanemeasures.h"
#include "editor/waveformlane.h"
#include "lyrics/document.h"
#include "lyrics/timetag.h"
#include "waveform/spectrogram.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>

namespace utamark {

using namespace lane;

namespace {

// These are fixed lane colours. kCurrentMarker serves the highlighted stop, the dragged marker and
// the drag-time text alike.
const QColor kBackground(24, 28, 36);
const QColor kWave(92, 160, 220);
const QColor kMarker(230, 230, 230);
const QColor kCurrentMarker(255, 170, 40);
const QColor kPlayLine(240, 60, 60);
const QColor kGrip(60, 66, 80);

// The "inferno" colour map (dark to light, its lightness rising evenly, readable to colour-blind
// eyes and in grey), sampled at nine points and filled in between.
const std::array<QRgb, 256>& spectrumColours() {
    // The table is built once, on first use, as a function-local static, and every spectrogram
    // rebuild shares it. Its index is a spectrogram level from 0 to 255.
    static const std::array<QRgb, 256> table = [] {
        static constexpr int stops[9][3] = {{0, 0, 4},      {27, 12, 65},   {74, 12, 107},
                                            {120, 28, 109}, {165, 44, 96},  {207, 68, 70},
                                            {237, 105, 37}, {251, 155, 6},  {252, 255, 164}};
        std::array<QRgb, 256> t{};
        for (int i = 0; i < 256; ++i) {
            // This maps i from 0..255 onto 0..8, across the eight gaps between the nine stops. The
            // min keeps i = 255 (at = 8) in the last gap with f = 1, instead of reading a tenth
            // stop. For example, i = 128 gives at ≈ 4.016, so k = 4 and f ≈ 0.016, a colour almost
            // exactly stops[4].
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

// Paints in layers, later ones over earlier: background and sound only in the dirty rectangle,
// then the grip, the message, the markers and the drag time, and the playback line last, so no
// marker covers it.
void WaveformLane::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    p.fillRect(dirty, kBackground);
    if (waveform_) {
        // Spectrogram mode with no spectrogram data falls back to the waveform.
        if (mode_ == Mode::Spectrogram && !waveform_->spectrogram.empty())
            paintSpectrogram(p, dirty);
        else
            paintWave(p, std::max(0, dirty.left()), std::min(width() - 1, dirty.right()));
    }
    p.fillRect(QRect(0, height() - kGripHeight, width(), kGripHeight), kGrip);
    // With sound loaded, the message sits at the bottom left of the sound area; without sound, it
    // is centred in the whole lane.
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
    // position_ is in seconds; it is rounded to whole milliseconds before being mapped to a pixel
    // column.
    const int x = xForMs(int(std::lround(position_ * 1000)));
    p.setPen(QPen(kPlayLine, 2));
    p.drawLine(x, 0, x, height());
    // A partial repaint that did not cover the line's last place would leave it standing there.
    const QRect last = playLineRect(paintedLineX_);
    // The update queues a later paint of the old line's rectangle, and that paint's background
    // fill erases the stale line.
    if (x != paintedLineX_ && event->region().intersected(last) != QRegion(last))
        update(last);
    // These are remembered so the next paint knows where the line was last drawn.
    paintedPosition_ = position_;
    paintedLineX_ = x;
}

// Draws one vertical stroke per pixel column, from the lowest to the highest value of the buckets
// under that column, scaled by half the sound area's height about its middle.
void WaveformLane::paintWave(QPainter& p, int fromX, int toX) const {
    const Waveform& w = *waveform_;
    const QRect area = soundRect();
    const int half = area.height() / 2;
    const int mid = area.top() + half;
    p.setPen(kWave);
    // Buckets per pixel is milliseconds per pixel times buckets per second, divided by 1000. For
    // example, 10000 ms over 1000 pixels is 10 ms per pixel, which is kBucketsPerSecond / 100
    // buckets.
    const double bucketsPerPixel = widthMs_ / std::max(1, width()) * Waveform::kBucketsPerSecond / 1000;
    const double firstBucket = fromMs_ * Waveform::kBucketsPerSecond / 1000;
    for (int x = fromX; x <= toX; ++x) {
        const int from = int(std::floor(firstBucket + x * bucketsPerPixel));
        // Each column reads at least one bucket, so when zoomed in past one bucket per pixel, each
        // column still reads the bucket it falls in.
        const int to = std::max(from + 1, int(std::floor(firstBucket + (x + 1) * bucketsPerPixel)));
        // lo and hi start at 0, so every stroke crosses the centre line. A column draws nothing
        // only when every bucket it reads is 0, or when it has no bucket at all.
        float lo = 0, hi = 0;
        // The range is clamped to the buckets that exist, so columns before the start or past the
        // end read nothing.
        for (int b = std::max(0, from); b < std::min(to, w.bucketCount()); ++b) {
            lo = std::min(lo, w.min[std::size_t(b)]);
            hi = std::max(hi, w.max[std::size_t(b)]);
        }
        if (hi > lo)
            p.drawLine(x, mid - int(hi * half), x, mid - int(lo * half));
    }
}

// The cached image spectrum_ is rebuilt only when the view's start, its span in ms, the lane width
// or the sound area's height changed. Otherwise only the dirty columns are copied from the cache.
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
        // The same buckets-per-pixel mapping as in paintWave.
        const double perPixel = widthMs_ / std::max(1, columns) * Waveform::kBucketsPerSecond / 1000;
        const double first = fromMs_ * Waveform::kBucketsPerSecond / 1000;
        const int count = w.bucketCount();
        std::array<std::uint8_t, SpectrogramAxis::kRows> top{};
        for (int x = 0; x < columns; ++x) {
            const int from = int(std::floor(first + x * perPixel));
            const int to = std::max(from + 1, int(std::floor(first + (x + 1) * perPixel)));
            // For each column, top holds the loudest level of each row across all the buckets that
            // the column covers.
            top.fill(0);
            for (int b = std::max(0, from); b < std::min(to, count); ++b) {
                // Levels are stored bucket by bucket, kRows bytes per bucket.
                const std::uint8_t* column = w.spectrogram.data() + std::size_t(b) * rows;
                for (int r = 0; r < rows; ++r)
                    top[std::size_t(r)] = std::max(top[std::size_t(r)], column[r]);
            }
            for (int y = 0; y < pixels; ++y) {
                std::uint8_t level = 0;
                for (int r = rowFrom[std::size_t(y)]; r <= rowTo[std::size_t(y)]; ++r)
                    level = std::max(level, top[std::size_t(r)]);
                // The pixel is written straight into the RGB32 scanline, and the level indexes the
                // colour table.
                reinterpret_cast<QRgb*>(spectrum_.scanLine(y))[x] = colours[level];
            }
        }
        // These are recorded so later paints reuse the image while the view stays the same.
        spectrumFrom_ = fromMs_;
        spectrumWidth_ = widthMs_;
    }
    const int left = std::max(0, dirty.left());
    const int right = std::min(columns - 1, dirty.right());
    // Only the dirty columns of the cached image are copied; nothing is drawn when the dirty area
    // lies outside the lane.
    if (right >= left)
        p.drawImage(QPoint(left, area.top()), spectrum_,
                    QRect(left, 0, right - left + 1, spectrum_.height()));
}

// Returns the label rectangles in paint order, each with its marker's index. markerAt walks this
// list from back to front, so a later entry wins where labels overlap.
std::vector<std::pair<QRect, std::size_t>> WaveformLane::labelRects() const {
    // The markers come by time: a pixel column gets one line, and a label is shown only where
    // the one before it has ended; the highlighted one always, over the others.
    std::vector<std::pair<QRect, std::size_t>> out;
    const QFontMetrics metrics = fontMetrics();
    const auto [shownCell, shownMora] = highlighted();
    // The lower_bound needs markers_ sorted by ms. end is the last millisecond in view.
    const int end = int(std::ceil(fromMs_ + widthMs_));
    const auto first = std::lower_bound(markers_.begin(), markers_.end(), int(std::floor(fromMs_)),
                                        [](const Marker& m, int ms) { return m.ms < ms; });
    // A mora mark shows that mora's kana. It falls back to the cell's caption when the cell has no
    // reading or the mora index is past the reading's end.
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
        // The highlighted marker is held back and added last, so it is drawn over the labels it
        // overlaps and takes presses from them.
        if (it->id == shownCell && it->mora == shownMora) {
            top = index;
            continue;
        }
        const int x = xForMs(it->ms);
        // Markers come by time, so once one lies past the right edge, none after it can be in
        // view.
        if (x > width() + 1)
            break;
        // A marker is skipped when it shares the last labelled marker's column, or when its
        // label's left edge (x + 2) would fall inside the last label. For example, with a label
        // ending at 50, a marker at x = 47 is skipped but one at x = 48 is shown.
        if (x == lastX || x + 2 < labelEnd)
            continue;
        lastX = x;
        const QRect r = rectAt(x, caption(*it));
        labelEnd = r.right() + 1;
        out.emplace_back(r, index);
    }
    // During a drag the highlighted label is left out, so it is neither drawn nor taken by a
    // press.
    if (top && !dragCell_)
        out.emplace_back(rectAt(xForMs(markers_[*top].ms), caption(markers_[*top])), *top);
    return out;
}

// First, each marker in view except the highlighted one gets a thin line, one per pixel column.
// Then each labelRects entry gets its text, with a thick accent line for the highlighted one. Last
// comes the dragged marker at its would-be time.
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
        // The line is drawn only where it touches the dirty rectangle, with one pixel of slack on
        // each side.
        if (x >= dirty.left() - 1 && x <= dirty.right() + 1)
            p.drawLine(x, kLabelHeight - 2, x, height() - kGripHeight);
    };
    int lastX = INT_MIN;
    for (auto it = first; it != markers_.end() && it->ms <= end; ++it) {
        if (it->id == shownCell && it->mora == shownMora)
            continue;
        const int x = xForMs(it->ms);
        // Markers come by time, so none after this one can reach the dirty area.
        if (x > dirty.right() + 1)
            break;
        if (x != lastX)
            line(x, false);
        lastX = x;
    }
    for (const auto& [r, index] : labelRects()) {
        const Marker& m = markers_[index];
        const bool highlight = m.id == shownCell && m.mora == shownMora;
        // The highlighted marker gets its line only while it has a label, so during a drag it has
        // no line at all.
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

// Empty unless a marker is being dragged and has moved. In that case it holds the tag the release
// would write.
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
    // The box moves to the marker's left when it would pass the lane's right edge. For example, in
    // a lane 400 wide with w = 60 and the marker at x = 350, 350 + 6 + 60 = 416 > 400, so left =
    // 350 − 6 − 60 = 284.
    const int left = x + 6 + w <= width() ? x + 6 : x - 6 - w;
    const QRect box(left, kLabelHeight + 2, w, h);
    // The black fill is partly transparent, so the sound stays faintly visible behind the text.
    p.fillRect(box, QColor(0, 0, 0, 200));
    p.setPen(kCurrentMarker);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace utamark
