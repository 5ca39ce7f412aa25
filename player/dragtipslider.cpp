#include "player/dragtipslider.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

namespace utamark {

DragTipSlider::DragTipSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
    // triggerAction() reports the action before it commits the new value; committing it here
    // first lets receivers of userMoved read value() and keeps a value set by a receiver (the
    // player reporting where it really landed) from being overwritten afterwards.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == SliderNoAction)
            return;
        setValue(sliderPosition());
        emit userMoved(value());
    });
    connect(this, &QAbstractSlider::sliderPressed, this, &DragTipSlider::showDragTip);
    connect(this, &QAbstractSlider::sliderReleased, this, [] { QToolTip::hideText(); });
}

void DragTipSlider::setDragText(const QString& text) {
    dragText_ = text;
    if (isSliderDown())
        showDragTip();
}

void DragTipSlider::showDragTip() {
    if (dragText_.isEmpty())
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The tip lands a cursor's height below the point given: below the thumb of a horizontal
    // slider, and to the right of the thumb of a vertical one, where the hand does not cover it.
    const QPoint anchor = orientation() == Qt::Horizontal
                              ? handle.topLeft()
                              : handle.topRight() + QPoint(4, -handle.height());
    // No rectangle: a tip tied to a rectangle hides as soon as the mouse leaves it, and the
    // thumb runs ahead of the mouse on a click into the groove.
    QToolTip::showText(mapToGlobal(anchor), dragText_, this);
}

int DragTipSlider::handlePixel() const {
    const int span = orientation() == Qt::Horizontal ? width() : height();
    return QStyle::sliderPositionFromValue(minimum(), maximum(), value(), std::max(span, 1),
                                           invertedAppearance());
}

void DragTipSlider::sliderChange(SliderChange change) {
    if (change == SliderValueChange) {
        const int pixel = handlePixel();
        if (pixel == drawnHandlePixel_)
            return;
        drawnHandlePixel_ = pixel;
    } else {
        drawnHandlePixel_ = -1;
    }
    QSlider::sliderChange(change);
}

void DragTipSlider::resizeEvent(QResizeEvent* event) {
    drawnHandlePixel_ = -1;
    QSlider::resizeEvent(event);
}

} // namespace utamark
