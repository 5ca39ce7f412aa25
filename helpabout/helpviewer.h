#pragma once
// Help: a frameset page "help.htm" with the asked-for page on the left and the contents on the
// right, written anew for every request and opened in the user's browser.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace utamark {

class Prompts;

inline const QString kHelpFramesetName = QStringLiteral("help.htm");

// The frameset's 14 lines in code page 932 with CR LF. `pagesUrl` is how the frameset names the
// folder of the help pages: "help/" when they lie beside it, else an absolute file URL ending
// with "/".
QByteArray HelpFramesetBytes(const QString& page, const QString& pagesUrl);

class HelpViewer {
public:
    // Opens a URL in the desktop's browser; false when nothing could be started.
    using Opener = std::function<bool(const QUrl&)>;

    // `framesetFolder` is where help.htm is written; `helpFolder` holds the pages.
    HelpViewer(Prompts& prompts, QString framesetFolder, QString helpFolder,
               Opener opener = defaultOpener());
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // The desktop's browser through xdg-open, watched: a browser that starts and then gives up
    // (one that refuses to run as root) is told in a box with its reason, once it has quit.
    // Given as the opener, it is an empty one.
    static Opener defaultOpener() { return {}; }

    QString framesetPath() const;
    // Writes the frameset with `page` in its main frame and, when `open`, opens it. A failure is
    // told in a box when the user asked for help; the write at shutdown fails silently.
    bool ShowHelp(const QString& page, bool open);

private:
    bool openInBrowser(const QUrl& url);
    void tellFailure(const QString& reason) const;

    Prompts& prompts_;
    QString framesetFolder_;
    QString helpFolder_;
    Opener opener_;
    // Browsers still being watched hold a weak reference: they tell nothing once the viewer is gone.
    std::shared_ptr<HelpViewer*> self_;
};

} // namespace utamark
