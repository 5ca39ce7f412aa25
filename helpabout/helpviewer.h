#pragma once
// Help: a frameset page "help.htm" with the asked-for page on the left and the contents on the
// right, written anew for every request and opened in the user's browser.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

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

    static Opener defaultOpener();

    QString framesetPath() const;
    // Writes the frameset with `page` in its main frame and, when `open`, opens it. A failure is
    // told in a box when the user asked for help; the write at shutdown fails silently.
    bool ShowHelp(const QString& page, bool open);

private:
    Prompts& prompts_;
    QString framesetFolder_;
    QString helpFolder_;
    Opener opener_;
};

} // namespace utamark
