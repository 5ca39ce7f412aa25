/*
 * Runs a piece of work once, after a window's first paint or after a fallback delay, whichever
 * comes first. RunAfterFirstPaint makes a watcher owned by the window. The watcher filters the
 * window's events, and both a paint and the fallback timer call fire, which runs the work only the
 * first time and then disposes of the watcher.
 */
#include "ui/firstpaint.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace utamark {

namespace {

class FirstPaintWatcher final : public QObject {
public:
    FirstPaintWatcher(QWidget& window, std::function<void()> work, int fallbackMs)
        : QObject(&window), work_(std::move(work)) {
        window.installEventFilter(this);
        QTimer::singleShot(fallbackMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Queued, so that the paint itself finishes before the work starts.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { fire(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void fire() {
        if (!work_)
            return;
        parent()->removeEventFilter(this);
        // A moved-from std::function is left in an unspecified state, so it is set to null so that
        // later calls return early. The work runs last, from this local copy, so nothing of the
        // watcher is touched after it.
        const std::function<void()> work = std::move(work_);
        work_ = nullptr;
        deleteLater();
        work();
    }

    std::function<void()> work_;
};

} // namespace

void RunAfterFirstPaint(QWidget& window, std::function<void()> work, int fallbackMs) {
    // Not leaked: the window owns the watcher, and fire deletes it.
    new FirstPaintWatcher(window, std::move(work), fallbackMs);
}

} // namespace utamark
