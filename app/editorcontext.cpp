/*
 * Builds the editor in a fixed order: buildWindow makes the window and every command unit over the
 * shared parts, registerCommands fills the one command table, the window builds its menus and
 * toolbar from that table, and the connect steps then wire the units' signals to each other.
 * Registration runs through the unit pointers that buildWindow fills, and the menus need a full
 * table, so these steps cannot be reordered. After construction, startUp loads the settings and
 * shows the empty document; startAutosave and openCommandLine follow once the window has painted.
 */
#include "app/editorcontext.h"

#include "editor/cellstatus.h"
#include "editor/karaokepreview.h"
#include "editor/mainwindow.h"
#include "editor/nudgecommands.h"
#include "helpabout/helpcommands.h"
#include "settingsui/latencydialog.h"
#include "settingsui/settingscommands.h"
#include "editor/playback.h"
#include "editor/readingcommands.h"
#include "editor/tagtools.h"
#include "editor/rubycommands.h"
#include "editor/timingcommands.h"
#include "editor/viewswitcher.h"
#include "editor/waveformsetup.h"
#include "editor/waveformlane.h"
#include "files/autosave.h"
#include "files/filecommands.h"
#include "files/videoexport.h"
#include "files/synccommand.h"
#include "files/recentfiles.h"
#include "files/recentmenu.h"
#include "lyrics/exportformat.h"
#include "lyrics/filenames.h"
#include "lyrics/mediatypes.h"
#include "ui/qtprompts.h"

#include <QAction>
#include <QMenu>
#include <map>
#include <QDir>
#include <QFileInfo>

