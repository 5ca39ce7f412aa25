// The editor: builds the editor context and starts.

#include "app/editorcontext.h"
#include "app/sessionbus.h"
#include "editor/mainwindow.h"
#include "files/autosave.h"
#include "files/recentfiles.h"
#include "settings/settingsfile.h"
#include "ui/firstpaint.h"
#include "ui/fonts.h"
#include "ui/qttranslation.h"

#include <QApplication>
#include <QIcon>
#include <clocale>
#include <memory>

using namespace utamark;

int main(int argc, char** argv) {
    // Video is drawn by mpv into an X11 window of ours; on a Wayland desktop that window exists
    // only through XWayland, so X11 comes first unless the user chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // Where no session bus can be reached, the window is not kept waiting for a search for one.
    auto busSearchOff = std::make_unique<SessionBusSearchOff>();
    QApplication app(argc, argv);
    // libmpv refuses to start in a locale whose numbers are not written the C way.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("utamark"));
    QApplication::setDesktopFileName(QStringLiteral("utamark"));
    InstallFontSubstitutes();
    InstallQtTranslations();

    EditorContext editor(EditorContext::Options{SettingsFilePath(), MediaPlayer::Output::Real,
                                                nullptr, Autosave::defaultFolder(),
                                                RecentFilesPath(), true});
    editor.startUp();
    editor.window().show();
    // The window paints before anything is opened: media loads the playback engine, which takes
    // longer than showing the window. The recovery copies start here too: their locks wait for
    // the disk.
    RunAfterFirstPaint(editor.window(), [&editor, &busSearchOff] {
        busSearchOff.reset();
        // The icon is looked up in the icon theme and decoded from its PNG, and each window
        // sends the X server a copy of every size it has: none of it is needed to see the
        // window.
        QApplication::setWindowIcon(
            QIcon::fromTheme(QStringLiteral("utamark"), QIcon(QStringLiteral(":/utamark.png"))));
        // Work a crash left behind comes first; once restored, the command line only adds its
        // media.
        const bool restored = editor.startAutosave()->offerRecovery();
        editor.openCommandLine(QApplication::arguments().mid(1), restored);
    });
    return app.exec();
}
