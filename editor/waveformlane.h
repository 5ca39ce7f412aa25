#pragma once
// The waveform lane of the standard view: the sound of the current line with a marker per
// tagged cell, the playback position as a moving line, click to seek, and markers dragged to
// refine their tags (Shift snaps to an onset). A drag changes the document on release, as one
// undo step through the DocumentEditor.

#include "waveform/tagrefine.h"
#include "waveform/waveform.h"

#include <QWidget>
#include <memory>

namespace utamark {

class DocumentEditor;
class LyricsDocument;

class WaveformLane final : public QWidget {
    Q_OBJECT
public:
    explicit WaveformLane(DocumentEditor& edits, QWidget* parent = nullptr);

    // The sound to draw; null for none (then the message shows, if any).
    void setWaveform(std::shared_ptr<const Waveform> waveform);
    std::shared_ptr<const Waveform> waveform() const { return waveform_; }
    void setMessage(const QString& message);
    const QString& message() const { return message_; }
    void setMediaLengthMs(int ms) { mediaMs_ = ms; }
    // Where playback stands; the line moves at the next frame.
    void setPosition(double seconds);

    // The time shown, from the current line (frozen while a marker is dragged).
    TimeSpan span() const;
    int xForMs(int ms) const;
    int msForX(int x) const;

    QSize sizeHint() const override { return {600, kHeight}; }
    static constexpr int kHeight = 96;

signals:
    void seekRequested(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int markerAt(int x) const;
    // The columns from `fromX` to `toX` (inclusive) of the waveform.
    void paintWave(QPainter& p, const TimeSpan& span, int fromX, int toX) const;
    // Where the playback line stands, with room for its width.
    QRect playLineRect(int x) const;
    void paintMarkers(QPainter& p, const TimeSpan& span, const QRect& dirty) const;

    DocumentEditor& edits_;
    LyricsDocument& doc_;
    std::shared_ptr<const Waveform> waveform_;
    QString message_;
    int mediaMs_ = 0;
    double position_ = 0;
    double paintedPosition_ = -1;
    int paintedLineX_ = -1;

    // The drag under way: its cell (0 for none), where it stands and how far it may go.
    int dragCell_ = 0;
    int dragMs_ = 0;
    bool dragMoved_ = false;
    TagLimits dragLimits_;
    TimeSpan dragSpan_;
};

} // namespace utamark
