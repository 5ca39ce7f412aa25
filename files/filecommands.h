#pragma once
// The file commands of the main window: new, open and save lyrics, SAMI export, quit, and what
// happens when the window closes. Every command that would replace or drop the document asks
// about unsaved changes first; a save that fails says why and keeps the document marked as
// changed.

#include "editor/editorparts.h"
#include "lyrics/mediatypes.h"
#include "lyrics/textcodec.h"

#include <QObject>
#include <functional>
#include <optional>

namespace utamark {

class CommandTable;
struct Companion;
struct ExportFormat;
class MainWindow;
class PlaybackController;
enum class PromptAnswer;

// How a save ended. A cancelled file dialog is not a failure: the command that asked for the
// save may go on.
enum class SaveResult { Saved, Cancelled, Failed };

class FileCommands final : public QObject {
    Q_OBJECT
public:
    // Takes over the window's close.
    FileCommands(EditorParts& parts, PlaybackController& playback);

    // New, open, save, export (and "LRCに読みで書き出す", a toggle) and quit.
    void registerCommands(CommandTable& commands);

    void newDocument();
    void openLyrics();
    // Opens a lyrics file as the document; false (after telling the user) when it cannot, or
    // when it does not look like text and the user would rather not see it. `as` reads it in the
    // given encoding instead of the detected one.
    bool openLyricsFile(const QString& path, std::optional<TextEncoding> as = std::nullopt);
    // "文字コードを指定して開く": asks for the encoding (code page 932 or UTF-8) and a file, by
    // default the document's own, and opens it so.
    void openLyricsWithEncoding();
    // "歌詞を上書き保存": saves over the document's file, or asks for a name when it has none.
    SaveResult saveOver();
    // "カラオケタグ(*.kra)形式で保存".
    SaveResult saveAsKra();
    // "SAMI V.1.0(*.smi)形式で保存". The document keeps its own file, name and changed state.
    bool exportSami();
    // Asks for a file name and writes the document in the format; as exportSami.
    bool exportAs(const ExportFormat& format);
    // Opens a file as media or as lyrics by the end of its name (compared as written); other
    // files are left alone. Dropped files and files named on the command line come here.
    void DragDoropOpenFile(const QString& path);
    // After a lyrics or media file was opened: offers, opens or leaves the media or lyrics file
    // of the same name as the AutoLoad setting says. Runs by itself after every media open;
    // what it opens itself is not looked further for.
    void CheckFile(const QString& filePath);
    // "終了": closes the window the way its close box does.
    void quit();

    // The unsaved-changes prompt. False when the command must not go on: the user cancelled, or
    // asked to save and the save failed.
    bool promptToSave();
    // Opens media without looking for lyrics beside it (the document must stay as it is).
    bool openMediaAlone(const QString& path);
    // The window's close request: false keeps the window open.
    bool closeCheck();
    void shutdown();

    // The text a save writes: the cells, or the text view's text and one line break.
    QString documentText() const;

signals:
    // The document now has no unsaved changes: it was saved, opened or started anew.
    void documentClean();
    // The window is closing for good.
    void shuttingDown();
    // A lyrics file was opened or saved as the document's file.
    void lyricsFileUsed(const QString& path);

private:
    // Writes text in the document's encoding, offering UTF-8 when the encoding cannot hold it.
    // Tells the user and returns false when the file could not be written.
    bool writeText(const QString& path, const QString& text, TextEncoding& encoding,
                   ReadBack readBack = ReadBack::Same);
    // The same over any writer that takes the encoding to write in.
    bool writeWith(const QString& path, const std::function<TextFileWrite(TextEncoding)>& write,
                   TextEncoding& encoding);
    bool saveTo(const QString& path);
    // The unsaved-changes question, the same wherever it is asked.
    PromptAnswer askToSaveChanges();
    void focusCellsIfShown();
    // A proposed name without a folder goes in the folder of the lyrics or media file open now.
    QString inCurrentFolder(const QString& proposed) const;
    // AutoLoad: 0 never, 2 after a yes to the question, else without asking.
    bool companionWanted(const Companion& found);
    void openCompanionMedia(const Companion& found);
    void openCompanionLyrics(const Companion& found);

    EditorParts& parts_;
    MainWindow& window_;
    PlaybackController& playback_;
    bool checkingCompanion_ = false;
    // LRC and enhanced LRC write the readings instead of their bases.
    bool exportReadings_ = false;
};

} // namespace utamark
