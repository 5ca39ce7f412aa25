#pragma once
// Help and about in the main window: the contents, the toolbar's help for the view showing, the
// about box, and the frameset left naming the start page when the program ends.

#include "editor/editorparts.h"
#include "helpabout/helpviewer.h"
#include "settings/programfolders.h"

#include <QObject>
#include <memory>

namespace utamark {

class CommandTable;
class MainWindow;

class HelpCommands final : public QObject {
    Q_OBJECT
public:
    // The frameset is written beside the settings file, which is where this program may write.
    // `helpFolder` holds the pages; by default the program's own.
    HelpCommands(EditorParts& parts, HelpViewer::Opener opener, const QString& helpFolder);
    // mnuCateg, mnuVersion and helpForView (the toolbar's help for the view showing).
    void registerCommands(CommandTable& commands);

    HelpViewer& viewer() { return viewer_; }
    // The page describing the view that is showing.
    QString viewPage() const;
    void showAbout();

private:
    EditorParts& parts_;
    MainWindow& window_;
    HelpViewer viewer_;
};

// Connects the help menu and button; owned by the window.
HelpCommands* installHelp(EditorParts& parts,
                          HelpViewer::Opener opener = HelpViewer::defaultOpener(),
                          const QString& helpFolder = HelpFolder());

} // namespace utamark
