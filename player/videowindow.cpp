#include "player/videowindow.h"

#include <QCloseEvent>
#include <QEvent>

namespace utamark {

VideoWindow::VideoWindow(QWidget* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Form5"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // The frame is not known before the window manager has decorated the window; until then
    // the whole outer size goes to the inside, and fitOuterSize() corrects it once it is known.
    setFixedSize(kOuterSize);

    picture1_ = new QWidget(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    // mpv needs a window of its own to draw into.
    picture1_->setAttribute(Qt::WA_NativeWindow);
    picture1_->setFocusPolicy(Qt::NoFocus);
    picture1_->setMouseTracking(true);
    QPalette p = picture1_->palette();
    p.setColor(QPalette::Window, Qt::black);
    picture1_->setPalette(p);
    picture1_->setAutoFillBackground(true);
    picture1_->setGeometry(rect());
    picture1_->installEventFilter(this);
}

qint64 VideoWindow::videoWindowId() const {
    return static_cast<qint64>(picture1_->winId());
}

void VideoWindow::setMediaName(const QString& name) {
    setWindowTitle(name);
}

void VideoWindow::showTopmost() {
    show();
    raise();
}

void VideoWindow::returnActivation() {
    if (mainWindow_ && mainWindow_->isVisible() && !mainWindow_->isActiveWindow())
        mainWindow_->activateWindow();
}

// The frame size becomes known only after the window manager has decorated the window, and it
// tells the window by moving it; each time the inside is fitted so that the outside keeps its
// size.
void VideoWindow::fitOuterSize() {
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize inside = (kOuterSize - frame).expandedTo(QSize(1, 1));
    if (inside != size())
        setFixedSize(inside);
}

bool VideoWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        returnActivation();
        break;
    case QEvent::Show:
    case QEvent::Move:
        fitOuterSize();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool VideoWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture1_ &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::FocusIn))
        returnActivation();
    return QWidget::eventFilter(watched, event);
}

// While the main window is open, closing only hides the window, so that the same window and
// the player's video in it come back with the toggle. When the program ends the main window
// has hidden itself first, and then the close goes through.
void VideoWindow::closeEvent(QCloseEvent* event) {
    if (mainWindow_ && mainWindow_->isVisible()) {
        event->ignore();
        hide();
        emit hiddenByCloseRequest();
        return;
    }
    event->accept();
}

void VideoWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    picture1_->setGeometry(rect());
}

} // namespace utamark
