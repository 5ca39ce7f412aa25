#include "files/filecommands.h"

#include "editor/cellcanvas.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "ui/prompts.h"
#include "editor/textview.h"
#include "files/filenames.h"
#include "files/sami.h"
#include "lyrics/reader.h"
#include "lyrics/writer.h"
#include "settings/settingsfile.h"

#include <QAction>

namespace utamark {

FileCommands::FileCommands(MainWindow& window, PlaybackController& playback)
    : QObject(&window), window_(window), playback_(playback) {
    const auto on = [this](const char* name, auto slot) {
        if (QAction* a = window_.action(name))
            connect(a, &QAction::triggered, this, slot);
    };
    on("mnuNewFile", [this] { newDocument(); });
    on("Toolbar1Button1", [this] { newDocument(); });
    on("mnuTextOpen", [this] { openLyrics(); });
    on("Toolbar1Button3", [this] { openLyrics(); });
    on("mnuTextOpenAs", [this] { openLyricsWithEncoding(); });
    on("mnuSaveAs", [this] { saveOver(); });
    on("mnuSaveKra", [this] { saveAsKra(); });
    on("Toolbar1Button4", [this] { saveAsKra(); });
    on("mnuSaveSAMI", [this] { exportSami(); });
    on("mnuQuit", [this] { quit(); });
    window_.openFile = [this](const QString& path) { DragDoropOpenFile(path); };
    window_.closeCheck = [this] { return closeCheck(); };
    window_.shutdown = [this] { shutdown(); };
}

QString FileCommands::documentText() const {
    if (window_.activeView() == ViewMode::Text)
        return ToCrLf(window_.textBox()->text()) + QStringLiteral("\r\n");
    return CellsToFileText(window_.document());
}

bool FileCommands::writeText(const QString& path, const QString& text, TextEncoding& encoding,
                             ReadBack readBack) {
    TextFileWrite w = WriteTextFile(path, text, encoding, readBack);
    if (!w.unencodable.isEmpty()) {
        const QString ask = QStringLiteral("「%1」はShift-JIS(コードページ932)で保存できない文字です。\n"
                                           "UTF-8で保存しますか？")
                                .arg(w.unencodable);
        if (window_.prompts().message(PromptIcon::Question, QStringLiteral("文字コード"), ask,
                                      PromptButtons::YesNo) != PromptAnswer::Yes)
            return false;
        encoding = TextEncoding::Utf8;
        w = WriteTextFile(path, text, encoding, readBack);
    }
    if (!w.ok) {
        window_.prompts().message(PromptIcon::Critical, QStringLiteral("保存できませんでした"),
                                  path + QStringLiteral("\n") + w.error, PromptButtons::Ok);
        return false;
    }
    // Written as UTF-8 with a mark when the asked encoding would not have read back the same.
    encoding = w.encoding;
    return true;
}

bool FileCommands::saveTo(const QString& path) {
    LyricsDocument& doc = window_.document();
    TextEncoding encoding = doc.encoding;
    if (!writeText(path, documentText(), encoding))
        return false;
    doc.encoding = encoding;
    if (window_.activeView() == ViewMode::Text) {
        // The text view's edits are what was written: later edits count from here.
        window_.edits().markSaved(window_.textBox()->text() + u'\n');
        window_.textBox()->document()->setModified(false);
    } else {
        window_.edits().markSaved();
    }
    emit documentClean();
    emit lyricsFileUsed(path);
    return true;
}

QString FileCommands::inCurrentFolder(const QString& proposed) const {
    if (proposed.contains(u'/'))
        return proposed;
    return DialogFolder(QString(), window_.document().state.LyricsPath, playback_.mediaPath()) +
           proposed;
}

void FileCommands::focusCellsIfShown() {
    if (window_.activeView() != ViewMode::Text)
        window_.canvas()->setFocus(Qt::OtherFocusReason);
}

bool FileCommands::promptToSave() {
    const EditState& s = window_.document().state;
    if (!s.Modified)
        return true;
    const PromptAnswer a = window_.prompts().message(
        PromptIcon::Question, QStringLiteral("内容が変更されています"),
        RetFileName(s.LyricsPath) + QStringLiteral("は変更されています。保存しますか？"),
        PromptButtons::YesNoCancel);
    if (a == PromptAnswer::Cancel)
        return false;
    // A save that failed must not be followed by dropping the document.
    return a == PromptAnswer::No || saveOver() != SaveResult::Failed;
}

void FileCommands::newDocument() {
    if (!promptToSave())
        return;
    LyricsDocument& doc = window_.document();
    doc.ClearCells();
    doc.state = EditState{};
    doc.state.LineCount = 0;
    doc.state.CurrentLine = 0;
    doc.encoding = TextEncoding::Cp932;
    window_.textBox()->clear();
    playback_.resetForNewDocument();
    if (window_.activeView() == ViewMode::Text)
        window_.enterTextView();
    if (window_.activeView() == ViewMode::Standard)
        window_.enterStandardView();
    window_.setWindowTitle(WindowTitle(QString()));
    window_.edits().documentLoaded();
    emit documentClean();
}

void FileCommands::openLyrics() {
    if (!promptToSave())
        return;
    const QString folder = DialogFolder(window_.settings().LyricsFolder,
                                        window_.document().state.LyricsPath, playback_.mediaPath());
    const QString path =
        window_.prompts().openFileName(folder + QStringLiteral("*.kra;*.lrc;*.txt"), kFilterLyrics);
    if (path.isEmpty())
        return;
    openLyricsFile(path);
}

void FileCommands::openLyricsWithEncoding() {
    if (!promptToSave())
        return;
    const PromptAnswer a = window_.prompts().message(
        PromptIcon::Question, QStringLiteral("文字コードを指定して開く"),
        QStringLiteral("Shift-JIS(コードページ932)として開きますか？\n"
                       "「いいえ」を選ぶとUTF-8として開きます。"),
        PromptButtons::YesNoCancel);
    if (a == PromptAnswer::Cancel)
        return;
    const QString& current = window_.document().state.LyricsPath;
    const QString path = window_.prompts().openFileName(
        current.isEmpty() ? window_.settings().LyricsFolder + QStringLiteral("*.kra;*.lrc;*.txt")
                          : current,
        kFilterLyrics);
    if (!path.isEmpty())
        openLyricsFile(path, a == PromptAnswer::Yes ? TextEncoding::Cp932 : TextEncoding::Utf8);
}

bool FileCommands::openLyricsFile(const QString& path, std::optional<TextEncoding> as) {
    LyricsDocument& doc = window_.document();
    const TextFileRead file = ReadLyricsFile(path, as);
    if (file.status != FileStatus::Ok) {
        const QString text = file.status == FileStatus::NotFound
                                 ? kOpenFailedText
                                 : path + QStringLiteral("\n") + file.error;
        window_.prompts().message(PromptIcon::Critical, kOpenFailedTitle, text, PromptButtons::Ok);
        return false;
    }
    // A program or an image renamed .kra would fill the view with garbage cells.
    if (file.decoded.looksBinary() &&
        window_.prompts().message(
            PromptIcon::Warning, QStringLiteral("歌詞ファイルを開く"),
            QStringLiteral("テキストファイルではないようです（NUL文字 %1 個、読めない文字 %2 個）。\n"
                           "このまま開きますか？")
                .arg(file.decoded.nulBytes)
                .arg(file.decoded.invalidBytes),
            PromptButtons::YesNo) != PromptAnswer::Yes)
        return false;
    LoadLyricsText(doc, file.decoded.text);
    doc.encoding = file.decoded.encoding;
    doc.state.LyricsPath = path;
    QString text = CellsToText(doc);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    window_.textBox()->setPlainText(text);
    if (window_.activeView() == ViewMode::Standard)
        window_.enterStandardView();
    window_.PlaceCursor();
    focusCellsIfShown();
    window_.setWindowTitle(WindowTitle(path));
    window_.SyncAdjustDialog();
    window_.edits().documentLoaded();
    CheckFile(path);
    emit documentClean();
    emit lyricsFileUsed(path);
    return true;
}

SaveResult FileCommands::saveOver() {
    const QString path = window_.document().state.LyricsPath;
    if (path.isEmpty())
        return saveAsKra();
    const bool saved = saveTo(path);
    focusCellsIfShown();
    return saved ? SaveResult::Saved : SaveResult::Failed;
}

SaveResult FileCommands::saveAsKra() {
    const LyricsDocument& doc = window_.document();
    const QString path = window_.prompts().saveFileName(
        inCurrentFolder(ProposedKraName(doc.state, window_.settings())), kFilterLyrics, true);
    if (path.isEmpty())
        return SaveResult::Cancelled;
    if (!saveTo(path))
        return SaveResult::Failed;
    window_.document().state.LyricsPath = path;
    window_.setWindowTitle(WindowTitle(path));
    focusCellsIfShown();
    return SaveResult::Saved;
}

bool FileCommands::exportSami() {
    LyricsDocument& doc = window_.document();
    const QString path = window_.prompts().saveFileName(
        inCurrentFolder(ProposedSamiName(doc.state, window_.settings())), kFilterSami, true);
    if (path.isEmpty())
        return false;
    if (window_.activeView() == ViewMode::Text) {
        // The cells take in what was typed in the text view.
        window_.enterStandardView();
        window_.enterTextView();
    }
    const QString text = SamiText(doc, window_.settings(), doc.state.MediaTitle);
    TextEncoding encoding = TextEncoding::Cp932;
    const bool written = writeText(path, text, encoding, ReadBack::AsAsked);
    focusCellsIfShown();
    return written;
}

void FileCommands::DragDoropOpenFile(const QString& path) {
    static const QStringList media = {".mp3", ".wav", ".wma", ".mpg", ".wmv",
                                      ".MP3", ".WAV", ".WMA", ".MPG", ".WMV"};
    static const QStringList lyrics = {".txt", ".lrc", ".kra"};
    const QString tail = path.right(4);
    if (media.contains(tail)) {
        if (playback_.openMediaFile(path))
            CheckFile(path);
    } else if (lyrics.contains(tail)) {
        if (promptToSave())
            openLyricsFile(path);
    }
}

void FileCommands::quit() { window_.close(); }

bool FileCommands::closeCheck() {
    if (MediaPlayer* player = playback_.player())
        player->Stopped();
    window_.show();
    if (!window_.document().state.Modified)
        return true;
    const PromptAnswer a = window_.prompts().message(
        PromptIcon::Question, QStringLiteral("内容が変更されています"),
        RetFileName(window_.document().state.LyricsPath) +
            QStringLiteral("は変更されています。保存しますか？"),
        PromptButtons::YesNoCancel);
    if (a == PromptAnswer::Yes) {
        // Saved, the window stays open; the next close goes ahead without asking.
        saveOver();
        return false;
    }
    return a == PromptAnswer::No;
}

void FileCommands::shutdown() {
    emit shuttingDown();
    playback_.shutdown();
    Settings& settings = window_.settings();
    if (settings.StartupSize == kStartupSizeAtExit) {
        QString error;
        if (!SaveInitFile_Quit(window_.settingsPath(), settings, window_.outerSize(), &error))
            window_.prompts().message(PromptIcon::Warning, QStringLiteral("設定を保存できませんでした"),
                                      window_.settingsPath() + QStringLiteral("\n") + error,
                                      PromptButtons::Ok);
    }
    window_.hide();
}

} // namespace utamark
