#include "editor/playback.h"

#include "editor/cellcanvas.h"
#include "editor/mainwindow.h"
#include "ui/prompts.h"
#include "lyrics/tagkeys.h"
#include "editor/textview.h"
#include "files/filenames.h"
#include "lyrics/reader.h"
#include "lyrics/timetag.h"
#include "player/transportpanel.h"
#include "player/videowindow.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>

namespace utamark {

namespace {

const QString kMediaFilter = QStringLiteral(
    "メディアファイル(*.mp3;*.wma;*.wav;*.avi;*.mp*g;*.wmv)|*.mp3;*.wma;*.wav;*.avi;*.mp*g;*.wmv|"
    "オーディオファイル(*.mp3;*.wma;*.wav)|*.mp3;*.wma;*.wav|"
    "動画ファイル(*.avi;*.mp*g;*.wmv)|*.avi;*.mpg;*.mpeg;*.wmv|"
    "すべてのファイル(*.*)|*.*");

} // namespace

QString DialogFolder(const QString& folderSetting, const QString& file, const QString& otherFile) {
    if (!folderSetting.isEmpty())
        return folderSetting;
    for (const QString& f : {file, otherFile})
        if (!f.isEmpty())
            return QFileInfo(f).absolutePath() + u'/';
    return QString();
}

PlaybackController::PlaybackController(MainWindow& window, MediaPlayer::Output output)
    : QObject(&window), window_(window), output_(output),
      video_(std::make_unique<VideoWindow>(&window)),
      keys_(std::make_unique<TagKeys>(window.edits())) {
    makePlayer();
    TransportPanel& p = panel();
    connect(&p, &TransportPanel::playClicked, this, &PlaybackController::play);
    connect(&p, &TransportPanel::pauseClicked, this, &PlaybackController::pause);
    connect(&p, &TransportPanel::stopClicked, this, &PlaybackController::stop);
    connect(&p, &TransportPanel::rewindClicked, this, &PlaybackController::rewind);
    connect(&p, &TransportPanel::forwardClicked, this, &PlaybackController::fastForward);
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
    connect(&p, &TransportPanel::rateChanged, this, [this](int percent) {
        if (player_)
            player_->setPlaybackRate(percent);
        window_.canvas()->setFocus(Qt::OtherFocusReason);
    });
    connect(&p, &TransportPanel::focusReturnRequested, this, &PlaybackController::returnFocusToView);
    connect(&p, &TransportPanel::displayClicked, this, &PlaybackController::returnFocusToView);

    const auto on = [this](const char* name, auto slot) {
        if (QAction* a = window_.action(name))
            connect(a, &QAction::triggered, this, slot);
    };
    on("mnuPlayBack", [this] { play(); });
    on("mnuPause", [this] { pause(); });
    on("mnuStop", [this] { stop(); });
    on("mnuRewind", [this] { rewind(); });
    on("mnuFwind", [this] { fastForward(); });
    on("mnuMP3Open", [this] { openMedia(); });
    on("Toolbar1Button2", [this] { openMedia(); });
    if (QAction* toggle = window_.action("Toolbar1Button10")) {
        connect(toggle, &QAction::toggled, this, [this](bool pressed) {
            if (pressed)
                video_->showTopmost();
            else
                video_->hide();
        });
    }
    connect(video_.get(), &VideoWindow::hiddenByCloseRequest, this,
            [this] { setVideoToggle(window_.action("Toolbar1Button10")->isEnabled(), false); });

    keys_->currentTimeText = [this] { return panel().currentTimeLabel()->text(); };
    keys_->seekToTag = [this](const QString& tag) { SeekToTag(tag); };
    keys_->seekTo = [this](double seconds) {
        if (player_)
            player_->setCurrentPosition(seconds);
    };
    connect(&window_.edits(), &DocumentEditor::cellsChanged, window_.canvas(),
            &CellCanvas::cellsChanged);
    connect(&window_, &MainWindow::cellKeyDown, this, &PlaybackController::onCellKey);
    connect(&window_, &MainWindow::cellWheelStep, this, &PlaybackController::onWheelStep);
    connect(&window_, &MainWindow::seekToTagRequested, this, &PlaybackController::SeekToTag);
}

PlaybackController::~PlaybackController() = default;

TransportPanel& PlaybackController::panel() { return *window_.transportPanel(); }

void PlaybackController::makePlayer() {
    player_ = std::make_unique<MediaPlayer>(output_);
    player_->setOwner(output_ == MediaPlayer::Output::Real ? video_->videoWindowId() : 0);
    connect(player_.get(), &MediaPlayer::ChangePosition, this, &PlaybackController::showPosition);
    connect(player_.get(), &MediaPlayer::videoOpened, this,
            [this] { setVideoToggle(true, window_.action("Toolbar1Button10")->isChecked()); });
    connect(player_.get(), &MediaPlayer::audioOpened, this, [this] {
        setVideoToggle(false, false);
        video_->hide();
    });
}

void PlaybackController::setVideoToggle(bool enabled, bool checked) {
    QAction* toggle = window_.action("Toolbar1Button10");
    {
        const QSignalBlocker block(toggle);
        toggle->setChecked(checked);
    }
    toggle->setEnabled(enabled);
}

void PlaybackController::returnFocusToView() {
    if (window_.activeView() == ViewMode::Text)
        window_.textBox()->setFocus(Qt::OtherFocusReason);
    else
        window_.canvas()->setFocus(Qt::OtherFocusReason);
}

void PlaybackController::showPosition(double seconds) {
    panel().showPosition(seconds);
}

void PlaybackController::play() {
    if (!player_)
        return;
    if (window_.activeView() == ViewMode::Standard)
        window_.canvas()->setFocus(Qt::OtherFocusReason);
    // The position shows the total time: the media was played to its end (or none is open).
    if (panel().totalTimeLabel()->text() == panel().currentTimeLabel()->text())
        window_.goToCellAndPlace(1);
    player_->Play();
}

void PlaybackController::pause() {
    if (!player_)
        return;
    if (window_.activeView() == ViewMode::Standard)
        window_.canvas()->setFocus(Qt::OtherFocusReason);
    player_->Pause();
}

void PlaybackController::stop() {
    if (!player_)
        return;
    player_->Stopped();
    panel().resetPosition();
    LyricsDocument& doc = window_.document();
    doc.state.CursorIndex = doc.state.LastCell >= 1 ? 1 : 0;
    doc.state.CurrentLine = 1;
    window_.viewport()->placeCanvas();
    window_.PlaceCursor();
    if (window_.activeView() == ViewMode::Standard)
        window_.canvas()->setFocus(Qt::OtherFocusReason);
}

void PlaybackController::rewind() {
    if (!player_)
        return;
    if (player_->state() == PlayState::Running)
        player_->setCurrentPosition(player_->CurrentPosition() -
                                    window_.settings().RewindSeconds);
}

void PlaybackController::fastForward() {
    if (!player_)
        return;
    if (player_->state() == PlayState::Running)
        player_->setCurrentPosition(player_->CurrentPosition() +
                                    window_.settings().ForwardSeconds);
}

void PlaybackController::SeekToTag(const QString& tag) {
    if (tag.isEmpty() || !player_)
        return;
    player_->setCurrentPosition(TagToMsec(tag) / 1000.0);
}

void PlaybackController::onCellKey(int qtKey, bool autoRepeat) {
    if (window_.activeView() == ViewMode::Preview)
        return;
    const int key = TagKeyFromQt(qtKey);
    // A held key would tag a run of cells with nearly the same time.
    if (autoRepeat && (key == vk::Space || key == vk::Return))
        return;
    const int line = window_.document().state.CurrentLine;
    keys_->inputCorrection = window_.settings().InputCorrection;
    keys_->HandleTagKey(key);
    afterTagKey(line);
}

void PlaybackController::onWheelStep(bool towardUser) {
    const int line = window_.document().state.CurrentLine;
    keys_->inputCorrection = window_.settings().InputCorrection;
    keys_->HandleTagKey(towardUser ? vk::Down : vk::Up);
    afterTagKey(line);
}

void PlaybackController::afterTagKey(int lineBefore) {
    window_.SyncAdjustDialog();
    if (window_.document().state.CurrentLine != lineBefore)
        window_.viewport()->placeCanvas();
    window_.PlaceCursor();
}

void PlaybackController::openMedia() {
    const QString path =
        window_.prompts().openFileName(DialogFolder(window_.settings().MediaFolder, mediaPath_,
                                                    window_.document().state.LyricsPath),
                                       kMediaFilter);
    if (!path.isEmpty())
        openMediaFile(path);
}

bool PlaybackController::openMediaFile(const QString& path) {
    if (!player_)
        return false;
    // A file that cannot be opened changes nothing: what played goes on playing.
    if (!player_->OpenFile(path)) {
        window_.prompts().message(PromptIcon::Critical, kOpenFailedTitle, kOpenFailedText,
                                  PromptButtons::Ok);
        return false;
    }
    const double duration = player_->DurationTime();
    const LyricsDocument& doc = window_.document();
    const int c = doc.state.CursorIndex;
    const QString name = QFileInfo(path).fileName();
    panel().setMedia(name, DurationText(duration), int(std::lround(duration * 1000)));
    panel().currentTimeLabel()->setText(
        MsecToTimeText(c >= 1 && c <= doc.state.LastCell ? TagToMsec(doc.obj[c].ToolTipText) : 0));
    video_->setMediaName(name);
    panel().applyVolume();
    window_.document().state.MediaTitle = MediaTitle(path);
    mediaPath_ = path;
    return true;
}

void PlaybackController::resetForNewDocument() {
    if (!player_)
        return;
    player_->Stopped();
    makePlayer();
    mediaPath_.clear();
    panel().clearMedia();
    video_->hide();
    setVideoToggle(false, false);
}

void PlaybackController::shutdown() {
    // mpv lets go of the video window before that window closes. After this nothing plays.
    player_->Stopped();
    player_.reset();
    video_->close();
}

} // namespace utamark
