#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

namespace utamark {

// The video window ("Form5"): a small fixed-size tool window that frames the player's video.
// Its one child "Picture1" is a native window; its id, videoWindowId(), is the player's Owner,
// and mpv draws the video into it.
//
// The window never keeps the keyboard: tag keys must go on reaching the main window while the
// video shows. It does not accept focus, shows without activating, and whenever it is clicked,
// hovered, focused or activated all the same, it hands the activation back to the main window.
//
// Picture1 always fills the window, and mpv scales the picture into it keeping the aspect
// ratio. (There is no resizing of Picture1 to the video's own size, which could make it larger
// than the window and cut the picture off.)
//
// Shutdown order: mpv draws into Picture1's native window from its own threads, and an X11
// window destroyed under it makes X report BadWindow and the process exit. The player's mpv
// instance must be shut down (the MediaPlayer destroyed) before this window's native window is
// destroyed, that is before this widget is deleted or Picture1's window id changes.
class VideoWindow final : public QWidget {
    Q_OBJECT

public:
    // The window's outer size, frame and title bar included.
    static constexpr QSize kOuterSize{4800 / 15, 3600 / 15};

    // `mainWindow` is the window that keeps the activation; it is not this window's parent.
    // With the main window as `parent` the window manager keeps this window above it and it is
    // deleted with it, which the shutdown order above has to allow for. Created hidden.
    explicit VideoWindow(QWidget* mainWindow, QWidget* parent = nullptr);

    QWidget* picture() const { return picture1_; }
    // Picture1's native window id for MediaPlayer::setOwner; creates the native window (still
    // hidden) on first use.
    qint64 videoWindowId() const;

    // The caption shows the open media file's name ("Form5" until one is opened).
    void setMediaName(const QString& name);

    // Shows the window above all other windows without taking the activation.
    void showTopmost();

signals:
    // A close request while the main window is open only hid the window; the video window
    // toggle of the main toolbar has to be released.
    void hiddenByCloseRequest();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void returnActivation();
    void fitOuterSize();

    QPointer<QWidget> mainWindow_;
    QWidget* picture1_ = nullptr;
};

} // namespace utamark