namespace utamark {

EditorContext::EditorContext(Options options)
    : store(options.settingsPath, options.stateFolder) {
    buildWindow(options);
    registerCommands();
    // The recent-files submenu is handed to the window under the name "mnuRecent", and only when a
    // recent-files list was asked for; otherwise the map stays empty.
    std::map<QString, QMenu*> ownMenus;
    if (recentMenu_)
        ownMenus.emplace(QStringLiteral("mnuRecent"), recentMenu_->menu());
    window_->buildMenusAndToolBar(commands, ownMenus);
    connectPlayer();
    connectDocument();
    connectViews();
    connectFiles();
    connectCommands();
    connectSettings();
}

EditorContext::~EditorContext() = default;

void EditorContext::buildWindow(const Options& options) {
    // Prompts passed in the options are used as they are and are not owned here. Otherwise Qt
    // prompts are made and owned by ownPrompts_, and they can only be given the window as their
    // parent once the window exists.
    if (options.prompts) {
        prompts_ = options.prompts;
    } else {
        ownPrompts_ = std::make_unique<QtPrompts>(nullptr);
        prompts_ = ownPrompts_.get();
    }
    window_ = std::make_unique<MainWindow>(settings, doc, edits, metrics, *prompts_,
                                           store.mainPath());
    if (ownPrompts_)
        ownPrompts_->setParentWidget(window_.get());
    // parts_ holds references to the store, the document, the window, the views and the table, so
    // it must be made after views_ and before any unit that takes *parts_.
    views_ = new ViewSwitcher(*window_, doc, edits, settings);
    parts_ = std::make_unique<EditorParts>(
        EditorParts{store, settings, doc, edits, *prompts_, *window_, *views_, commands});
    playback_ = new PlaybackController(*parts_, options.output);
    // After playback: the preview restarts after the wheel's line step and the click's seek.
    preview_ = new KaraokePreview(*parts_, *playback_);
    views_->setPreview(preview_);
    files_ = new FileCommands(*parts_, *playback_);
    video_ = new VideoExport(*parts_, *playback_);
    sync_ = new SyncCommand(*parts_, *playback_, *files_);
    tags_ = &installTagTools(*parts_);
    timing_ = new TimingCommands(*parts_, *playback_);
    nudge_ = new NudgeCommands(*parts_, *playback_);
    status_ = new CellStatus(*window_, *views_, edits);
    readings_ = installReadingCommands(*parts_);
    rubies_ = new RubyCommands(*parts_);
    help_ = installHelp(*parts_, options.helpOpener, options.helpFolder);
    // Without a recent-files path, recent_ and recentMenu_ stay null, so recentFiles() may then
    // not be called.
    if (!options.recentFilesPath.isEmpty()) {
        recent_ = std::make_unique<RecentFiles>(options.recentFilesPath);
        recentMenu_ = new RecentFilesMenu(*parts_, *files_, *recent_);
    }
    recoveryFolder_ = options.recoveryFolder;
    // waveform_ stays null without the option, and every later use checks it first.
    if (options.waveform)
        waveform_ = installWaveformLane(*window_, *playback_, store);
}

void EditorContext::registerCommands() {
    views_->registerCommands(commands);
    playback_->registerCommands(commands);
    files_->registerCommands(commands);
    video_->registerCommands(commands);
    sync_->registerCommands(commands);
    tags_->registerCommands(commands);
    timing_->registerCommands(commands);
    nudge_->registerCommands(commands);
    readings_->registerCommands(commands);
    rubies_->registerCommands(commands);
    help_->registerCommands(commands);
    // The settings command opens help pages through the help viewer, taken by reference here, so
    // help_ must already be installed.
    RegisterSettingsCommand(
        commands, *parts_,
        [&viewer = help_->viewer()](const QString& page) { viewer.ShowHelp(page, true); });
    RegisterLatencyCommand(commands, *parts_, *playback_);
    if (waveform_)
        waveform_->registerCommands(commands);
}

void EditorContext::connectCommands() {
    CommandTable* table = &commands;
    // The table is the context object of each connection, so the refreshes end with the table. The
    // last call sets every control once at start, before any of these signals has fired.
    const auto refresh = [table] { table->refresh(); };
    QObject::connect(views_, &ViewSwitcher::viewChanged, table, refresh);
    QObject::connect(views_, &ViewSwitcher::undoStateChanged, table, refresh);
    QObject::connect(&edits, &DocumentEditor::documentReset, table, refresh);
    QObject::connect(playback_, &PlaybackController::mediaOpened, table, refresh);
    QObject::connect(playback_, &PlaybackController::mediaClosed, table, refresh);
    QObject::connect(playback_, &PlaybackController::videoStateChanged, table, refresh);
    QObject::connect(tags_, &TagTools::adjustDialogShownChanged, table, refresh);
    QObject::connect(timing_, &TimingCommands::loopChanged, table, refresh);
    QObject::connect(readings_, &ReadingCommands::finished, table, refresh);
    QObject::connect(&store, &SettingsStore::timingChanged, table, refresh);
    commands.refresh();
}

void EditorContext::connectPlayer() {
    PlaybackController* p = playback_;
    QObject::connect(p, &PlaybackController::positionShown, preview_, &KaraokePreview::onPosition);
    QObject::connect(p, &PlaybackController::stopped, preview_, &KaraokePreview::showStopped);
    // This is connected before CheckFile, so the preview has already taken the new media when
    // lyrics beside it are looked for.
    QObject::connect(p, &PlaybackController::mediaOpened, preview_, &KaraokePreview::mediaOpened);
    // However media was opened (menu, drop, command line), its lyrics may lie beside it.
    QObject::connect(p, &PlaybackController::mediaOpened, files_, &FileCommands::CheckFile);
    QObject::connect(p, &PlaybackController::positionShown, timing_, &TimingCommands::onPosition);
    QObject::connect(p, &PlaybackController::mediaOpened, timing_,
                     &TimingCommands::applyPanelRate);
    QObject::connect(p, &PlaybackController::mediaClosed, timing_, &TimingCommands::stopLoop);
    if (WaveformSetup* w = waveform_) {
        QObject::connect(p, &PlaybackController::mediaOpened, w, &WaveformSetup::mediaOpened);
        QObject::connect(p, &PlaybackController::mediaClosed, w, &WaveformSetup::mediaClosed);
        QObject::connect(p, &PlaybackController::positionShown, w, &WaveformSetup::showPosition);
        QObject::connect(p, &PlaybackController::stopped, &w->lane(), &WaveformLane::showStopped);
        // A click in the lane seeks only while there is a player, which may be null, and either
        // way the keyboard focus goes back to the view.
        QObject::connect(&w->lane(), &WaveformLane::seekRequested, p, [p](double seconds) {
            if (MediaPlayer* player = p->player())
                player->setCurrentPosition(seconds);
            p->returnFocusToView();
        });
    }
}

void EditorContext::connectDocument() {
    // After a reset, the preview starts over and the tag tools forget the mark. Both cell and ruby
    // changes make the tag tools check the mark again.
    QObject::connect(&edits, &DocumentEditor::documentReset, preview_,
                     &KaraokePreview::documentReset);
    QObject::connect(&edits, &DocumentEditor::cursorMoved, tags_, &TagTools::cursorMoved);
    QObject::connect(&edits, &DocumentEditor::cellsChanged, tags_, &TagTools::recheckMark);
    QObject::connect(&edits, &DocumentEditor::rubyChanged, tags_, &TagTools::recheckMark);
    QObject::connect(&edits, &DocumentEditor::documentReset, tags_, &TagTools::forgetMark);
}

void EditorContext::connectViews() {
    QObject::connect(views_, &ViewSwitcher::seekToTagRequested, playback_,
                     &PlaybackController::SeekToTag);
    // The adjust dialog follows both an explicit request and each change of the current tag.
    QObject::connect(views_, &ViewSwitcher::adjustDialogSyncRequested, tags_,
                     &TagTools::syncAdjustDialog);
    QObject::connect(views_, &ViewSwitcher::currentTagChanged, tags_,
                     &TagTools::syncAdjustDialog);
    QObject::connect(views_, &ViewSwitcher::rubyLinesUnread, rubies_,
                     &RubyCommands::reportUnreadLines);
}

void EditorContext::connectFiles() {
    // There is nothing to follow when there is no recent-files list.
    if (recentMenu_)
        QObject::connect(files_, &FileCommands::lyricsFileUsed, recentMenu_,
                         &RecentFilesMenu::fileUsed);
}

void EditorContext::connectSettings() {
    // The window is the context object, so this ends with the window. The previous settings are
    // passed on so that ShowNewSettings can compare them with the ones now in force.
    QObject::connect(&store, &SettingsStore::settingsApplied, window_.get(),
                     [this](const Settings& previous) { ShowNewSettings(*parts_, previous); });
}

void EditorContext::startUp() {
    // The problems found while loading the settings are handed to the window. The settings must be
    // in force before the standard view is entered and the document counts as loaded.
    QStringList problems;
    store.load(&problems);
    window_->InitMP3Data(problems);
    views_->enterStandardView();
    edits.documentLoaded();
}

Autosave* EditorContext::startAutosave() {
    // The object is made once, so later calls return the same one. Without a recovery folder,
    // nothing is made and null is returned.
    if (!autosave_ && !recoveryFolder_.isEmpty())
        autosave_ = new Autosave(*parts_, *files_, recoveryFolder_);
    return autosave_;
}

void EditorContext::openFile(const QString& path) { files_->DragDoropOpenFile(path); }

void EditorContext::openCommandLine(const QStringList& arguments, bool afterRecovery) {
    for (const QString& argument : arguments) {
        // Empty arguments name no file and are skipped.
        if (argument.isEmpty())
            continue;
        // Relative to the folder the program was started in, which neither the file dialogs
        // nor the same-name search would know later.
        const QString path = QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
        // Paths are compared in their cleaned absolute form, so for example "a/../song.mp3"
        // started in /w becomes /w/song.mp3 and matches media already open under that path.
        if (path == doc.state.LyricsPath || path == playback_->mediaPath())
            continue;
        // After a recovery, only names that end in one of kDropMediaTails are opened, as media
        // alone; every other name is ignored.
        if (!afterRecovery)
            openFile(path);
        else if (!MatchingTail(path, kDropMediaTails).isEmpty())
            files_->openMediaAlone(path);
    }
}

} // namespace utamark
