#pragma once
// "別の音源に合わせる(&M)…" in the Tools menu: the lyrics timed on the open media carried onto
// another recording of the same music (another release, the music video's sound). The other
// file is found in time against the open one (offset and speed), every tag is moved onto its
// time as one undo step, and the other file becomes the open media.

#include "editor/editorparts.h"
#include "waveform/offsetfinder.h"

#include <QObject>

namespace utamark {

class CommandTable;
class FileCommands;
class PlaybackController;

inline const QString kSyncTitle = QStringLiteral("別の音源に合わせる");

class SyncCommand final : public QObject {
    Q_OBJECT
public:
    // Owned by the window.
    SyncCommand(EditorParts& parts, PlaybackController& playback, FileCommands& files);

    // mnuSyncToOther: in the standard view, with media open.
    void registerCommands(CommandTable& commands);

    // Asks for the other recording and syncs to it.
    void run();
    // Finds `other` against the open media (a progress box with a cancel button while it
    // decodes) and, when it is the same music, maps every tag onto its time and opens it; the
    // user is told the offset found, and how many tags fell outside the tags' range. False,
    // with the reason shown, when nothing changed.
    bool syncTo(const QString& other);

private:
    EditorParts& parts_;
    PlaybackController& playback_;
    FileCommands& files_;
};

} // namespace utamark
