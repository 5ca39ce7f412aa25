// The editor: creates the settings, the document and the windows, and starts.

#include "editor/fonts.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "files/filecommands.h"
#include "files/recentfiles.h"
#include "files/recentmenu.h"
#include "editor/qtprompts.h"
#include "settings/settingsfile.h"

#include <QApplication>
#include <QIcon>
#include <clocale>

using namespace utamark;

int main(int argc, char** argv) {
    // Video is drawn by mpv into an X11 window of ours; on a Wayland desktop that window exists
    // only through XWayland, so X11 comes first unless the user chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    QApplication app(argc, argv);
    // libmpv refuses to start in a locale whose numbers are not written the C way.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("utamark"));
    QApplication::setDesktopFileName(QStringLiteral("utamark"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("utamark"), QIcon(QStringLiteral(":/utamark.png"))));
    InstallFontSubstitutes();

    Settings settings = DefaultSettings();
    FontCellMetrics metrics;
    LyricsDocument document(settings, metrics);
    QtPrompts prompts(nullptr);
    MainWindow window(settings, document, metrics, prompts, SettingsFilePath());
    prompts.setParentWidget(&window);
    PlaybackController playback(window, MediaPlayer::Output::Real);
    FileCommands files(window, playback);
    RecentFiles recent(RecentFilesPath());
    RecentFilesMenu recentMenu(window, files, recent);

    const QStringList args = QApplication::arguments();
    window.startUp(args.size() > 1 ? args[1] : QString());
    window.show();
    return app.exec();
}
