#pragma once
// The start-up size of the main window, from the StartupSize setting.

#include <QSize>
#include <QString>

namespace utamark {

// What the start-up size needs of a window; the main window implements it, tests fake it.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    virtual QSize screenSize() const = 0;
    virtual QSize outerSize() const = 0;
    virtual void setOuterSize(QSize size) = 0;
    virtual void showMaximized() = 0;
};

// Sizes the window by `size` and may rewrite it: an exit size "@WxH" becomes "終了時のサイズ",
// a size larger than the screen is cut to it, an unusable size becomes "640x480".
void ApplyStartupSize(StartupWindow& window, QString& size);

} // namespace utamark
