#pragma once
// Runs work once a window has painted for the first time, so that what the work loads (the media
// engine, for a file named on the command line) never holds up the first picture.

#include <functional>

class QWidget;

namespace utamark {

// Calls `work` from the event loop after the first paint of `window` (or after `fallbackMs`, when
// the window does not paint by then, as a window started minimised may not). Once only.
void RunAfterFirstPaint(QWidget& window, std::function<void()> work, int fallbackMs = 2000);

} // namespace utamark
