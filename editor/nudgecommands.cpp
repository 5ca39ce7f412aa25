#include "editor/nudgecommands.h"

#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/viewswitcher.h"
#include "lyrics/documenteditor.h"
#include "lyrics/stops.h"
#include "lyrics/timetag.h"
#include "settings/settingsstore.h"
#include "waveform/tagrefine.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cmath>

namespace utamark {

namespace {

// The kind of undo step that a nudge on the same cell joins.
constexpr int kNudgeStep = 1;

} // namespace

std::optional<int> NudgedTagMs(const LyricsDocument& doc, int cell, int deltaMs, int mediaMs,
                               int mora) {
    const int at = StopMsec(doc, {cell, mora});
    if (at < 0 || deltaMs == 0)
        return std::nullopt;
    const int wanted = at + deltaMs;
    const TagLimits limits = TagLimitsFor(doc, cell, mediaMs, mora);
    int to = std::clamp(wanted, limits.lo, limits.hi);
    // Tags hold hundredths: the end of the media may lie between two of them.
    to = deltaMs > 0 ? to / kTagStepMs * kTagStepMs : (to + kTagStepMs - 1) / kTagStepMs * kTagStepMs;
    // Only ever the way asked and no further: a tag already outside its limits (the tags
    // around it out of order) is not pulled across them.
    const bool moves = deltaMs > 0 ? at < to && to <= wanted : wanted <= to && to < at;
    return moves ? std::optional<int>(to) : std::nullopt;
}

NudgeCommands::NudgeCommands(EditorParts& parts, PlaybackController& playback)
    : QObject(&parts.window), parts_(parts), playback_(playback) {}

void NudgeCommands::registerCommands(CommandTable& commands) {
    // The text view would not show the change and would write its own text over it on leaving;
    // the preview is a display.
    const auto inCells = [this] { return parts_.views.activeView() == ViewMode::Standard; };
    commands.add({QStringLiteral("mnuNudgeEarlier"), QStringLiteral("タグを 10 ms 早める(&E)"),
                  {QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] { nudge(-kStepMs); }, inCells,
                  {}});
    commands.add({QStringLiteral("mnuNudgeLater"), QStringLiteral("タグを 10 ms 遅らせる(&B)"),
                  {QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { nudge(+kStepMs); }, inCells,
                  {}});
    commands.add({QStringLiteral("mnuNudgeReplay"), QStringLiteral("ナッジ後に再生"), {},
                  [this] { setReplayAfterNudge(!replayAfterNudge()); }, {},
                  [this] { return replayAfterNudge(); }});
}

bool NudgeCommands::replayAfterNudge() const { return parts_.store.nudgeReplay(); }

void NudgeCommands::setReplayAfterNudge(bool on) {
    parts_.store.setNudgeReplay(on);
}

bool NudgeCommands::nudge(int deltaMs) {
    LyricsDocument& doc = parts_.doc;
    const Stop stop = CurrentStop(doc);
    MediaPlayer* player = playback_.mediaPath().isEmpty() ? nullptr : playback_.player();
    const int mediaMs = player ? int(std::lround(player->DurationTime() * 1000)) : 0;
    const std::optional<int> to = NudgedTagMs(doc, stop.cell, deltaMs, mediaMs, stop.mora);
    if (!to)
        return false;
    if (stop.mora > 0)
        parts_.edits.setMoraTagJoining(stop.cell, stop.mora, MsecToTag(*to), kNudgeStep);
    else
        parts_.edits.setTagJoining(stop.cell, MsecToTag(*to), CellMark::NewTag, kNudgeStep);
    parts_.views.SyncAdjustDialog();
    if (replayAfterNudge() && player) {
        player->setCurrentPosition(std::max(0, *to - kReplayLeadMs) / 1000.0);
        if (player->state() != PlayState::Running)
            playback_.play();
    }
    return true;
}

} // namespace utamark
