#include "helpabout/helpcommands.h"

#include "editor/mainwindow.h"
#include "helpabout/aboutbox.h"

#include <QAction>
#include <QFileInfo>

namespace utamark {

HelpCommands::HelpCommands(MainWindow& window, HelpViewer::Opener opener, const QString& helpFolder)
    : QObject(&window), window_(window),
      viewer_(window.prompts(), QFileInfo(window.settingsPath()).absolutePath(), helpFolder,
              std::move(opener)) {
    connect(window.action("mnuCateg"), &QAction::triggered, this,
            [this] { viewer_.ShowHelp(QStringLiteral("start.htm"), true); });
    connect(window.action("Toolbar1Button13"), &QAction::triggered, this,
            [this] { viewer_.ShowHelp(viewPage(), true); });
    connect(window.action("mnuVersion"), &QAction::triggered, this, &HelpCommands::showAbout);
    // A frameset left behind opens at the start page, not at whatever was asked for last.
    window.shutdown = [this, previous = std::move(window.shutdown)] {
        if (previous)
            previous();
        viewer_.ShowHelp(QStringLiteral("start.htm"), false);
    };
}

QString HelpCommands::viewPage() const {
    switch (window_.activeView()) {
    case ViewMode::Standard:
        return QStringLiteral("main01.htm");
    case ViewMode::Text:
        return QStringLiteral("main02.htm");
    case ViewMode::Preview:
        return QStringLiteral("main03.htm");
    }
    return QStringLiteral("start.htm");
}

void HelpCommands::showAbout() {
    AboutBox box(&window_);
    box.exec();
}

HelpCommands* installHelp(MainWindow& window, HelpViewer::Opener opener,
                          const QString& helpFolder) {
    return new HelpCommands(window, std::move(opener), helpFolder);
}

} // namespace utamark
