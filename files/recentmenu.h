#pragma once
// The File menu's list of recent lyrics files: a submenu above "終了(&X)" with one item per
// file, newest first, and an item that empties the list. The list follows every lyrics file the
// file commands open or save. A file chosen that no longer exists is taken off the list, and the
// user is told.

#include "editor/editorparts.h"

#include <QObject>

class QMenu;

namespace utamark {

class FileCommands;
class MainWindow;
class RecentFiles;

inline const QString kRecentMenuCaption = QStringLiteral("最近使ったファイル(&R)");
inline const QString kRecentClearCaption = QStringLiteral("一覧を消去(&C)");
inline const QString kRecentMissingTitle = QStringLiteral("最近使ったファイル");
inline const QString kRecentMissingText =
    QStringLiteral("%1\nが見つかりません。最近使ったファイルの一覧から削除しました。");

class RecentFilesMenu final : public QObject {
    Q_OBJECT
public:
    // Everything passed in outlives the menu; the menu belongs to the window.
    RecentFilesMenu(EditorParts& parts, FileCommands& files, RecentFiles& recent);

    QMenu* menu() const { return menu_; }
    // Opens a listed file as the lyrics, asking about unsaved changes first.
    void open(const QString& path);
    // A lyrics file was opened or saved: it goes first in the list.
    void fileUsed(const QString& path);

private:
    void rebuild();

    EditorParts& parts_;
    MainWindow& window_;
    FileCommands& files_;
    RecentFiles& recent_;
    QMenu* menu_ = nullptr;
};

} // namespace utamark
