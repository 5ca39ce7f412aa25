#pragma once
// Recovery copies of unsaved work. While the document has unsaved changes, a copy of its text is
// written every 30 seconds into the user's state folder, atomically, one copy per running editor
// (each editor holds a lock beside its copy). A save, a new or opened document and a clean exit
// remove the copy. A copy whose editor no longer runs is what a crash left behind: at start the
// user is offered to restore it. The folder is the user's alone (0700) and the copies 0600.

#include "editor/editorparts.h"

#include <QObject>
#include <QString>
#include <memory>

class QLockFile;
class QTimer;

namespace utamark {

class FileCommands;
class MainWindow;

class Autosave final : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 30000;

    // `folder` holds the copies; it is created when missing.
    Autosave(EditorParts& parts, FileCommands& files, QString folder = defaultFolder(),
             int intervalMs = kIntervalMs);
    ~Autosave() override;

    // $XDG_STATE_HOME/utamark/recovery, or ~/.local/state/utamark/recovery.
    static QString defaultFolder();

    // This editor's copy (it exists only while there are unsaved changes).
    QString copyPath() const;

    // Writes the copy when the document has unsaved changes, else removes it.
    void update();
    void removeCopy();

    // Offers each copy left by an editor that no longer runs, newest first, until one is
    // restored. A copy the user declines is deleted. True when one was restored.
    bool offerRecovery();

private:
    bool writeCopy();
    // Removes the lock files of editors that ended without unlocking and left no copy.
    void removeStaleLocks();

    EditorParts& parts_;
    MainWindow& window_;
    FileCommands& files_;
    QString folder_;
    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QTimer* timer_;
};

} // namespace utamark
