#include "settingsui/settingscommands.h"

#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/viewswitcher.h"
#include "lyrics/documentcontent.h"
#include "settings/settingsstore.h"
#include "settingsui/settingsdialog.h"
#include "ui/prompts.h"

#include <QAction>
#include <QDir>

namespace utamark {

namespace {

// The cells cut again with the reader's settings now in force (the symbols to widen), as one
// step that undo takes back; the current cell kept where it was. The file reads as the new cells
// now, so a saved document stays saved.
void ReadCellsAgain(EditorParts& parts, int current) {
    LyricsDocument& doc = parts.doc;
    parts.edits.replaceContent(
        RecutContent(doc), [&doc, current] { doc.GoToCell(current); }, true);
}

} // namespace

bool ApplyNewSettings(EditorParts& parts, const Settings& settings) {
    QString reason;
    const bool saved = parts.store.apply(settings, &reason);
    if (!saved)
        parts.prompts.message(PromptIcon::Warning, QStringLiteral("設定"),
                              QStringLiteral("設定ファイルを保存できませんでした。\n%1\n%2\n"
                                             "変更した設定は、今回の起動中だけ有効です。")
                                  .arg(QDir::toNativeSeparators(parts.store.mainPath()), reason),
                              PromptButtons::Ok);
    return saved;
}

void ShowNewSettings(EditorParts& parts, const Settings& previous) {
    MainWindow& window = parts.window;
    const bool reread = previous.WideSymbols != parts.settings.WideSymbols;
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
}

bool OpenSettingsDialog(EditorParts& parts, const ShowHelpPage& showHelp) {
    SettingsDialog dialog(parts.settings, parts.prompts, showHelp, &parts.window);
    dialog.setTagSkip(parts.store.tagSkip());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ApplyNewSettings(parts, dialog.result());
    parts.store.setTagSkip(dialog.tagSkip());
    return true;
}

void RegisterSettingsCommand(CommandTable& commands, EditorParts& parts, ShowHelpPage showHelp) {
    commands.add({QStringLiteral("mnuSet"), QStringLiteral("設定(&S)"), {},
                  [&parts, showHelp = std::move(showHelp)] {
                      OpenSettingsDialog(parts, showHelp);
                  },
                  {}, {}});
}

} // namespace utamark
