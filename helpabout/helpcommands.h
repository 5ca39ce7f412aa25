#pragma once
// Help and about in the main window: the contents, the toolbar's help for the view showing, the
// about box, and the frameset left naming the start page when the program ends.

#include "helpabout/helpviewer.h"
#include "settings/programfolders.h"

#include <QObject>
#include <memory>

namespace utamark {

class MainWindow;

class HelpCommands final : public QObject {
    Q_OBJECT
public:
    // The frameset is written beside the settings file, which is where this program may write.
    // `helpFolder` holds the pages; by default the program's own.
    HelpCommands(MainWindow& window, HelpViewer::Opener opener, const QString& helpFolder);

    HelpViewer& viewer() { return viewer_; }
    // The page describing the view that is showing.
    QString viewPage() const;
    void showAbout();

private:
    MainWindow& window_;
    HelpViewer viewer_;
};

// Connects the help menu and button; owned by the window.
HelpCommands* installHelp(MainWindow& window,
                          HelpViewer::Opener opener = HelpViewer::defaultOpener(),
                          const QString& helpFolder = HelpFolder());

} // namespace utamark
