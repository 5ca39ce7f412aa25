// The editor shows its window without loading the media engines (libmpv, FFmpeg and what they
// pull in): the playback module is opened by the first media file, and then plays it. Nor does
// it make, before the window shows, what the window does not show: the video window's native
// window, the tag adjust dialog, the recovery copies' locks, the toolbar icons' pictures.

#include "app/sessionbus.h"
#include "common/editorfixture.h"
#include "common/testmedia.h"
#include "editor/tagadjustdialog.h"
#include "files/autosave.h"
#include "player/playbackengine.h"
#include "player/videowindow.h"
#include "ui/firstpaint.h"
#include "ui/themeicon.h"
#include "waveform/decodingengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;
using namespace utamark::test;

namespace {

// The shared objects of this process whose file name starts with one of `prefixes`.
QStringList mapped(const QStringList& prefixes) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read /proc/self/maps")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        const QString name = path.section(u'/', -1);
        for (const QString& p : prefixes)
            if (line.contains('/') && name.startsWith(p) && !found.contains(name))
                found << name;
    }
    return found;
}

const QStringList kEngineLibraries{QStringLiteral("libmpv"), QStringLiteral("libavcodec"),
                                   QStringLiteral("libavformat"), QStringLiteral("libswresample"),
                                   QStringLiteral("libutamark-playback"),
                                   QStringLiteral("libutamark-decoding")};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void windowShowsBeforeTheEngineLoadsAndMediaLoadsIt() {
        EditorFixture e;
        QVERIFY(e.window->isVisible());
        QTest::qWait(50); // what the event loop does right after the first paint
        QVERIFY(!PlaybackEngineLoaded());
        QVERIFY(!DecodingEngineLoaded());
        QCOMPARE(mapped(kEngineLibraries), QStringList());

        QTemporaryDir media;
        const QString song = makeTone(QDir(media.path()), QStringLiteral("song.wav"), 1.0);
        QVERIFY(e.playback->openMediaFile(song));
        QVERIFY(PlaybackEngineLoaded());
        QCOMPARE(mapped({QStringLiteral("libmpv")}).size(), 1);
        QVERIFY(e.playback->player()->DurationTime() > 0.9);
    }

    // With the real player, as the program builds it.
    void partsTheWindowDoesNotShowWaitForTheirFirstUse() {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        const QString recovery = dir.filePath(QStringLiteral("state/recovery"));
        EditorContext editor(EditorContext::Options{dir.filePath(QStringLiteral("utamark.ini")),
                                                    MediaPlayer::Output::Real, &prompts, recovery,
                                                    QString()});
        editor.startUp();
        editor.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.window()));
        QCOMPARE(editor.playback().videoWindow().picture()->internalWinId(), WId(0));
        QVERIFY(editor.window().findChildren<TagAdjustDialog*>().isEmpty());
        QCOMPARE(editor.autosave(), nullptr);
        QVERIFY(!QFileInfo::exists(recovery));

        // Each is made when asked for.
        editor.tags().adjustDialog();
        QCOMPARE(editor.window().findChildren<TagAdjustDialog*>().size(), 1);
        Autosave* autosave = editor.startAutosave();
        QVERIFY(autosave);
        QCOMPARE(editor.startAutosave(), autosave);
        QCOMPARE(QDir(recovery).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);
        QVERIFY(editor.playback().videoWindow().videoWindowId() != 0);
    }

    // The theme's icon where it has one, else the style's; looked up when first drawn, so a
    // theme set after the icon was made is the one it shows.
    void toolbarIconsComeFromTheThemeOrTheStyleWhenDrawn() {
        QTemporaryDir themes;
        const QString folder = themes.filePath(QStringLiteral("lazytest/16x16"));
        QVERIFY(QDir().mkpath(folder));
        QFile index(themes.filePath(QStringLiteral("lazytest/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=lazytest\nDirectories=16x16\n\n"
                    "[16x16]\nSize=16\nType=Fixed\n");
        index.close();
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(folder + QStringLiteral("/document-new.png")));

        const QStringList oldPaths = QIcon::themeSearchPaths();
        const QString oldTheme = QIcon::themeName();
        const QIcon inTheme = ThemeIcon(QStringLiteral("document-new"), QStyle::SP_DriveCDIcon);
        const QIcon notInTheme = ThemeIcon(QStringLiteral("no-such-icon"), QStyle::SP_DriveCDIcon);
        QVERIFY(!inTheme.isNull());
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("lazytest"));

        const QIcon style = QApplication::style()->standardIcon(QStyle::SP_DriveCDIcon);
        const auto image = [](const QIcon& icon, QIcon::Mode mode) {
            const QImage i = icon.pixmap(QSize(16, 16), mode).toImage();
            return i.convertToFormat(QImage::Format_ARGB32);
        };
        QCOMPARE(image(inTheme, QIcon::Normal), red);
        QVERIFY(image(inTheme, QIcon::Disabled) != image(style, QIcon::Disabled));
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            QCOMPARE(image(notInTheme, mode), image(style, mode));
        QIcon::setThemeSearchPaths(oldPaths);
        QIcon::setThemeName(oldTheme);
    }

    // What main() opens from the command line waits for the window's first picture.
    void workWaitsForTheFirstPaintAndRunsOnce() {
        QWidget window;
        int runs = 0;
        bool paintedFirst = false;
        RunAfterFirstPaint(window, [&] {
            ++runs;
            paintedFirst = window.isVisible();
        });
        QTest::qWait(100);
        QCOMPARE(runs, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        QVERIFY(paintedFirst);
        window.update();
        QTest::qWait(50);
        QCOMPARE(runs, 1);
    }

    // A session bus is looked for only where one can be found or started; where none can, the
    // start does not wait for the search, and what runs after finds the environment as it was.
    void sessionBusIsLookedForOnlyWhereItCanBeReached_data() {
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("socket");
        QTest::addColumn<bool>("launcher");
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("nothing") << false << false << false << true;
        QTest::newRow("an address") << true << false << false << false;
        QTest::newRow("the runtime folder's socket") << false << true << false << false;
        QTest::newRow("dbus-launch on PATH") << false << false << true << false;
    }
    void sessionBusIsLookedForOnlyWhereItCanBeReached() {
        QFETCH(bool, address);
        QFETCH(bool, socket);
        QFETCH(bool, launcher);
        QFETCH(bool, unreachable);
        if (QFileInfo(QStringLiteral("/usr/bin/dbus-launch")).isExecutable())
            QSKIP("this machine has dbus-launch where D-Bus looks first");
        const QByteArray keep[] = {qgetenv("DBUS_SESSION_BUS_ADDRESS"), qgetenv("XDG_RUNTIME_DIR"),
                                   qgetenv("PATH")};
        const auto restore = qScopeGuard([&] {
            for (const auto& [name, value] :
                 {std::pair{"DBUS_SESSION_BUS_ADDRESS", keep[0]}, std::pair{"XDG_RUNTIME_DIR", keep[1]},
                  std::pair{"PATH", keep[2]}})
                value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
        });
        QTemporaryDir runtime, bin;
        if (socket)
            QVERIFY(QFile(runtime.filePath(QStringLiteral("bus"))).open(QIODevice::WriteOnly));
        if (launcher) {
            QFile tool(bin.filePath(QStringLiteral("dbus-launch")));
            QVERIFY(tool.open(QIODevice::WriteOnly));
            QVERIFY(tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner));
        }
        address ? qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus")
                : qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        qputenv("PATH", bin.path().toLocal8Bit());

        QCOMPARE(SessionBusUnreachable(), unreachable);
        const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        {
            const SessionBusSearchOff off;
            QCOMPARE(off.active(), unreachable);
            QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"),
                     unreachable ? QByteArray("disabled:") : before);
        }
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), before);
        QCOMPARE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), address);
    }

    void workRunsWhenTheWindowNeverPaints() {
        QWidget window;
        int runs = 0;
        RunAfterFirstPaint(window, [&] { ++runs; }, 50);
        QTRY_COMPARE(runs, 1);
        QTest::qWait(100);
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
