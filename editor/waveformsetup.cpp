/*
 * Wires the waveform lane into the main window. The constructor builds the lane and a loader,
 * restores the lane's shown, follow, spectrogram and height settings from the store, and routes
 * the loader's started, progress, ready and failed signals to the lane's message and waveform. The
 * player side drives the lane through mediaOpened, mediaClosed and showPosition, and mediaOpened
 * clears the lane before a new load starts. The lane reads the current cell again whenever the
 * canvas's cursor frame moves, resizes or shows, or the canvas places its cursor. registerCommands
 * adds the menu toggles, each storing its new value, and the onset snap, which edits the document
 * as one undo step.
 */
#include "editor/waveformsetup.h"

#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/waveformlane.h"
#include "lyrics/stops.h"
#include "lyrics/tagkeys.h"
#include "lyrics/timetag.h"
#include "waveform/decoder.h"
#include "waveform/tagrefine.h"
#include "waveform/waveformloader.h"
#include "settings/settingsstore.h"

#include <QAction>
#include <QEvent>
#include <cmath>

namespace utamark {

namespace {

// How the lane looks is the user's, kept in the store's waveform.ini and never in utamark.ini.
const QString kShownKey = QStringLiteral("lane/shown");
const QString kFollowKey = QStringLiteral("lane/follow");
const QString kSpectrogramKey = QStringLiteral("lane/spectrogram");
const QString kHeightKey = QStringLiteral("lane/height");

} // namespace

WaveformSetup::WaveformSetup(MainWindow& window, PlaybackController& playback,
                             SettingsStore& store)
    : QObject(&window), window_(window), playback_(playback), store_(store),
      lane_(new WaveformLane(window.edits())), loader_(new WaveformLoader(this)) {
    // The stored height is applied before the window receives the lane; with no stored value it is
    // kHeight.
    lane_->setPreferredHeight(store_.laneValue(kHeightKey, WaveformLane::kHeight).toInt());
    window_.setLane(lane_);

    // Read with a default of true, so a first run shows the lane; setShown then tells the window,
    // which by now holds the lane.
    shown_ = store_.laneValue(kShownKey, true).toBool();
    setShown(shown_);
    lane_->setFollowing(store_.laneValue(kFollowKey, false).toBool());
    setSpectrogram(store_.laneValue(kSpectrogramKey, false).toBool());
    lane_->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The window lays the lane out again when told whether it shows.
    connect(lane_, &WaveformLane::heightChanged, this, [this] { window_.setLaneShown(shown_); });
    // Only the height where the splitter is let go is stored; the heights passed during the drag
    // only lay the window out again.
    connect(lane_, &WaveformLane::heightChosen, this,
            [this](int height) { store_.setLaneValue(kHeightKey, height); });

    connect(loader_, &WaveformLoader::started, this,
            [this] { lane_->setMessage(QStringLiteral("波形を読み込んでいます…")); });
    // share is a fraction of the load: 0.374 gives lround(37.4) = 37 in the message.
    connect(loader_, &WaveformLoader::progress, this, [this](double share) {
        lane_->setMessage(
            QStringLiteral("波形を読み込んでいます… %1%").arg(int(std::lround(share * 100))));
    });
    // On ready the message is cleared, unless the decoded sound ended early, in which case
    // EndedEarlyText stays at the lane's foot beside the waveform.
    connect(loader_, &WaveformLoader::ready, this, [this] {
        const auto waveform = loader_->waveform();
        lane_->setMessage(waveform->endedEarly ? EndedEarlyText(*waveform) : QString());
        lane_->setWaveform(waveform);
    });
    // A failure drops any earlier waveform, so the message shows over an empty lane instead of at
    // its foot.
    connect(loader_, &WaveformLoader::failed, this, [this](const QString& message) {
        lane_->setWaveform(nullptr);
        lane_->setMessage(message);
    });

    // Every move of the current cell (keys, clicks, tag keys, undo) ends with the cursor frame
    // placed on it; the lane looks again then.
    window_.canvas()->cursorFrame()->installEventFilter(this);
    // A step from mora to mora leaves the frame where it is.
    connect(window_.canvas(), &CellCanvas::cursorPlaced, lane_, &WaveformLane::followCursor);
}

// Whether the line runs is read from the player's state on each call, not taken from the call
// itself; with no player the lane is told it is not playing.
void WaveformSetup::showPosition(double seconds) {
    const MediaPlayer* player = playback_.player();
    lane_->setPlaying(player && player->state() == PlayState::Running);
    lane_->setPosition(seconds);
}

// Only the cursor frame is watched; a move, resize or show of it asks the lane to follow, and the
// event is still passed to the base filter, so the frame receives it as usual.
bool WaveformSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
        event->type() == QEvent::Show)
        lane_->followCursor();
    return QObject::eventFilter(watched, event);
}

