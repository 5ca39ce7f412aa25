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
#include "files/autosave.h"
#include "files/filecommands.h"
#include "files/videoexport.h"
#include "files/recentfiles.h"
#include "files/recentmenu.h"
#include "lyrics/exportformat.h"
#include "lyrics/filenames.h"
#include "lyrics/mediatypes.h"
#include "ui/qtprompts.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace utamark {

EditorContext::EditorContext(Options options) {
    buildWindow(options);
    registerCommands();
    bindCommands();
    wireExtras(options);
}

EditorContext::~EditorContext() = default;

void EditorContext::buildWindow(const Options& options) {
    if (options.prompts) {
        prompts_ = options.prompts;
    } else {
        ownPrompts_ = std::make_unique<QtPrompts>(nullptr);
        prompts_ = ownPrompts_.get();
    }
    window_ = std::make_unique<MainWindow>(settings, doc, edits, metrics, *prompts_,
                                           options.settingsPath);
    if (ownPrompts_)
        ownPrompts_->setParentWidget(window_.get());
    views_ = new ViewSwitcher(*window_, doc, edits, settings);
    parts_ = std::make_unique<EditorParts>(EditorParts{settings, doc, edits, *prompts_, *window_,
                                                       *views_, commands, options.settingsPath});
    playback_ = new PlaybackController(*parts_, options.output);
    // After playback: the preview restarts after the wheel's line step and the click's seek.
    preview_ = new KaraokePreview(*parts_, *playback_);
    views_->setPreview(preview_);
    files_ = new FileCommands(*parts_, *playback_);
    video_ = new VideoExport(*parts_, *playback_);
    tags_ = &installTagTools(*parts_);
    timing_ = new TimingCommands(*parts_, *playback_);
    nudge_ = new NudgeCommands(*parts_, *playback_);
    status_ = new CellStatus(*window_, *views_, edits);
    readings_ = installReadingCommands(*parts_);
    rubies_ = new RubyCommands(*parts_);
}

void EditorContext::registerCommands() {
    views_->registerCommands(commands);
    playback_->registerCommands(commands);
    files_->registerCommands(commands);
    video_->registerCommands(commands);
    tags_->registerCommands(commands);
    timing_->registerCommands(commands);
    nudge_->registerCommands(commands);
    readings_->registerCommands(commands);
    rubies_->registerCommands(commands);
}

