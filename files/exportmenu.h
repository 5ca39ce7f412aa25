#pragma once
// The File menu's submenu of export formats beyond SAMI, placed right after the SAMI item: one
// item per format of the registry, each asking for a file name and writing the document as the
// SAMI export does (the document keeps its own file, name and changed state).

#include <QString>

class QMenu;

namespace utamark {

class MainWindow;

inline const QString kExportMenuCaption = QStringLiteral("その他の形式で書き出し(&E)");

// The items are named "mnuExport" + the format's id ("mnuExportlrc"); the submenu "mnuExport".
QMenu* InstallExportMenu(MainWindow& window);

} // namespace utamark
