/*
 * Connects the help menu and the about box to the main window. The constructor builds the
 * HelpViewer, whose frameset goes in the folder of the main settings file. It also hooks the
 * window's shutdown so the frameset names the start page at the end. registerCommands adds the
 * three commands, and viewPage picks the page for the active view.
 */
#include "helpabout/helpcommands.h"

#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/viewswitcher.h"
#include "helpabout/aboutbox.h"
#include "settings/settingsstore.h"

#include <QAction>
#include <QFileInfo>

namespace utamark {

HelpCommands::HelpCommands(EditorParts& parts, HelpViewer::Opener opener,
                           const QString& helpFolder)
    : QObject(&parts.window), parts_(parts), window_(parts.window),
      viewer_(parts.prompts, QFileInfo(parts.store.mainPath()).absolutePath(), helpFolder,
              std::move(opener)) {
    // A frameset left behind opens at the start page, not at whatever was asked for last.
    window_.shutdown = [this, previous = std::move(window_.shutdown)] {
        if (previous)
            previous();
        viewer_.ShowHelp(QStringLiteral("start.htm"), false);
    };
}

void HelpCommands::registerCommands(CommandTable& commands) {
    commands.add({QStringLiteral("mnuCateg"), QStringLiteral("目次(&C)"), {QKeySequence(Qt::Key_F1)},
                  [this] { viewer_.ShowHelp(QStringLiteral("start.htm"), true); }, {}, {}});
    // This command is added by name and action only, so it gets no caption or key here.
    commands.add(QStringLiteral("helpForView"), [this] { viewer_.ShowHelp(viewPage(), true); });
    commands.add({QStringLiteral("mnuVersion"), QStringLiteral("バージョン情報(&A)..."), {},
                  [this] { showAbout(); }, {}, {}});
}

QString HelpCommands::viewPage() const {
    switch (parts_.views.activeView()) {
    case ViewMode::Standard:
        return QStringLiteral("main01.htm");
    case ViewMode::Text:
        return QStringLiteral("main02.htm");
    case ViewMode::Preview:
        return QStringLiteral("main03.htm");
    }
    // This is reached only for a ViewMode value outside the three cases above.
    return QStringLiteral("start.htm");
}

void HelpCommands::showAbout() {
    // The box is modal and lives on the stack, so it is destroyed when exec returns.
    AboutBox box(&window_);
    box.exec();
}

HelpCommands* installHelp(EditorParts& parts, HelpViewer::Opener opener,
                          const QString& helpFolder) {
    // The caller need not delete the result, because the window owns it as its QObject parent.
    return new HelpCommands(parts, std::move(opener), helpFolder);
}

} // namespace utamark
