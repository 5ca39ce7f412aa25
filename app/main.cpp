// The editor: creates the settings, the document and the windows, and starts.

#include "ui/fonts.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "files/autosave.h"
#include "files/filecommands.h"
#include "files/recentfiles.h"
#include "files/recentmenu.h"
#include "helpabout/helpcommands.h"
#include "settingsui/settingscommands.h"
#include "ui/qtprompts.h"
#include "ui/qttranslation.h"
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
    InstallQtTranslations();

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
    HelpCommands* help = installHelp(window);
    installSettingsDialog(window, help->viewer());

    Autosave autosave(window, files);

    window.startUp();
    window.show();
    // Work a crash left behind comes first; a file named on the command line then asks whether
    // to save it, as any open does.
    autosave.offerRecovery();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        window.openFile(args[1]);
    return app.exec();
}
