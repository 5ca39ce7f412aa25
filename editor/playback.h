#pragma once
// Playback in the editor: the one media player, the transport panel and the video window,
// the transport commands, the position display, and the tag keys and wheel of the cell view.

#include "editor/editorparts.h"
#include "lyrics/tagskip.h"
#include "player/mediaplayer.h"

#include <QObject>
#include <memory>

class QAction;

namespace utamark {

class CommandTable;
class MainWindow;
class TagKeys;
class TransportPanel;
class VideoWindow;

// The folder a file dialog starts in: the folder setting when there is one, else the folder of
// the first of the two files that is known, else "" (the working folder). Ends with "/".
QString DialogFolder(const QString& folderSetting, const QString& file, const QString& otherFile);

// The position reports' pace for the screen the editor shows on: at most one report every
// second refresh and never more than 25 a second (the tag keys read the position afresh anyway,
// so only the display's smoothness depends on it).
int ReportIntervalForScreen();

class PlaybackController final : public QObject {
    Q_OBJECT
public:
    // The player plays through the sound device and shows video in the video window, or
    // (for tests) without any output.
    PlaybackController(EditorParts& parts, MediaPlayer::Output output);
    ~PlaybackController() override;

    // The transport commands, opening media and the video window's toggle.
    void registerCommands(CommandTable& commands);

    // The player; none once the window has shut down.
    MediaPlayer* player() { return player_.get(); }
    MediaPlayer::Output output() const { return output_; }
    TransportPanel& panel();
    VideoWindow& videoWindow() { return *video_; }

    // The transport commands.
    void play();
    void pause();
    void stop();
    void rewind();
    void fastForward();

    // "Open media": asks for a file in the media folder and opens it.
    void openMedia();
    // Opens a media file and shows it in the panel; tells the user when it cannot be opened.
    bool openMediaFile(const QString& path);
    // The media file open now; "" for none.
    const QString& mediaPath() const { return mediaPath_; }

    // Moves the player to a tag's time; an empty tag moves nothing.
    void SeekToTag(const QString& tag);

    // The cells Space and Enter pass without a tag (the user's timing state at start).
    TagSkip tagSkip() const;
    // The focus goes where the keys of the active view are received.
    void returnFocusToView();

    // For a new document: the player is stopped and replaced by one without a file, the display
    // cleared, the video window hidden and its toggle released and disabled.
    void resetForNewDocument();
    // At shutdown: the player goes before the video window it draws into, and is not replaced.
    void shutdown();

signals:
    // Media was opened (the player knows its duration), or closed for a new document.
    void mediaOpened(const QString& path);
    void mediaClosed();
    // Every position the display shows, in seconds.
    void positionShown(double seconds);
    // The stop command has put the display and the current cell back to the start.
    void stopped();
    // The media's picture came or went, or its window was shown or hidden.
    void videoStateChanged();

private:
    void makePlayer();
    void showPosition(double seconds);
    void onCellKey(int key, bool autoRepeat);
    void onWheelStep(bool towardUser);
    void afterTagKey(int lineBefore);
    void setVideoState(bool hasVideo, bool shown);

    EditorParts& parts_;
    MainWindow& window_;
    MediaPlayer::Output output_;
    // The video window outlives the player that draws into it.
    std::unique_ptr<VideoWindow> video_;
    std::unique_ptr<MediaPlayer> player_;
    std::unique_ptr<TagKeys> keys_;
    bool hasVideo_ = false;   // the media open has a picture: "動画表示" can show it
    bool videoShown_ = false; // the video window is asked for
    QString mediaPath_;
};

} // namespace utamark
