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

private:
    void showDragTip();

    QString dragText_;
};

} // namespace utamark
