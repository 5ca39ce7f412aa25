#pragma once
// Finding another recording of the song against the open one, for the windows that ask for it:
// on a worker thread, behind a progress box with a cancel button, so that the window never
// stops answering while the two files are decoded and compared.

#include "waveform/offsetfinder.h"

class QWidget;

namespace utamark {

// FindOffset(reference, other) with a window-modal progress box over `parent` titled `title`;
// Cancelled when the user cancelled it.
OffsetResult FindOffsetShowingProgress(QWidget* parent, const QString& title,
                                       const QString& reference, const QString& other);

} // namespace utamark
