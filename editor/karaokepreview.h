#pragma once
// The karaoke preview, the editor's third view: the cells of the standard view shown as a
// karaoke display, moved on by the playback time. Every line is dark (the inactive colour) but
// the one being sung (the active-line colour); sung characters take the active colour, and the
// overlay `LineLabel` wipes the character being sung from its left edge. Readings stand over
// their bases, each mora wiped at its own time, the base in step with them.
//
// While the media plays, the display is updated once per display frame from the player's
// interpolated position, whatever the rate of the player's own position reports. While it does
// not play, each position report (a seek) is one update. Each update shows the position as it
// is, whatever was shown before: the stop, a seek back, the wheel and a click show their new
// position at once. Only the cells whose colour changed and the overlay are repainted.
//
// The view switcher passes the document into and out of the view; this unit gives the cells
// their look and drives the display.

#include "editor/cellcanvas.h"
#include "editor/editorparts.h"
#include "editor/frameclock.h"
#include "lyrics/karaokedisplay.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace utamark {

class FontCellMetrics;
class PlaybackController;

// The overlay that wipes the character being sung: laid on the cell one pixel right of its left
// edge, it draws the cell's caption in the active colour exactly where the cell draws it, cut
// off at its own width.
class LineLabel final : public QWidget {
    Q_OBJECT
public:
    LineLabel(const FontCellMetrics& metrics, QWidget* canvas);
    // Lays the overlay on a cell's rectangle with the width given; repaints only on a change.
    void place(const QString& caption, const QRect& cell, int width, bool shown);
    void setColor(const QColor& color);
    const QString& caption() const { return caption_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const FontCellMetrics& metrics_;
    QString caption_;
    int cellWidth_ = 0;
    QColor color_;
};

class KaraokePreview final : public QObject, private CellLook {
    Q_OBJECT
public:
    KaraokePreview(EditorParts& parts, PlaybackController& playback);
    ~KaraokePreview() override;

    // Gives the cells the preview's look and starts the display at the current cell (entering
    // the view, or entering it again after its cells were rebuilt).
    void enter();
    // Back to the cells' own look; the frame clock stops.
    void leave();
    bool isActive() const { return active_; }

    // What the player and the document tell the preview (connected by the editor context).
    void onPosition(double seconds);
    // Stopped is back at the start: the preview shows the start, not what was sung last.
    void showStopped();
    // The open commands and the rebuilds enter the view again on the new cells.
    void documentReset();
    void mediaOpened();

    // One update at a playback time, in milliseconds.
    void ShowPreview(std::int64_t nowMs);

    const KaraokeDisplay& display() const { return display_; }
    LineLabel* lineLabel() const { return label_; }
    FrameClock& frameClock() { return frames_; }
    // The frames served and the position each one read, for measuring.
    std::uint64_t framesServed() const { return framesServed_; }
    std::int64_t lastFramePositionMs() const { return lastFrameMs_; }

private:
    bool hidden(int index) const override { return display_.hidden(index); }
    QColor textColor(int index) const override;
    void paintOver(QPainter& p, const QRect& area) const override;
    // The band above the row of a base where the row's readings are drawn, across the row.
    QRect readingBand(const Ruby& ruby) const;
    void updateReading(int cell);
    void onFrame();
    // Shows where the player stands (nothing without media).
    void showPlayerPosition();
    void repaintChanges();
    void placeOverlay();

    EditorParts& parts_;
    PlaybackController& playback_;
    KaraokeDisplay display_;
    LineLabel* label_;
    QPointer<CellCanvas> canvas_;
    FrameClock frames_;
    bool active_ = false;
    std::uint64_t framesServed_ = 0;
    std::int64_t lastFrameMs_ = 0;
    std::int64_t positionMs_ = 0; // where the player last said it stands
};

} // namespace utamark
