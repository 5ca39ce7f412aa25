/*
 * Carries the main window's file commands: it registers them in the command table, takes over the
 * window's close check and shutdown hooks, and sends dropped files to media or lyrics opening.
 * Commands that would replace the document go through promptToSave first. Every write goes through
 * writeWith, which may switch to UTF-8 after asking and reports any failure in a prompt. A
 * successful open or save emits documentClean and lyricsFileUsed. Opening lyrics then runs
 * CheckFile, and its checkingCompanion_ guard keeps a companion opened there from being searched
 * for in turn.
 */
#include "files/filecommands.h"

#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "ui/prompts.h"
#include "editor/textview.h"
#include "editor/viewswitcher.h"
#include "files/companion.h"
#include "files/filedrops.h"
#include "lyrics/exportformat.h"
#include "lyrics/filenames.h"
#include "lyrics/formats/lrcreader.h"
#include "lyrics/karaokeframe.h"
#include "lyrics/reader.h"
#include "lyrics/rubylines.h"
#include "lyrics/writer.h"
#include "lyrics/writetarget.h"
#include "player/transportpanel.h"
#include "render/karaokepainter.h"
#include "settings/corevalues.h"
#include "settings/settingsfile.h"
#include "settings/settingsstore.h"

#include <QAction>
#include <QScopedValueRollback>

