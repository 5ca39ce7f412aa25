/*
 * Runs media playback for the editor. PlaybackController owns the MediaPlayer, the video window
 * and the TagKeys handler, connects the transport panel's buttons and sliders to the player, and
 * turns key presses and wheel steps on the cell view into tag edits. Position reports pass through
 * showPosition to the panel and then to listeners; TagKeys reads the current time back from the
 * panel. Resetting for a new document replaces the player and shutdown drops it, so most handlers
 * check player_ before using it. Two free helpers choose the report interval and the folder a file
 * dialog starts in.
 */
#include "editor/playback.h"

#include "lyrics/mediatypes.h"

#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "ui/prompts.h"
#include "lyrics/tagkeys.h"
#include "editor/textview.h"
#include "editor/viewswitcher.h"
#include "lyrics/filenames.h"
#include "lyrics/reader.h"
#include "lyrics/timetag.h"
#include "player/transportpanel.h"
#include "player/videowindow.h"
#include "settings/settingsstore.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace utamark {

namespace {

// Redrawing the current time is nearly all a report costs (0.3-0.7 ms of CPU each, most of it
// the window system's per-frame work); at 25 a second the time still runs smoothly to the eye.
constexpr int kFastestReportMs = 40;

} // namespace

// For example, 60 Hz gives ceil(2000/60) = 34, which is raised to the 40 ms floor; 30 Hz gives 67
// ms; 24 Hz gives 84 ms. With no primary screen, or a rate reported as 0, the floor is used.
int ReportIntervalForScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double hz = screen ? screen->refreshRate() : 0.0;
    if (hz <= 0.0)
        return kFastestReportMs;
    // At least two frames apart, so no report is drawn over before it is seen.
    return std::max(kFastestReportMs, int(std::ceil(2000.0 / hz)));
}

// A folder set in the settings wins. Otherwise the folder of `file`, or of `otherFile` when `file`
// is empty, is returned with a trailing slash, so "/a/b.mp3" gives "/a/". When all three are empty
// the result is empty.
QString DialogFolder(const QString& folderSetting, const QString& file, const QString& otherFile) {
    if (!folderSetting.isEmpty())
        return folderSetting;
    for (const QString& f : {file, otherFile})
        if (!f.isEmpty())
            return QFileInfo(f).absolutePath() + u'/';
    return QString();
}

// The parent is the window, so Qt deletes the controller with it. panel() dereferences the
// window's transport panel unchecked, so the window's widgets must already exist.
PlaybackController::PlaybackController(EditorParts& parts, MediaPlayer::Output output)
    : QObject(&parts.window), parts_(parts), window_(parts.window), output_(output),
      video_(std::make_unique<VideoWindow>(&parts.window)),
      keys_(std::make_unique<TagKeys>(parts.edits)) {
    // The player is made before any connection, so the lambdas below find one from the start.
    makePlayer();
    TransportPanel& p = panel();
    connect(&p, &TransportPanel::playClicked, this, &PlaybackController::play);
    connect(&p, &TransportPanel::pauseClicked, this, &PlaybackController::pause);
    connect(&p, &TransportPanel::stopClicked, this, &PlaybackController::stop);
    connect(&p, &TransportPanel::rewindClicked, this, &PlaybackController::rewind);
    connect(&p, &TransportPanel::forwardClicked, this, &PlaybackController::fastForward);
    // These lambdas test player_ because shutdown() leaves it null while the panel can still emit.
    connect(&p, &TransportPanel::seekRequested, this,
            [this](double seconds) {
                if (player_)
                    player_->setCurrentPosition(seconds);
            });
    connect(&p, &TransportPanel::volumeChanged, this,
            [this](int centiDecibels) {
                if (player_)
                    player_->setVolume(centiDecibels);
            });
    // Moving the rate slider gives it the focus. Handing the focus back to the canvas keeps tag
    // keys reaching the cell view.
    connect(&p, &TransportPanel::rateChanged, this, [this](int percent) {
        if (player_)
            player_->setPlaybackRate(percent);
        window_.canvas()->setFocus(Qt::OtherFocusReason);
    });
    connect(&p, &TransportPanel::focusReturnRequested, this, &PlaybackController::returnFocusToView);
    connect(&p, &TransportPanel::displayClicked, this, &PlaybackController::returnFocusToView);

    // A user close keeps hasVideo_ and clears only the shown flag, so the videoWindow toggle's
    // checked state follows the window.
    connect(video_.get(), &VideoWindow::hiddenByCloseRequest, this,
            [this] { setVideoState(hasVideo_, false); });

    // TagKeys takes the time from the panel's display, not from the player; onCellKey refreshes
    // that display just before Space or Return so the two agree.
    keys_->currentTimeMsec = [this] { return panel().shownMsec(); };
    keys_->seekToTag = [this](const QString& tag) { SeekToTag(tag); };
    keys_->seekTo = [this](double seconds) {
        if (player_)
            player_->setCurrentPosition(seconds);
    };
    connect(&window_, &MainWindow::cellKeyDown, this, &PlaybackController::onCellKey);
    connect(&window_, &MainWindow::cellWheelStep, this, &PlaybackController::onWheelStep);
}

