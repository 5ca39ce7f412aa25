/*
 * Runs the timing commands: a replay from a lead before the current cell's tag, a loop over the
 * current line, and steps of the playback rate through the transport panel's slider.
 * registerCommands puts five entries in the command table. replay and startLoop seek the player
 * and start playback when it is not running. While a loop is on, loopCell_ holds its cell, and
 * each position given to onPosition reads the line's span afresh; once past the span's end, one
 * seek back to its start is queued. syncLoopAction keeps the loopChanged signal and the panel's
 * loop display in step with loopCell_.
 */
#include "editor/timingcommands.h"

#include "editor/commandtable.h"
#include "editor/editorparts.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "lyrics/document.h"
#include "player/dragtipslider.h"
#include "player/transportpanel.h"
#include "settings/settingsstore.h"
#include "ui/prompts.h"

#include <QAction>

#include <algorithm>
#include <cmath>

namespace utamark {

TimingCommands::TimingCommands(EditorParts& parts, PlaybackController& playback)
    : QObject(&parts.window), parts_(parts), playback_(playback) {

}

void TimingCommands::applyPanelRate() {
    const int rate = playback_.panel().currentRate();
    // A rate is passed on only when a player exists and the rate is not 100.
    if (MediaPlayer* player = playback_.player(); player && rate != 100)
        player->setPlaybackRate(rate);
}

void TimingCommands::registerCommands(CommandTable& commands) {
    const auto add = [&](const char* id, const QString& caption, QKeySequence key,
                         CommandTable::Handler run, CommandTable::Rule checked = {}) {
        // Each command gets a single key; only mnuLoopLine supplies the last rule, which decides
        // its checked mark.
        commands.add({QLatin1String(id), caption, {key}, std::move(run), {}, std::move(checked)});
    };
    add("mnuReplay", QStringLiteral("少し前から再生(&B)"), QKeySequence(Qt::CTRL | Qt::Key_R),
        [this] { replay(); });
    add("mnuLoopLine", QStringLiteral("この行を繰り返す(&L)"), QKeySequence(Qt::CTRL | Qt::Key_L),
        [this] {
            if (looping())
                stopLoop();
            else
                startLoop();
        },
        [this] { return looping(); });
    // A higher slider level is slower, so slowing down adds one level.
    add("mnuSpeedDown", QStringLiteral("再生速度を下げる(&D)"), QKeySequence(Qt::SHIFT | Qt::Key_F5),
        [this] { stepSpeed(+1); });
    add("mnuSpeedUp", QStringLiteral("再生速度を上げる(&U)"), QKeySequence(Qt::SHIFT | Qt::Key_F6),
        [this] { stepSpeed(-1); });
    add("mnuSpeedNormal", QStringLiteral("標準の速度(&N)"), QKeySequence(Qt::SHIFT | Qt::Key_F7),
        [this] { normalSpeed(); });
}

int TimingCommands::replayLeadMs() const { return parts_.store.replayLeadMs(); }

void TimingCommands::replay() {
    if (playback_.mediaPath().isEmpty())
        return;
    MediaPlayer* player = playback_.player();
    if (!player)
        return;
    const LyricsDocument& doc = parts_.doc;
    // The start comes in milliseconds and the player takes seconds: 12500 ms becomes 12.5.
    player->setCurrentPosition(ReplayStartMsec(doc, doc.state.CursorIndex, replayLeadMs()) / 1000.0);
    if (player->state() != PlayState::Running)
        playback_.play();
}

std::optional<LineSpan> TimingCommands::loopSpan() const {
    return looping() ? LineSpanOf(parts_.doc, loopCell_) : std::nullopt;
}

bool TimingCommands::startLoop() {
    const int cell = parts_.doc.state.CursorIndex;
    const auto span = LineSpanOf(parts_.doc, cell);
    MediaPlayer* player = playback_.player();
    if (!span || !player || playback_.mediaPath().isEmpty()) {
        // Failing also clears any loop already running, and syncLoopAction reports that.
        loopCell_ = 0;
        syncLoopAction();
        parts_.prompts.message(PromptIcon::Information, QStringLiteral("この行を繰り返す"),
                               QStringLiteral("この行を繰り返すには、メディアファイルを開き、"
                                              "行の最初の文字と次の行の最初の文字"
                                              "（または行末）にタイムタグを付けてください。"),
                               PromptButtons::Ok);
        return false;
    }
    // looping() tests loopCell_ > 0, so the loop is on from here on.
    loopCell_ = cell;
    syncLoopAction();
    player->setCurrentPosition(span->startMs / 1000.0);
    if (player->state() != PlayState::Running)
        playback_.play();
    return true;
}

void TimingCommands::stopLoop() {
    loopCell_ = 0;
    syncLoopAction();
}

void TimingCommands::syncLoopAction() {
    emit loopChanged();
    playback_.panel().setLooping(looping());
}

void TimingCommands::onPosition(double seconds) {
    if (!looping())
        return;
    MediaPlayer* player = playback_.player();
    if (!player || player->state() != PlayState::Running)
        return;
    // The tags may have been changed while looping: the span is read afresh at every turn.
    const auto span = loopSpan();
    if (!span) {
        stopLoop();
        return;
    }
    // With endMs 15000, a report of 15.02 s gives 15020 and wraps. Reports past the end while a
    // seek is already queued are ignored, so only one seek is queued.
    if (seconds * 1000.0 < span->endMs || wrapPending_)
        return;
    // After this report has reached every display: a seek from inside the report would show
    // the new position before the one that asked for it.
    wrapPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The span and the player's state are checked again, because the loop may have stopped
            // or playback paused before this runs.
            wrapPending_ = false;
            MediaPlayer* p = playback_.player();
            if (const auto s = loopSpan(); s && p && p->state() == PlayState::Running)
                p->setCurrentPosition(s->startMs / 1000.0);
        },
        Qt::QueuedConnection);
}

void TimingCommands::stepSpeed(int levels) {
    TransportPanel& panel = playback_.panel();
    // The new level is the slider's value plus the step: at level 2, stepSpeed(-1) asks for level
    // 1.
    panel.setRateLevel(panel.rateSlider()->value() + levels);
}

void TimingCommands::normalSpeed() {
    playback_.panel().setRateLevel(0);
}

} // namespace utamark
