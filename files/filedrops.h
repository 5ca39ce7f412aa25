#pragma once
// Files dropped on the main window open as lyrics or media. The targets are the text view's
// edit box Text1, the cell view Picture2 and the canvas Picture1 inside it (the cells are drawn
// on the canvas, so a drop on a cell is a drop on Picture1). Only the first dropped item is
// looked at, and only when it is a local file; any other dropped data is refused, so the edit
// box never inserts dropped text by itself. Dragging the edit box's own selection still moves
// it.

#include <QString>
#include <functional>

class QMimeData;

namespace utamark {

class MainWindow;

// The local file the first dropped item names, or "" when the data holds no list of files or
// its first item is not a local file.
QString FirstDroppedFile(const QMimeData* data);

// Makes the window's drop targets take files; `open` gets the file once the drop is over (from
// the event loop, so that a question it asks does not hold up the program the file came from).
void InstallFileDrops(MainWindow& window, std::function<void(const QString&)> open);

} // namespace utamark