// Every menu item, toolbar button and shortcut that does something, by command id. A name that
// is not a control, or an id that is not a command, throws: the editor does not start with a
// dead control.
void EditorContext::bindCommands() {
    static const std::pair<const char*, const char*> bindings[] = {
        {"mnuNewFile", "mnuNewFile"},         {"Toolbar1Button1", "mnuNewFile"},
        {"mnuMP3Open", "mnuMP3Open"},         {"Toolbar1Button2", "mnuMP3Open"},
        {"mnuTextOpen", "mnuTextOpen"},       {"Toolbar1Button3", "mnuTextOpen"},
        {"mnuTextOpenAs", "mnuTextOpenAs"},   {"mnuSaveAs", "mnuSaveAs"},
        {"mnuSaveKra", "mnuSaveKra"},         {"Toolbar1Button4", "mnuSaveKra"},
        {"mnuSaveSAMI", "mnuSaveSAMI"},       {"mnuQuit", "mnuQuit"},
        {"mnuEditUndo", "mnuEditUndo"},       {"mnuEditRedo", "mnuEditRedo"},
        {"mnuEditView", "mnuEditView"},       {"mnuTextView", "mnuTextView"},
        {"mnuPreView", "mnuPreView"},         {"mnuPlayBack", "mnuPlayBack"},
        {"mnuPause", "mnuPause"},             {"mnuStop", "mnuStop"},
        {"mnuRewind", "mnuRewind"},           {"mnuFwind", "mnuFwind"},
        {"mnuTagChk", "mnuTagChk"},           {"Toolbar1Button7", "mnuTagChk"},
        {"AllDelTag", "AllDelTag"},           {"Toolbar1Button6", "AllDelTag"},
        {"Toolbar1Button6Item1", "AllDelTag"}, {"DelNotHeadTag", "DelNotHeadTag"},
        {"Toolbar1Button6Item2", "DelNotHeadTag"}, {"mnuTagAdj", "mnuTagAdj"},
        {"Toolbar1Button8", "mnuTagAdj"},     {"mnuRenderVideo", "mnuRenderVideo"},
        {"mnuProposeReadings", "mnuProposeReadings"},
    };
    for (const auto& [control, command] : bindings)
        commands.bind(window_->action(control), QString::fromLatin1(command));
    for (const ExportFormat& format : ExportFormats()) {
        if (format.id == u"sami")
            continue;
        const QString id = QStringLiteral("mnuExport") + format.id;
        commands.bind(window_->action(id.toLatin1().constData()), id);
    }
    // The keys every desktop editor has, where none of the editor's own keys are.
    commands.setKey(QStringLiteral("mnuTextOpen"), QKeySequence(Qt::CTRL | Qt::Key_O));
    commands.setKey(QStringLiteral("mnuSaveAs"), QKeySequence(Qt::CTRL | Qt::Key_S));
    commands.setKey(QStringLiteral("mnuSaveKra"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    commands.refreshEnabled();
}

void EditorContext::wireExtras(const Options& options) {
    if (!options.recentFilesPath.isEmpty()) {
        recent_ = std::make_unique<RecentFiles>(options.recentFilesPath);
        recentMenu_ = new RecentFilesMenu(*parts_, *files_, *recent_);
    }
    recoveryFolder_ = options.recoveryFolder;
    if (options.waveform) {
        waveform_ = installWaveformLane(*window_, *playback_);
        waveform_->registerCommands(commands);
        commands.bind(window_->action("mnuSnapOnset"), QStringLiteral("mnuSnapOnset"));
    }
}

HelpCommands& EditorContext::installHelpAndSettings(HelpViewer::Opener opener,
                                                   const QString& helpFolder) {
    HelpCommands* help = installHelp(*parts_, std::move(opener), helpFolder);
    help->registerCommands(commands);
    RegisterSettingsCommand(
        commands, *parts_,
        [&viewer = help->viewer()](const QString& page) { viewer.ShowHelp(page, true); },
        *playback_);
    RegisterLatencyCommand(commands, *parts_, *playback_);
    static const std::pair<const char*, const char*> bindings[] = {
        {"mnuCateg", "mnuCateg"}, {"Toolbar1Button13", "helpForView"},
        {"mnuVersion", "mnuVersion"}, {"mnuSet", "mnuSet"}, {"Toolbar1Button12", "mnuSet"}};
    for (const auto& [control, command] : bindings)
        commands.bind(window_->action(control), QString::fromLatin1(command));
    commands.setKey(QStringLiteral("mnuCateg"), QKeySequence(Qt::Key_F1));
    return *help;
}

void EditorContext::startUp() {
    window_->InitMP3Data();
    views_->enterStandardView();
    edits.documentLoaded();
    // The video button starts disabled; opening a video enables it.
    window_->action("Toolbar1Button10")->setEnabled(false);
}

Autosave* EditorContext::startAutosave() {
    if (!autosave_ && !recoveryFolder_.isEmpty())
        autosave_ = new Autosave(*parts_, *files_, recoveryFolder_);
    return autosave_;
}

void EditorContext::openFile(const QString& path) { files_->DragDoropOpenFile(path); }

void EditorContext::openCommandLine(const QStringList& arguments, bool afterRecovery) {
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        // Relative to the folder the program was started in, which neither the file dialogs
        // nor the same-name search would know later.
        const QString path = QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
        if (path == doc.state.LyricsPath || path == playback_->mediaPath())
            continue;
        if (!afterRecovery)
            openFile(path);
        else if (!MatchingTail(path, kDropMediaTails).isEmpty())
            files_->openMediaAlone(path);
    }
}

} // namespace utamark