void WaveformSetup::registerCommands(CommandTable& commands) {
    // In each entry the action lambda comes fourth, an enabled check fifth and a checked-state
    // getter sixth; every toggle stores the value it has just set.
    commands.add({QStringLiteral("mnuWaveform"), QStringLiteral("波形(&W)"), {},
                  [this] {
                      // The store gets the negated flag before setShown flips shown_, so both
                      // receive the same new value.
                      store_.setLaneValue(kShownKey, !shown_);
                      setShown(!shown_);
                  },
                  {}, [this] { return shown_; }});
    commands.add({QStringLiteral("mnuLaneFollow"), QStringLiteral("追従(&F)"), {},
                  [this] {
                      lane_->setFollowing(!lane_->following());
                      store_.setLaneValue(kFollowKey, lane_->following());
                  },
                  {}, [this] { return lane_->following(); }});
    commands.add({QStringLiteral("mnuSpectrogram"), QStringLiteral("スペクトログラム(&R)"), {},
                  [this] {
                      setSpectrogram(!spectrogram());
                      store_.setLaneValue(kSpectrogramKey, spectrogram());
                  },
                  {}, [this] { return spectrogram(); }});
    // The snap changes a cell's tag, which the text view would not show and would overwrite on
    // leaving.
    commands.add({QStringLiteral("mnuSnapOnset"), QStringLiteral("オンセットに合わせる(&O)"),
                  {QKeySequence(Qt::CTRL | Qt::Key_J)}, [this] { snapCurrentTag(); },
                  [this] { return window_.cellViewActive(); }, {}});
    // The same two at hand on the lane itself.
    for (const char* id : {"mnuLaneFollow", "mnuSpectrogram"}) {
        // These actions reuse the commands' captions and are bound to the same commands; because
        // the constructor set ActionsContextMenu, they form the lane's context menu.
        auto* item = new QAction(commands.command(QLatin1String(id)).caption, lane_);
        commands.bind(item, QLatin1String(id));
        lane_->addAction(item);
    }
}

void WaveformSetup::setShown(bool shown) {
    shown_ = shown;
    window_.setLaneShown(shown);
}

bool WaveformSetup::spectrogram() const {
    return lane_->mode() == WaveformLane::Mode::Spectrogram;
}

void WaveformSetup::setSpectrogram(bool on) {
    lane_->setMode(on ? WaveformLane::Mode::Spectrogram : WaveformLane::Mode::Waveform);
}

// The old sound and position are cleared first, so no stale waveform shows while the loader
// decodes; the length is the player's duration in ms, e.g. 183.4567 s gives 183457, or 0 with no
// player.
void WaveformSetup::mediaOpened(const QString& path) {
    lane_->setWaveform(nullptr);
    lane_->setPosition(0);
    const MediaPlayer* player = playback_.player();
    lane_->setMediaLengthMs(player ? int(std::lround(player->DurationTime() * 1000)) : 0);
    loader_->load(path);
}

// Returns the lane to no sound, no message, no media length and position 0, after the loader is
// cleared.
void WaveformSetup::mediaClosed() {
    loader_->clear();
    lane_->setWaveform(nullptr);
    lane_->setMessage(QString());
    lane_->setMediaLengthMs(0);
    lane_->setPosition(0);
}

// Returns false without touching the document when no waveform is loaded, when no target is found,
// or when the target already equals the stop's time.
bool WaveformSetup::snapCurrentTag() {
    const auto waveform = loader_->waveform();
    if (!waveform)
        return false;
    LyricsDocument& doc = window_.document();
    // On a mora the mora's tag snaps, not its base's.
    const Stop stop = CurrentStop(doc);
    const MediaPlayer* player = playback_.player();
    const int mediaMs = player ? int(std::lround(player->DurationTime() * 1000)) : 0;
    // The media length in ms and the current mora are passed, so on a mora the mora's own tag is
    // the one moved.
    const auto target = SnapTargetFor(doc, stop.cell, *waveform, mediaMs, stop.mora);
    if (!target || *target == StopMsec(doc, stop))
        return false;
    // beginStep and endStep bracket the change, so one undo reverts the snap; the target ms is
    // written as a new tag.
    window_.edits().beginStep();
    SetCurrentStopTag(window_.edits(), MsecToTag(*target), CellMark::NewTag);
    window_.edits().endStep();
    return true;
}

// The setup is a child of the window through its constructor, so Qt deletes it with the window and
// the caller need not free it.
WaveformSetup* installWaveformLane(MainWindow& window, PlaybackController& playback,
                                  SettingsStore& store) {
    return new WaveformSetup(window, playback, store);
}

} // namespace utamark
