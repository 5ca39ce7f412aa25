// The editor shows its window without loading the media engine (libmpv, FFmpeg and what they
// pull in): the engine's module is opened by the first media file, and then plays it.

#include "common/editorfixture.h"
#include "common/testmedia.h"
#include "engine/mediaengine.h"
#include "ui/firstpaint.h"

#include <QFile>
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
                                   QStringLiteral("libutamark-media")};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void windowShowsBeforeTheEngineLoadsAndMediaLoadsIt() {
        EditorFixture e;
        QVERIFY(e.window->isVisible());
        QTest::qWait(50); // what the event loop does right after the first paint
        QVERIFY(!MediaEngineLoaded());
        QCOMPARE(mapped(kEngineLibraries), QStringList());

        QTemporaryDir media;
        const QString song = makeTone(QDir(media.path()), QStringLiteral("song.wav"), 1.0);
        QVERIFY(e.playback->openMediaFile(song));
        QVERIFY(MediaEngineLoaded());
        QCOMPARE(mapped({QStringLiteral("libmpv")}).size(), 1);
        QVERIFY(e.playback->player()->DurationTime() > 0.9);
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
