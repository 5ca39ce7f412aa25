#pragma once
// The waveform lane of the standard view: the sound of the current line (as a waveform or a
// spectrogram) with a marker per tagged cell and per timed mora, the playback position as a
// moving line, click to seek, and markers dragged — by their line or by their label — to refine
// their tags (Shift snaps to an onset). A drag changes the document on release, as one undo step
// through the DocumentEditor. The current stop's marker (the cell's, or the current mora's) is
// highlighted.
//
// The time shown fits the current line until the user zooms (Ctrl+wheel); the wheel scrolls in
// time. While following, a playing line that reaches 90 % of the width turns the page. The
// lane's own bottom edge is a splitter for its height.
//
// The view is here; lanepainter.cpp draws it, lanedrag.cpp takes the drags, lanemarkers.h says
// which marks a line has.

#include "editor/lanemarkers.h"
#include "waveform/tagrefine.h"
#include "waveform/waveform.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

namespace utamark {

class DocumentEditor;
class LyricsDocument;

class WaveformLane final : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Waveform, Spectrogram };
    using Marker = LaneMarker;
    static constexpr int kMinWidthMs = 500;
    static constexpr int kMaxWidthMs = 60000;
    static constexpr int kHeight = 96;
    static constexpr int kMinHeight = 48;
    static constexpr int kMaxHeight = 600;

    explicit WaveformLane(DocumentEditor& edits, QWidget* parent = nullptr);

    // The sound to draw; null for none (then the message shows, if any).
    void setWaveform(std::shared_ptr<const Waveform> waveform);
    std::shared_ptr<const Waveform> waveform() const { return waveform_; }
    // Shown over the sound when there is none, else at its foot (a file that ended early).
    void setMessage(const QString& message);
    const QString& message() const { return message_; }
    void setMediaLengthMs(int ms) { mediaMs_ = ms; }
    // Where playback stands and whether it runs; the line moves at the next frame.
    void setPosition(double seconds);
    void setPlaying(bool playing) { playing_ = playing; }
    double position() const { return position_; }
    // Playback stopped and went back to the start: the line stands at 0 (out of sight when 0 is
    // not shown) and the lane looks at the current cell again, without paging to the line.
    void showStopped();

    void setMode(Mode mode);
    Mode mode() const { return mode_; }
    void setFollowing(bool following);
    bool following() const { return following_; }

    // Looks at the current cell again: another line shows that line's markers and time, another
    // cell of the line is brought into view. Cheap when nothing changed.
    void followCursor();
    // The markers of the line shown, by time.
    const std::vector<Marker>& markers() const { return markers_; }

    // Zooms by wheel steps (positive: closer) keeping the time under `anchorX` in place; scrolls
    // by wheel steps (positive: later), a tenth of the width each.
    void zoomBy(double steps, int anchorX);
    void scrollBy(double steps);
    // The time shown.
    TimeSpan span() const;
    double widthMs() const { return widthMs_; }
    int xForMs(int ms) const;
    int msForX(int x) const;

    // Where the sound is drawn: below the labels, above the splitter.
    QRect soundRect() const;
    // The tag a marker being dragged would get, as shown beside it; empty when none is.
    QString dragTimeText() const;
    // Where the labels of the markers stand, as drawn: the label of `markers()[i]` for each i
    // shown, in the order they are drawn (later ones on top).
    std::vector<std::pair<QRect, std::size_t>> labelRects() const;

    // The height the user gave it by its splitter.
    void setPreferredHeight(int height);
    int preferredHeight() const { return height_; }
    QSize sizeHint() const override { return {600, height_}; }

signals:
    void seekRequested(double seconds);
    // The splitter moved (while dragging), and where it was let go.
    void heightChanged(int height);
    void heightChosen(int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildMarkers();
    void placeForLine();
    // Pages so that `ms` shows, unless it shows already.
    void bringIntoView(int ms);
    void setView(double fromMs, double widthMs);
    // The marker a press at (x, y) takes, by its label or near its line; nullptr for none.
    const Marker* markerAt(int x, int y) const;
    // The marker highlighted: the one dragged, else the current stop's.
    std::pair<int, int> highlighted() const;
    bool onGrip(int y) const;
    void paintWave(QPainter& p, int fromX, int toX) const;
    void paintSpectrogram(QPainter& p, const QRect& dirty);
    void paintMarkers(QPainter& p, const QRect& dirty) const;
    void paintDragTime(QPainter& p) const;
    // Where the playback line stands, with room for its width.
    QRect playLineRect(int x) const;

    DocumentEditor& edits_;
    LyricsDocument& doc_;
    std::shared_ptr<const Waveform> waveform_;
    QString message_;
    Mode mode_ = Mode::Waveform;
    bool following_ = false;
    bool playing_ = false;
    int mediaMs_ = 0;
    double position_ = 0;
    double paintedPosition_ = -1;
    int paintedLineX_ = -1;
    int height_ = kHeight;

    // The view: its start and its width in ms; zoomMs_ is the width the user chose (0 while
    // the lane fits each line).
    double fromMs_ = 0;
    double widthMs_ = 4000;
    double zoomMs_ = 0;

    // The line shown; stale after a reset of the document.
    int shownCursor_ = -1;
    int shownMora_ = 0;
    CellRange line_;
    bool lineStale_ = true;
    std::vector<Marker> markers_;

    // The spectrogram of the view as drawn, one pixel per column and per row.
    QImage spectrum_;
    double spectrumFrom_ = -1;
    double spectrumWidth_ = -1;

    // The drag under way: its cell (0 for none) and mora, where it stands and how far it may go.
    int dragCell_ = 0;
    int dragMora_ = 0;
    int dragMs_ = 0;
    int dragOffsetX_ = 0; // from the marker's line to where it was taken
    bool dragMoved_ = false;
    TagLimits dragLimits_;
    // The splitter's drag: where the press was and the height then (-1 for none).
    int gripFromY_ = -1;
    int gripFromHeight_ = 0;
};

} // namespace utamark
