#pragma once
// Nudging the current stop's tag by 10 ms earlier or later from the keyboard (Alt+← / Alt+→),
// between the tags of its neighbours as a drag in the waveform lane is. On a base with a reading
// the stop is the current mora: the frame on た of 承 nudges た, not 承. Presses in a row on one
// cell are one undo step. With "ナッジ後に再生" on (the default) each nudge plays the song again
// from a second before the tag, so the change is heard at once. All three in the Tools menu, run
// through the command table.

#include "editor/editorparts.h"

#include <QObject>
#include <optional>

class QAction;

namespace utamark {

class CommandTable;
class PlaybackController;

// The tag `cell` (or its mora `mora`, from 1, on a base with a reading) has after a nudge by
// `deltaMs`, kept between its neighbouring stops' tags and within the media (`mediaMs`, 0 when
// unknown); nothing when it has no tag or cannot move that way (a neighbour's tag is in the way,
// or the tags around it are already out of order).
std::optional<int> NudgedTagMs(const LyricsDocument& doc, int cell, int deltaMs, int mediaMs,
                               int mora = 0);

class NudgeCommands final : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepMs = 10;
    static constexpr int kReplayLeadMs = 1000;

    // Owned by the window. The replay choice is read from the user's timing state.
    NudgeCommands(EditorParts& parts, PlaybackController& playback);

    // mnuNudgeEarlier, mnuNudgeLater (in the standard view only) and mnuNudgeReplay (a toggle).
    void registerCommands(CommandTable& commands);

    // Moves the current stop's tag by deltaMs as NudgedTagMs allows; false when it did not move.
    bool nudge(int deltaMs);

    bool replayAfterNudge() const;
    // Stored at once in the user's timing state.
    void setReplayAfterNudge(bool on);

private:
    EditorParts& parts_;
    PlaybackController& playback_;
};

} // namespace utamark
