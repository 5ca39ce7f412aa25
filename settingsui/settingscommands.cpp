#include "settingsui/settingscommands.h"

#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/viewswitcher.h"
#include "lyrics/textcodec.h"
#include "lyrics/writer.h"
#include "settings/settingsfile.h"
#include "settings/timingstate.h"
#include "settingsui/settingsdialog.h"
#include "ui/prompts.h"

#include <QAction>
#include <QDir>

namespace utamark {

namespace {

// The cells read again from their own text with the reader's settings now in force (the symbols
// to widen), the current cell kept. When they come out otherwise than they were, the history's
// steps name cells that are no longer the same: it starts again, the document as modified as it was.
void ReadCellsAgain(EditorParts& parts, int current) {
    LyricsDocument& doc = parts.doc;
    std::vector<QString> captions;
    captions.reserve(std::size_t(doc.state.LastCell));
    for (int i = 1; i <= doc.state.LastCell; ++i)
        captions.push_back(doc.obj[std::size_t(i)].Caption);
    const bool modified = parts.edits.isModified();
    parts.edits.replaceText(ToLf(CellsToText(doc)) + u'\n', [&] { doc.GoToCell(current); });
    bool same = int(captions.size()) == doc.state.LastCell;
    for (int i = 1; same && i <= doc.state.LastCell; ++i)
        same = captions[std::size_t(i - 1)] == doc.obj[std::size_t(i)].Caption;
    if (same)
        return;
    parts.edits.documentLoaded();
    if (modified)
        parts.edits.markUnsaved();
}

} // namespace

bool ApplyNewSettings(EditorParts& parts, const Settings& settings) {
    MainWindow& window = parts.window;
    const bool reread = parts.settings.WideSymbols != settings.WideSymbols;
    parts.settings = settings;
    QString reason;
    const bool saved = SaveSettingsFile(parts.settingsPath, settings, &reason);
    if (!saved)
        parts.prompts.message(PromptIcon::Warning, QStringLiteral("設定"),
                                 QStringLiteral("設定ファイルを保存できませんでした。\n%1\n%2\n"
                                                "変更した設定は、今回の起動中だけ有効です。")
                                     .arg(QDir::toNativeSeparators(parts.settingsPath), reason),
                                 PromptButtons::Ok);
    const int current = parts.doc.state.CursorIndex;
    window.applySettings();
    // In the text view the cells are made again from the text when it is left; in the cell
    // views they take the new look now.
    if (parts.views.activeView() != ViewMode::Text) {
        if (reread)
            ReadCellsAgain(parts, current);
        window.canvas()->documentChanged();
        parts.views.goToCellAndPlace(current);
        window.viewport()->placeCanvas();
    }
    // The preview's look again on the cells laid out anew.
    if (parts.views.activeView() == ViewMode::Preview)
        parts.views.refresh();
    return saved;
}

bool OpenSettingsDialog(EditorParts& parts, const ShowHelpPage& showHelp,
                        PlaybackController& playback) {
    SettingsDialog dialog(parts.settings, parts.prompts, showHelp, &parts.window);
    dialog.setTagSkip(playback.tagSkip());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ApplyNewSettings(parts, dialog.result());
    if (dialog.tagSkip() != playback.tagSkip()) {
        playback.setTagSkip(dialog.tagSkip());
        SaveTagSkip(dialog.tagSkip());
    }
    return true;
}

void RegisterSettingsCommand(CommandTable& commands, EditorParts& parts, ShowHelpPage showHelp,
                             PlaybackController& playback) {
    commands.add(QStringLiteral("mnuSet"), [&parts, showHelp = std::move(showHelp), &playback] {
        OpenSettingsDialog(parts, showHelp, playback);
    });
}

} // namespace utamark