namespace utamark {

// The window's close check, its shutdown and the drop filter all call back into this object, which
// is parented to the window and so lives as long as it.
FileCommands::FileCommands(EditorParts& parts, PlaybackController& playback)
    : QObject(&parts.window), parts_(parts), window_(parts.window), playback_(playback) {
    window_.closeCheck = [this] { return closeCheck(); };
    window_.shutdown = [this] { shutdown(); };
    InstallFileDrops(window_, [this](const QString& path) { DragDoropOpenFile(path); });
}

void FileCommands::registerCommands(CommandTable& commands) {
    // Shorthand for a plain command whose last two fields stay empty, unlike mnuExportReading
    // below.
    const auto add = [&](const char* id, const QString& caption, QList<QKeySequence> keys,
                         CommandTable::Handler run) {
        commands.add({QLatin1String(id), caption, std::move(keys), std::move(run), {}, {}});
    };
    add("mnuNewFile", QStringLiteral("新規作成(&N)"), {}, [this] { newDocument(); });
    // The keys every desktop editor has, where none of the editor's own keys are.
    add("mnuTextOpen", QStringLiteral("歌詞ファイルを開く(&O)"), {QKeySequence(Qt::CTRL | Qt::Key_O)},
        [this] { openLyrics(); });
    add("mnuTextOpenAs", QStringLiteral("文字コードを指定して開く(&E)..."), {},
        [this] { openLyricsWithEncoding(); });
    add("mnuSaveAs", QStringLiteral("歌詞を上書き保存(&A)"), {QKeySequence(Qt::CTRL | Qt::Key_S)},
        [this] { saveOver(); });
    add("mnuSaveKra", QStringLiteral("カラオケタグ(*.kra)形式で保存"),
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { saveAsKra(); });
    add("mnuSaveSAMI", QStringLiteral("SAMI V.1.0(*.smi)形式で保存"), {}, [this] { exportSami(); });
    // The other formats of the registry, one command each (mnuExport<id>).
    for (const ExportFormat& format : ExportFormats())
        if (format.id != u"sami")
            commands.add({QStringLiteral("mnuExport") + format.id, format.caption, {},
                          [this, &format] { exportAs(format); }, {}, {}});
    // A toggle rather than an export: each run flips exportReadings_, which exportAs reads, and
    // the last field returns the current value so the checkable menu item can show it.
    commands.add({QStringLiteral("mnuExportReading"), QStringLiteral("LRCに読みで書き出す(&Y)"), {},
                  [this] { exportReadings_ = !exportReadings_; }, {},
                  [this] { return exportReadings_; }});
    // Quitting goes through the window's close, so closeCheck asks about unsaved changes just as
    // the close box does.
    add("mnuQuit", QStringLiteral("終了(&X)"), {}, [this] { quit(); });
}

// In the text view the typed text is saved, not the cells: its line ends go through ToCrLf and one
// CR LF is appended at the end.
QString FileCommands::documentText() const {
    if (parts_.views.activeView() == ViewMode::Text)
        return ToCrLf(window_.textBox()->text()) + QStringLiteral("\r\n");
    return CellsToFileText(parts_.doc);
}

// Binds the text and the read-back check into a writer that writeWith can call again in another
// encoding.
bool FileCommands::writeText(const QString& path, const QString& text, TextEncoding& encoding,
                             ReadBack readBack) {
    return writeWith(
        path, [&](TextEncoding e) { return WriteTextFile(path, text, e, readBack); }, encoding);
}

// Calls the writer in the asked encoding. When it reports characters that encoding cannot hold and
// the user accepts UTF-8, the writer runs a second time and only that result counts. On success
// `encoding` becomes the encoding the writer reports it used, so callers store that rather than
// the one they asked for.
bool FileCommands::writeWith(const QString& path,
                             const std::function<TextFileWrite(TextEncoding)>& write,
                             TextEncoding& encoding) {
    TextFileWrite w = write(encoding);
    if (!w.unencodable.isEmpty()) {
        const QString ask = QStringLiteral("「%1」はShift-JIS(コードページ932)で保存できない文字です。\n"
                                           "UTF-8で保存しますか？")
                                .arg(w.unencodable);
        // Any answer but Yes returns false with `encoding` unchanged, so the caller stores
        // nothing.
        if (parts_.prompts.message(PromptIcon::Question, QStringLiteral("文字コード"), ask,
                                      PromptButtons::YesNo) != PromptAnswer::Yes)
            return false;
        encoding = TextEncoding::Utf8;
        w = write(encoding);
    }
    // A failure on either try is shown with the path and the writer's own error text.
    if (!w.ok) {
        parts_.prompts.message(PromptIcon::Critical, QStringLiteral("保存できませんでした"),
                                  path + QStringLiteral("\n") + w.error, PromptButtons::Ok);
        return false;
    }
    // Written as UTF-8 with a mark when the asked encoding would not have read back the same.
    encoding = w.encoding;
    return true;
}

// Writes the document to `path` and marks the edits saved. It leaves LyricsPath alone: saveAsKra
// sets it only after this succeeds.
bool FileCommands::saveTo(const QString& path) {
    LyricsDocument& doc = parts_.doc;
    // The lyrics written over the song would take the song.
    if (const WriteTarget target = CheckWriteTarget(path, {playback_.mediaPath()}); !target.ok()) {
        parts_.prompts.message(PromptIcon::Critical, QStringLiteral("保存できませんでした"),
                               path + QStringLiteral("\n") + target.refusal, PromptButtons::Ok);
        return false;
    }
    // Works on a copy, so a declined or failed write leaves doc.encoding as it was; only success
    // stores it.
    TextEncoding encoding = doc.encoding;
    if (!writeText(path, documentText(), encoding))
        return false;
    doc.encoding = encoding;
    if (parts_.views.activeView() == ViewMode::Text) {
        // The text view's edits are what was written: later edits count from here.
        parts_.edits.markSaved(window_.textBox()->text() + u'\n');
        window_.textBox()->document()->setModified(false);
    } else {
        parts_.edits.markSaved();
    }
    // Both signals follow only a successful write. During saveAsKra they fire before LyricsPath is
    // set, so slots reading it then still see the old path.
    emit documentClean();
    emit lyricsFileUsed(path);
    return true;
}

// A proposal containing a slash is used as given. Otherwise it is prefixed with the folder
// DialogFolder picks from the open lyrics and media paths, with no settings folder passed.
QString FileCommands::inCurrentFolder(const QString& proposed) const {
    if (proposed.contains(u'/'))
        return proposed;
    return DialogFolder(QString(), parts_.doc.state.LyricsPath, playback_.mediaPath()) +
           proposed;
}

// Only the cell views move focus to the canvas; in the text view the edit box keeps it.
void FileCommands::focusCellsIfShown() {
    if (parts_.views.activeView() != ViewMode::Text)
        window_.canvas()->setFocus(Qt::OtherFocusReason);
}

// Shared by promptToSave, openCompanionLyrics and closeCheck, so every caller asks with the
// document's file name.
PromptAnswer FileCommands::askToSaveChanges() {
    return parts_.prompts.message(
        PromptIcon::Question, QStringLiteral("内容が変更されています"),
        RetFileName(parts_.doc.state.LyricsPath) + QStringLiteral("は変更されています。保存しますか？"),
        PromptButtons::YesNoCancel);
}

bool FileCommands::promptToSave() {
    const EditState& s = parts_.doc.state;
    // Nothing unsaved: the command goes on without a question.
    if (!s.Modified)
        return true;
    const PromptAnswer a = askToSaveChanges();
    if (a == PromptAnswer::Cancel)
        return false;
    // The document goes only when its changes are safe: a save that failed or whose name was
    // not given (the name dialog cancelled) keeps it, edits, history and recovery copy.
    return a == PromptAnswer::No || saveOver() == SaveResult::Saved;
}

// The state is reset to its defaults and then LineCount and CurrentLine are set to zero, and the
// encoding goes back to code page 932. Playback and views are reset, the title is cleared and the
// edit tracker is told of the new document, all before documentClean is emitted.
void FileCommands::newDocument() {
    if (!promptToSave())
        return;
    LyricsDocument& doc = parts_.doc;
    doc.ClearCells();
    doc.state = EditState{};
    doc.state.LineCount = 0;
    doc.state.CurrentLine = 0;
    doc.encoding = TextEncoding::Cp932;
    window_.textBox()->clear();
    playback_.resetForNewDocument();
    parts_.views.refresh();
    window_.showDocumentTitle(QString());
    parts_.edits.documentLoaded();
    emit documentClean();
}

void FileCommands::openLyrics() {
    if (!promptToSave())
        return;
    // The dialog opens in the folder DialogFolder picks from the settings' lyrics folder and the
    // open files. An empty path means the dialog was cancelled, and the document stays as it is.
    const QString folder = DialogFolder(parts_.settings.LyricsFolder,
                                        parts_.doc.state.LyricsPath, playback_.mediaPath());
    const QString path =
        parts_.prompts.openFileName(folder + kLyricsPattern, kFilterLyrics);
    if (path.isEmpty())
        return;
    openLyricsFile(path);
}

void FileCommands::openLyricsWithEncoding() {
    if (!promptToSave())
        return;
    // choose returns the index of the chosen entry, negative when cancelled; index 0 reads as code
    // page 932, 1 as UTF-8.
    const int chosen = parts_.prompts.choose(
        PromptIcon::Question, QStringLiteral("文字コードを指定して開く"),
        QStringLiteral("どの文字コードとして開きますか？"),
        {QStringLiteral("Shift-JIS(コードページ932)"), QStringLiteral("UTF-8")});
    if (chosen < 0)
        return;
    const QString& current = parts_.doc.state.LyricsPath;
    // Starts at the document's own file when it has one, so it can be reopened in the other
    // encoding; otherwise in the settings' lyrics folder.
    const QString path = parts_.prompts.openFileName(
        current.isEmpty() ? parts_.settings.LyricsFolder + kLyricsPattern
                          : current,
        kFilterLyrics);
    if (!path.isEmpty())
        openLyricsFile(path, chosen == 0 ? TextEncoding::Cp932 : TextEncoding::Utf8);
}

// Order of steps: read and decode, stop on a read error or an unwanted binary file, import
// (converting LRC), load the cells, rebuild the text box from the cells, refresh the views, and
// only then show notices and look for companion media.
bool FileCommands::openLyricsFile(const QString& path, std::optional<TextEncoding> as) {
    LyricsDocument& doc = parts_.doc;
    const TextFileRead file = ReadLyricsFile(path, as);
    if (file.status != FileStatus::Ok) {
        // A missing file gets the fixed message; any other failure gets the reader's own error.
        const QString text = OpenFailedMessage(
            path, file.status == FileStatus::NotFound ? kOpenFailedText : file.error);
        parts_.prompts.message(PromptIcon::Critical, kOpenFailedTitle, text, PromptButtons::Ok);
        return false;
    }
    // A program or an image renamed .kra would fill the view with garbage cells.
    if (file.decoded.looksBinary() &&
        parts_.prompts.message(
            PromptIcon::Warning, QStringLiteral("歌詞ファイルを開く"),
            QStringLiteral("テキストファイルではないようです（NUL文字 %1 個、読めない文字 %2 個）。\n"
                           "このまま開きますか？")
                .arg(file.decoded.nulBytes)
                .arg(file.decoded.invalidBytes),
            PromptButtons::YesNo) != PromptAnswer::Yes)
        return false;
    // LRC becomes a document of its own without a file: saving it over the .lrc would replace
    // the LRC with tagged text, so the first save asks for a .kra name.
    const LyricsImport imported = ImportLyrics(file.decoded.text);
    if (!imported.error.isEmpty()) {
        parts_.prompts.message(PromptIcon::Critical, kLrcImportTitle, imported.error,
                               PromptButtons::Ok);
        return false;
    }
    LoadLyricsText(doc, imported.text);
    doc.encoding = file.decoded.encoding;
    doc.state.LyricsPath = imported.fromLrc ? QString() : path;
    // The text view is filled from the loaded cells, with line feeds, rather than from the file's
    // text, so both views start from the same content.
    QString text = CellsToText(doc);
    text = ToLf(text);
    window_.textBox()->setPlainText(text);
    if (parts_.views.activeView() == ViewMode::Standard)
        parts_.views.enterStandardView();
    parts_.views.PlaceCursor();
    focusCellsIfShown();
    window_.showDocumentTitle(doc.state.LyricsPath);
    parts_.views.SyncAdjustDialog();
    parts_.edits.documentLoaded();
    // The import and ruby notices come after the document is on screen; neither stops the open.
    if (!imported.problems.isEmpty())
        parts_.prompts.message(PromptIcon::Information, kLrcImportTitle, imported.message(),
                               PromptButtons::Ok);
    if (!doc.rubyProblems.isEmpty())
        parts_.prompts.message(PromptIcon::Warning, kRubyProblemTitle,
                               RubyProblemText(doc.rubyProblems), PromptButtons::Ok);
    // CheckFile gets the opened path even after an LRC import, whose document has no path. When
    // CheckFile itself led here through openCompanionLyrics, its guard makes this call return at
    // once.
    CheckFile(path);
    emit documentClean();
    emit lyricsFileUsed(path);
    return true;
}

SaveResult FileCommands::saveOver() {
    const QString path = parts_.doc.state.LyricsPath;
    // No file yet (a new or LRC-imported document): this becomes saveAsKra, and its Cancelled
    // result is passed on unchanged.
    if (path.isEmpty())
        return saveAsKra();
    const bool saved = saveTo(path);
    focusCellsIfShown();
    return saved ? SaveResult::Saved : SaveResult::Failed;
}

// Proposes a .kra name from the state and the lyrics folder. LyricsPath and the title move to the
// new file only after saveTo succeeded, so a failed save-as keeps the old name.
SaveResult FileCommands::saveAsKra() {
    const LyricsDocument& doc = parts_.doc;
    const QString path = parts_.prompts.saveFileName(
        inCurrentFolder(ProposedKraName(doc.state, parts_.settings.LyricsFolder)), kFilterLyrics,
        true);
    if (path.isEmpty())
        return SaveResult::Cancelled;
    if (!saveTo(path))
        return SaveResult::Failed;
    parts_.doc.state.LyricsPath = path;
    window_.showDocumentTitle(path);
    focusCellsIfShown();
    return SaveResult::Saved;
}

bool FileCommands::exportSami() {
    // Requires the registry to hold a format whose id is "sami".
    return exportAs(*FindExportFormat(u"sami"));
}

// Unlike saveTo, this changes nothing in the document: no path, no encoding, no saved mark. The
// encoding starts from the format's own, and a switch to UTF-8 stays in the local copy.
bool FileCommands::exportAs(const ExportFormat& chosen) {
    // "読みで書き出す": LRC and enhanced LRC write the readings instead of their bases.
    const ExportFormat format = exportReadings_ ? WithReadings(chosen) : chosen;
    LyricsDocument& doc = parts_.doc;
    const QString path = parts_.prompts.saveFileName(
        inCurrentFolder(
            ProposedExportName(doc.state, parts_.settings.LyricsFolder, format.extension)),
        format.filter, true);
    if (path.isEmpty())
        return false;
    // An export is made from the lyrics and the song: written over either, it would take them.
    if (const WriteTarget target =
            CheckWriteTarget(path, {doc.state.LyricsPath, playback_.mediaPath()});
        !target.ok()) {
        parts_.prompts.message(PromptIcon::Critical, QStringLiteral("保存できませんでした"),
                               path + QStringLiteral("\n") + target.refusal, PromptButtons::Ok);
        return false;
    }
    if (parts_.views.activeView() == ViewMode::Text) {
        // The cells take in what was typed in the text view.
        parts_.views.enterStandardView();
        parts_.views.enterTextView();
    }
    TextEncoding encoding = format.encoding;
    const bool written = writeWith(
        path,
        [&](TextEncoding e) {
            // The style and its layouter are rebuilt on each try. The layouter lives on this
            // lambda's stack and the style only points to it, so WriteExport must finish before
            // the lambda returns.
            ExportStyle style = ExportStyleFrom(parts_.settings);
            const PainterLayouter layouter(style.TextFontName);
            style.layouter = &layouter;
            return WriteExport(path, format, doc, style, SongTitle(doc), e);
        },
        encoding);
    focusCellsIfShown();
    return written;
}

// Media ends are tried first, so a name that matches both lists opens as media. Media opens
// without the unsaved-changes question because the lyrics document stays; lyrics open only after
// promptToSave.
void FileCommands::DragDoropOpenFile(const QString& path) {
    if (!MatchingTail(path, kDropMediaTails).isEmpty()) {
        playback_.openMediaFile(path); // the lyrics beside it follow through mediaOpened
    } else if (!MatchingTail(path, kDropLyricsTails).isEmpty()) {
        if (promptToSave())
            openLyricsFile(path);
    }
}

bool FileCommands::openMediaAlone(const QString& path) {
    // While the flag is set, any CheckFile run during the media open returns at once, so no lyrics
    // beside the media replace the document. The rollback restores the old value on return.
    const QScopedValueRollback guard(checkingCompanion_, true);
    return playback_.openMediaFile(path);
}

void FileCommands::CheckFile(const QString& filePath) {
    if (checkingCompanion_)
        return;
    // Set before the search, so a companion opened below, whose own open runs CheckFile again, is
    // not searched for in turn. For example, opening song.kra may open song.mp3, and the check
    // that media open triggers returns at once.
    const QScopedValueRollback guard(checkingCompanion_, true);
    const Settings& settings = parts_.settings;
    const Companion found = FindCompanion(filePath, settings.MediaFolder, settings.LyricsFolder);
    if (found.kind == Companion::Kind::Media)
        openCompanionMedia(found);
    else if (found.kind == Companion::Kind::Lyrics)
        openCompanionLyrics(found);
}

bool FileCommands::companionWanted(const Companion& found) {
    switch (parts_.settings.AutoLoad) {
    case 0:
        return false;
    case 2:
        return parts_.prompts.message(PromptIcon::Question, CompanionQuestionTitle(found),
                                      CompanionQuestion(found),
                                      PromptButtons::YesNo) == PromptAnswer::Yes;
    // Any other value, negatives included, opens the companion without asking.
    default:
        return true;
    }
}

void FileCommands::openCompanionMedia(const Companion& found) {
    if (!companionWanted(found))
        return;
    // A file that does not play is not taken: the labels and the title stay with what played.
    if (!playback_.openMediaFile(found.path))
        return;
    // Reached only after the media really opened. The panel's position is reset and the media
    // title takes the opened lyrics file's stem.
    playback_.panel().resetPosition();
    parts_.doc.state.MediaTitle = found.stem;
}

void FileCommands::openCompanionLyrics(const Companion& found) {
    // Asked in every AutoLoad mode, before the mode is looked at.
    if (parts_.doc.state.Modified) {
        const PromptAnswer a = askToSaveChanges();
        if (a == PromptAnswer::Cancel)
            return;
        // Nobody asked for this document to go: unless the changes are safe, it stays.
        if (a == PromptAnswer::Yes && saveOver() != SaveResult::Saved)
            return;
    }
    // With AutoLoad 0 nothing opens, but the question above has still been asked and a Yes has
    // still saved.
    if (companionWanted(found))
        openLyricsFile(found.path);
}

void FileCommands::quit() { window_.close(); }

bool FileCommands::closeCheck() {
    // Playback is stopped, when there is a player, and the window shown before the question, so
    // the prompt appears over a visible window.
    if (MediaPlayer* player = playback_.player())
        player->Stopped();
    window_.show();
    if (!parts_.doc.state.Modified)
        return true;
    const PromptAnswer a = askToSaveChanges();
    // The user asked to quit: once the changes are saved the window closes; a save that failed
    // or was cancelled keeps it open with the work.
    if (a == PromptAnswer::Yes)
        return saveOver() == SaveResult::Saved;
    // Cancel, or any other answer, keeps the window open.
    return a == PromptAnswer::No;
}

// shuttingDown is emitted before playback shuts down. The settings are written with the window's
// outer size only when the startup size follows the size at exit; a failed write is only reported
// and does not stop the close. The window is hidden last.
void FileCommands::shutdown() {
    emit shuttingDown();
    playback_.shutdown();
    Settings& settings = parts_.settings;
    if (settings.StartupSize == kStartupSizeAtExit) {
        QString error;
        if (!parts_.store.saveWithWindowSize(window_.outerSize(), &error))
            parts_.prompts.message(PromptIcon::Warning, QStringLiteral("設定を保存できませんでした"),
                                   parts_.store.mainPath() + QStringLiteral("\n") + error,
                                   PromptButtons::Ok);
    }
    window_.hide();
}

} // namespace utamark