PlaybackController::~PlaybackController() = default;

// Read from the store on every call, so a changed setting applies at the next key.
TagSkip PlaybackController::tagSkip() const { return parts_.store.tagSkip(); }

void PlaybackController::registerCommands(CommandTable& commands) {
    // An empty key sequence gives an empty shortcut list, not a list holding an empty sequence.
    // The enabled and checked callbacks stay empty, so these commands are always enabled and never
    // checkable.
    const auto add = [&](const char* id, const QString& caption, QKeySequence key,
                         CommandTable::Handler run) {
        commands.add({QLatin1String(id), caption, key.isEmpty() ? QList<QKeySequence>{}
                                                                 : QList<QKeySequence>{key},
                      std::move(run), {}, {}});
    };
    add("mnuPlayBack", QStringLiteral("再生(&P)"), QKeySequence(Qt::SHIFT | Qt::Key_F1),
        [this] { play(); });
    add("mnuPause", QStringLiteral("一時停止(&S)"), QKeySequence(Qt::SHIFT | Qt::Key_F2),
        [this] { pause(); });
    add("mnuStop", QStringLiteral("停止(&E)"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
        [this] { stop(); });
    add("mnuRewind", QStringLiteral("巻戻し(&R)"), {}, [this] { rewind(); });
    add("mnuFwind", QStringLiteral("早送り(&F)"), {}, [this] { fastForward(); });
    add("mnuMP3Open", QStringLiteral("メディアファイルを開く(&M)"), {}, [this] { openMedia(); });
    // The video window, while the media has a picture; a toolbar button ("動画表示") only.
    commands.add({QStringLiteral("videoWindow"), QString(), {},
                  [this] { setVideoState(hasVideo_, !videoShown_); },
                  [this] { return hasVideo_; }, [this] { return videoShown_; }});
}

TransportPanel& PlaybackController::panel() { return *window_.transportPanel(); }

// Assigning player_ destroys any previous player along with its connections. Each new player
// recomputes its report interval and gets these three connections again.
void PlaybackController::makePlayer() {
    player_ = std::make_unique<MediaPlayer>(output_);
    player_->setReportInterval(ReportIntervalForScreen());
    connect(player_.get(), &MediaPlayer::ChangePosition, this, &PlaybackController::showPosition);
    // videoOpened keeps whether the window was shown; audioOpened clears both flags, which hides
    // the window.
    connect(player_.get(), &MediaPlayer::videoOpened, this,
            [this] { setVideoState(true, videoShown_); });
    connect(player_.get(), &MediaPlayer::audioOpened, this, [this] { setVideoState(false, false); });
}

// Example: from hidden, (true, true) shows the window and emits. A second (true, true) gives show
// false with shown true, so nothing is shown or hidden and nothing is emitted. With hasVideo
// false, shown is forced to false and the window is hidden.
void PlaybackController::setVideoState(bool hasVideo, bool shown) {
    shown = hasVideo && shown;
    const bool changed = hasVideo != hasVideo_ || shown != videoShown_;
    const bool show = shown && !videoShown_;
    hasVideo_ = hasVideo;
    videoShown_ = shown;
    if (show)
        video_->showTopmost();
    else if (!shown)
        video_->hide();
    if (changed)
        emit videoStateChanged();
}

void PlaybackController::returnFocusToView() {
    if (parts_.views.activeView() == ViewMode::Text)
        window_.textBox()->setFocus(Qt::OtherFocusReason);
    else
        window_.canvas()->setFocus(Qt::OtherFocusReason);
}

// The panel is updated before the signal, so listeners see the same time the panel shows.
void PlaybackController::showPosition(double seconds) {
    panel().showPosition(seconds);
    emit positionShown(seconds);
}

void PlaybackController::play() {
    if (!player_)
        return;
    if (parts_.views.activeView() == ViewMode::Standard)
        window_.canvas()->setFocus(Qt::OtherFocusReason);
    // The position shows the total time: the media was played to its end (or none is open).
    if (panel().totalTimeLabel()->text() == panel().currentTimeLabel()->text())
        parts_.views.goToCellAndPlace(1);
    player_->Play();
}

void PlaybackController::pause() {
    if (!player_)
        return;
    if (parts_.views.activeView() == ViewMode::Standard)
        window_.canvas()->setFocus(Qt::OtherFocusReason);
    player_->Pause();
}

void PlaybackController::stop() {
    if (!player_)
        return;
    player_->Stopped();
    panel().resetPosition();
    LyricsDocument& doc = parts_.doc;
    doc.state.CursorIndex = doc.state.LastCell >= 1 ? 1 : 0;
    doc.state.CurrentLine = 1;
    window_.viewport()->placeCanvas();
    parts_.views.PlaceCursor();
    if (parts_.views.activeView() == ViewMode::Standard)
        window_.canvas()->setFocus(Qt::OtherFocusReason);
    emit stopped();
}

// This acts only while Running: when paused or stopped, rewind and fast-forward do nothing.
void PlaybackController::rewind() {
    if (!player_)
        return;
    if (player_->state() == PlayState::Running)
        player_->setCurrentPosition(player_->CurrentPosition() -
                                    parts_.settings.RewindSeconds);
}

void PlaybackController::fastForward() {
    if (!player_)
        return;
    if (player_->state() == PlayState::Running)
        player_->setCurrentPosition(player_->CurrentPosition() +
                                    parts_.settings.ForwardSeconds);
}

// An empty tag is ignored. TagToMsec gives milliseconds, which are divided down to the player's
// seconds.
void PlaybackController::SeekToTag(const QString& tag) {
    if (tag.isEmpty() || !player_)
        return;
    player_->setCurrentPosition(TagToMsec(tag) / 1000.0);
}

// The preview view takes no tag keys. Only Space and Return ignore auto-repeat; arrow keys still
// repeat.
void PlaybackController::onCellKey(int qtKey, bool autoRepeat) {
    if (parts_.views.activeView() == ViewMode::Preview)
        return;
    const int key = TagKeyFromQt(qtKey);
    // A held key would tag a run of cells with nearly the same time.
    if (autoRepeat && (key == vk::Space || key == vk::Return))
        return;
    // The display shows the last report, up to a frame old: the tag is the position at this
    // very key, read afresh from the player's clock and shown before the tag step reads it.
    if ((key == vk::Space || key == vk::Return) && player_ &&
        player_->state() == PlayState::Running)
        showPosition(player_->CurrentPosition());
    // The line is captured before the key so afterTagKey can tell whether the key moved to another
    // line.
    const int line = parts_.doc.state.CurrentLine;
    // The settings are copied in on every key, so a change takes effect without rebuilding
    // TagKeys.
    keys_->inputCorrection = parts_.settings.InputCorrection;
    keys_->skip = tagSkip();
    keys_->HandleTagKey(key);
    afterTagKey(line);
}

// A step toward the user acts as the Down key, and one away as Up.
void PlaybackController::onWheelStep(bool towardUser) {
    const int line = parts_.doc.state.CurrentLine;
    keys_->inputCorrection = parts_.settings.InputCorrection;
    keys_->HandleTagKey(towardUser ? vk::Down : vk::Up);
    afterTagKey(line);
}

// The canvas is re-placed only when the line changed; otherwise only the cursor is redrawn.
void PlaybackController::afterTagKey(int lineBefore) {
    parts_.views.SyncAdjustDialog();
    if (parts_.doc.state.CurrentLine != lineBefore)
        window_.viewport()->placeCanvas();
    parts_.views.PlaceCursor();
}

// A cancelled dialog returns an empty path, and nothing is opened.
void PlaybackController::openMedia() {
    const QString path =
        parts_.prompts.openFileName(DialogFolder(parts_.settings.MediaFolder, mediaPath_,
                                                    parts_.doc.state.LyricsPath),
                                       kFilterMedia);
    if (!path.isEmpty())
        openMediaFile(path);
}

// Both the failure path and the success path below run only when a player exists.
bool PlaybackController::openMediaFile(const QString& path) {
    if (!player_)
        return false;
    // The video window's native window is made when the first media opens: the editor starts
    // without its round trips to the X server.
    if (output_ == MediaPlayer::Output::Real)
        player_->setOwner(video_->videoWindowId());
    // A file that cannot be opened changes nothing: what played goes on playing.
    if (!player_->OpenFile(path)) {
        // openError may be empty, and then the message names the file without a reason.
        const QString why = player_->openError();
        parts_.prompts.message(PromptIcon::Critical, kOpenFailedTitle,
                               why.isEmpty() ? OpenFailedMessage(path) : OpenFailedMessage(path, why),
                               PromptButtons::Ok);
        return false;
    }
    const double duration = player_->DurationTime();
    const LyricsDocument& doc = parts_.doc;
    const int c = doc.state.CursorIndex;
    const QString name = QFileInfo(path).fileName();
    // The length is also given in whole milliseconds, so 183.4567 s becomes 183457.
    panel().setMedia(name, DurationText(duration), int(std::lround(duration * 1000)));
    // The current time shows the tag of the cursor's cell, or 0 when the cursor lies outside
    // 1..LastCell.
    panel().currentTimeLabel()->setText(
        MsecToTimeText(c >= 1 && c <= doc.state.LastCell ? TagToMsec(doc.obj[c].ToolTipText) : 0));
    video_->setMediaName(name);
    panel().applyVolume();
    parts_.doc.state.MediaTitle = MediaTitle(path);
    // mediaPath_ is set before the signal, so receivers that call mediaPath() see the new file.
    mediaPath_ = path;
    emit mediaOpened(path);
    return true;
}

// The old player is stopped and then replaced with its connections dropped, the panel is cleared,
// and the video flags are reset, which hides the window and emits when they were set.
void PlaybackController::resetForNewDocument() {
    if (!player_)
        return;
    player_->Stopped();
    makePlayer();
    mediaPath_.clear();
    panel().clearMedia();
    setVideoState(false, false);
    emit mediaClosed();
}

// Call this once. It dereferences player_ without a check and then leaves it null, after which the
// handlers above that test player_ do nothing.
void PlaybackController::shutdown() {
    // mpv lets go of the video window before that window closes. After this nothing plays.
    player_->Stopped();
    player_.reset();
    video_->close();
    emit mediaClosed();
}

} // namespace utamark
