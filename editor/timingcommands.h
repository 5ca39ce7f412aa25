#pragma once
// Timing a song comfortably: the playback speed (slower, faster, normal; the pitch is kept), a
// replay from a little before the tag being worked on, and a loop over the current line so it
// can be refined by ear. All of them in the "操作(&C)" menu, run through the command table.

#include <QObject>
#include <optional>

#include "lyrics/linetiming.h"

class QAction;

namespace utamark {

class CommandTable;
class PlaybackController;
struct EditorParts;

class TimingCommands final : public QObject {
    Q_OBJECT
public:
    // Owned by the window.
    TimingCommands(EditorParts& parts, PlaybackController& playback);

    // mnuSpeedDown, mnuSpeedUp, mnuSpeedNormal, mnuReplay, mnuLoopLine (checked while looping).
    void registerCommands(CommandTable& commands);

    // How far before the tag a replay starts, in milliseconds (the user's "timing.ini",
    // "replay/leadSeconds"; 2 s when not set).
    int replayLeadMs() const;

    // Plays from replayLeadMs() before the current cell's tag (or the last tag before it).
    void replay();
    // Loops the current cell's line until switched off; false (and no loop) when the line has
    // no span to loop (LineSpanOf).
    bool startLoop();
    void stopLoop();
    bool looping() const { return loopCell_ > 0; }
    std::optional<LineSpan> loopSpan() const;

    // One step of the rate slider: slower (+1) or faster (-1).
    void stepSpeed(int levels);
    void normalSpeed();

    // Every position shown: the loop goes back to its line's start at its end.
    void onPosition(double seconds);
    // A newly opened file starts at normal speed in the engine; the slider may say otherwise.
    void applyPanelRate();

signals:
    // The loop started or stopped.
    void loopChanged();

private:
    void syncLoopAction();

    EditorParts& parts_;
    PlaybackController& playback_;
    int loopCell_ = 0; // a cell of the looped line; 0 while not looping
    bool wrapPending_ = false;
};

} // namespace utamark
