#pragma once

#include <QSlider>
#include <QString>

namespace utamark {

// A slider that reads out what a drag is doing (a time, a volume level) in a small tip beside
// its thumb while the thumb is held, and that tells moves made by the user apart from values
// set by the program.
class DragTipSlider final : public QSlider {
    Q_OBJECT

public:
    explicit DragTipSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    const QString& dragText() const { return dragText_; }
    // While the thumb is held the tip follows at once; otherwise the text waits for the next
    // press.
    void setDragText(const QString& text);

signals:
    // The user moved the thumb (drag, click on the groove, keys, wheel). Emitted once the new
    // value has been set, so value() is the value that was moved to; setValue() and range
    // changes never emit it.
    void userMoved(int value);

protected:
    void sliderChange(SliderChange change) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showDragTip();
    int handlePixel() const;

    QString dragText_;
    // Where the thumb was last drawn: a seek bar set a thousand times a second repaints only
    // when its thumb moves by a pixel.
    int drawnHandlePixel_ = -1;
};

} // namespace utamark
