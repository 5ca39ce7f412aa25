/*
 * A clickable colour swatch for the settings dialog: the owner sets its colour and assigns the
 * clicked callback, and the box paints that colour through its palette's Window role.
 */
#pragma once
// The settings dialog's colour boxes.

#include <QColor>
#include <QFrame>
#include <QMouseEvent>
#include <QPalette>
#include <functional>

namespace utamark {

// A bordered rectangle filled with its colour; a click picks another.
class ColourBox final : public QFrame {
public:
    ColourBox(QWidget* parent, int index) : QFrame(parent) {
        setObjectName(QStringLiteral("Col%1").arg(index));
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setFixedSize(48, 20);
        setAutoFillBackground(true);
        setCursor(Qt::PointingHandCursor);
    }
    QColor colour() const { return colour_; }
    // The colour is kept in colour_ as well as in the palette, so colour() returns exactly what
    // was last set.
    void setColour(const QColor& c) {
        colour_ = c;
        QPalette p = palette();
        p.setColor(QPalette::Window, c);
        setPalette(p);
    }
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Only a left press calls back, and only when a callback has been assigned.
        if (event->button() == Qt::LeftButton && clicked)
            clicked();
    }

private:
    QColor colour_;
};

} // namespace utamark
