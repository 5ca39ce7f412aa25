#include "settingsui/settingscommands.h"

#include "editor/cellcanvas.h"
#include "editor/mainwindow.h"
#include "helpabout/helpviewer.h"
#include "settings/settingsfile.h"
#include "settingsui/settingsdialog.h"
#include "ui/prompts.h"

#include <QAction>
#include <QDir>

namespace utamark {

bool ApplyNewSettings(MainWindow& window, const Settings& settings) {
    window.settings() = settings;
    QString reason;
    const bool saved = SaveSettingsFile(window.settingsPath(), settings, &reason);
    if (!saved)
        window.prompts().message(PromptIcon::Warning, QStringLiteral("設定"),
                                 QStringLiteral("設定ファイルを保存できませんでした。\n%1\n%2\n"
                                                "変更した設定は、今回の起動中だけ有効です。")
                                     .arg(QDir::toNativeSeparators(window.settingsPath()), reason),
                                 PromptButtons::Ok);
    const int current = window.document().state.CursorIndex;
    window.applySettings();
    // In the text view the cells are made again from the text when it is left; in the cell
    // views they take the new look now.
    if (window.activeView() != ViewMode::Text) {
        window.canvas()->documentChanged();
        window.goToCellAndPlace(current);
        window.viewport()->placeCanvas();
    }
    return saved;
}

bool OpenSettingsDialog(MainWindow& window, HelpViewer& help) {
    SettingsDialog dialog(
        window.settings(), window.prompts(),
        [&help](const QString& page) { help.ShowHelp(page, true); }, &window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ApplyNewSettings(window, dialog.result());
    return true;
}

void installSettingsDialog(MainWindow& window, HelpViewer& help) {
    for (const char* name : {"mnuSet", "Toolbar1Button12"})
        QObject::connect(window.action(name), &QAction::triggered, &window,
                         [&window, &help] { OpenSettingsDialog(window, help); });
}

} // namespace utamark
