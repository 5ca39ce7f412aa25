#pragma once
// The editor put together: the one place that creates the settings, the document and its editing
// path, the prompts, the window and the command units, and wires them. The program's main and the
// tests both build the editor through it, so the wiring exists once.
//
// Ownership: the context owns the settings, metrics, document, editing path, command table and
// the window; the window owns its widgets and the command units (view switcher, playback, file
// commands, recent files, recovery copies), which hold references into the context.

#include "editor/commandtable.h"
#include "editor/editorparts.h"
#include "helpabout/helpviewer.h"
#include "settings/programfolders.h"
#include "lyrics/document.h"
#include "lyrics/documenteditor.h"
#include "player/mediaplayer.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"
#include "ui/fonts.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <memory>

namespace utamark {

class Autosave;
class CellStatus;
class FileCommands;
class VideoExport;
class HelpCommands;
class KaraokePreview;
class NudgeCommands;
class MainWindow;
class PlaybackController;
class Prompts;
class QtPrompts;
class ReadingCommands;
class RecentFiles;
class RecentFilesMenu;
class TagTools;
class TimingCommands;
class RubyCommands;
class SyncCommand;
class ViewSwitcher;
class WaveformSetup;

class EditorContext {
public:
    struct Options {
        QString settingsPath;                                   // utamark.ini
        MediaPlayer::Output output = MediaPlayer::Output::Real; // Headless for tests
        Prompts* prompts = nullptr;                             // none: Qt's boxes and dialogs
        QString recoveryFolder;  // recovery copies (see startAutosave); none are kept when empty
        QString recentFilesPath; // the recent-files list; none is kept when empty
        bool waveform = false;   // the waveform lane above the cells
        // Help pages are shown through `helpOpener` (by default the desktop's browser) from
        // `helpFolder` (by default the program's own pages).
        HelpViewer::Opener helpOpener = HelpViewer::defaultOpener();
        QString helpFolder = HelpFolder();
        // timing.ini and waveform.ini; by default the user's config folder.
        QString stateFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    };

    explicit EditorContext(Options options);
    ~EditorContext();
    EditorContext(const EditorContext&) = delete;
    EditorContext& operator=(const EditorContext&) = delete;

    // The start-up steps: settings and window size, then the empty document in the standard
    // view.
    void startUp();
    // Starts the recovery copies in the options' folder, once: this editor's lock is taken and
    // the locks of editors that are gone are cleared. Each lock is synced to disk, which takes
    // long enough to be left until the window shows. Null without a folder.
    Autosave* startAutosave();
    // A file named on the command line: lyrics or media by its name.
    void openFile(const QString& path);
    // The files named on the command line (the program's name left out), in their order: each
    // made absolute and opened as openFile does, unless it is open already (named twice, or
    // opened as the companion of one before it). After work was restored from a recovery copy
    // (`afterRecovery`), lyrics are left unopened and media opens alone, without its companion
    // lyrics: either would replace the restored work.
    void openCommandLine(const QStringList& arguments, bool afterRecovery = false);

    // The user's settings files; `settings` are utamark.ini's values in force.
    SettingsStore store;
    Settings& settings = store.values();
    // In the default settings' cell font from the first, which startUp() applies again unless
    // the settings file names another: at start one cell font is loaded, not two.
    FontCellMetrics metrics{
        CellFont(DefaultSettings().EditFontName, DefaultSettings().EditFontSize)};
    LyricsDocument doc{metrics};
    DocumentEditor edits{doc};
    CommandTable commands;

    Prompts& prompts() { return *prompts_; }
    MainWindow& window() { return *window_; }
    ViewSwitcher& views() { return *views_; }
    PlaybackController& playback() { return *playback_; }
    FileCommands& files() { return *files_; }
    VideoExport& videoExport() { return *video_; }
    Autosave* autosave() { return autosave_; } // null until startAutosave()
    RecentFilesMenu* recentMenu() { return recentMenu_; }
    RecentFiles& recentFiles() { return *recent_; } // only with a recent-files list
    WaveformSetup* waveform() { return waveform_; }
    TagTools& tags() { return *tags_; }
    TimingCommands& timing() { return *timing_; }
    NudgeCommands& nudge() { return *nudge_; }
    CellStatus& cellStatus() { return *status_; }
    RubyCommands& rubies() { return *rubies_; }
    EditorParts& parts() { return *parts_; }
    KaraokePreview& preview() { return *preview_; }
    ReadingCommands& readings() { return *readings_; }
    HelpCommands& help() { return *help_; }
    SyncCommand& sync() { return *sync_; }

private:
    void buildWindow(const Options& options);
    void registerCommands();
    // What each command's rules read changes with these: the controls follow.
    void connectCommands();
    // The views follow the settings the store puts in force.
    void connectSettings();
    // Between the units: what the player, the document, the views and the file commands say,
    // and who follows it. Connected in the order the units are made, which is the order they
    // hear each signal in.
    void connectPlayer();
    void connectDocument();
    void connectViews();
    void connectFiles();

    std::unique_ptr<QtPrompts> ownPrompts_;
    Prompts* prompts_ = nullptr;
    QString recoveryFolder_;
    std::unique_ptr<RecentFiles> recent_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<EditorParts> parts_;
    // Owned by the window.
    ViewSwitcher* views_ = nullptr;
    PlaybackController* playback_ = nullptr;
    FileCommands* files_ = nullptr;
    VideoExport* video_ = nullptr;
    TagTools* tags_ = nullptr;
    TimingCommands* timing_ = nullptr;
    NudgeCommands* nudge_ = nullptr;
    CellStatus* status_ = nullptr;
    RubyCommands* rubies_ = nullptr;
    Autosave* autosave_ = nullptr;
    RecentFilesMenu* recentMenu_ = nullptr;
    WaveformSetup* waveform_ = nullptr;
    KaraokePreview* preview_ = nullptr;
    ReadingCommands* readings_ = nullptr;
    HelpCommands* help_ = nullptr;
    SyncCommand* sync_ = nullptr;
};

} // namespace utamark
