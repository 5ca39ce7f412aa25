/*
 * Tests ApplyStartupSize, which reads a startup size setting, then sizes or maximises a window
 * through the StartupWindow interface and may rewrite the setting text. Each data row gives the
 * screen, the setting, the expected window size and the setting text afterwards. FakeWindow
 * records the size it is given and whether it was maximised.
 */
#include "settings/settings.h"
#include "settings/startupsize.h"

#include <QTest>

using namespace utamark;

namespace {

// A window that records what was done to it; like a real one, it cannot be larger than the
// screen.
class FakeWindow : public StartupWindow {
public:
    QSize screen{1280, 1024};
    // The starting size; rows whose setting is not used expect the window to keep it.
    QSize size{1021, 520};
    bool maximized = false;
    QSize screenSize() const override { return screen; }
    QSize outerSize() const override { return size; }
    // Clamps each side to the screen; the rows show that ApplyStartupSize also clamps, because it
    // rewrites the text with the clamped numbers.
    void setOuterSize(QSize s) override { size = s.boundedTo(screen); }
    void showMaximized() override { maximized = true; }
};

} // namespace

class StartupSizeTest : public QObject {
    Q_OBJECT
private slots:
    void sizesTheWindow_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("after");
        const QSize initial(1021, 520);
        QTest::newRow("size text") << QSize(1024, 768) << "800x600" << QSize(800, 600) << "800x600";
        QTest::newRow("capital X") << QSize(1024, 768) << "800X600" << QSize(800, 600) << "800X600";
        // Spaces anywhere are dropped before parsing, but the setting text keeps them.
        QTest::newRow("spaces ignored") << QSize(1024, 768) << " 8 00 x 600" << QSize(800, 600)
                                        << " 8 00 x 600";
        // A leading @ gives a size remembered at exit: the window takes 900x500 and the text
        // becomes the exit-size wording.
        QTest::newRow("exit size") << QSize(1280, 1024) << "@900x500" << QSize(900, 500)
                                   << "終了時のサイズ";
        QTest::newRow("wider than the screen") << QSize(1280, 1024) << "2000x600"
                                               << QSize(1280, 600) << "1280x600";
        // The height is clamped to 1024, and the setting turns into the plain size 900x1024,
        // without the @.
        QTest::newRow("exit size taller than the screen")
            << QSize(1280, 1024) << "@900x3000" << QSize(900, 1024) << "900x1024";
        // A missing or zero side falls back to 640x480, and the text is rewritten to match.
        QTest::newRow("no width") << QSize(1280, 1024) << "x480" << QSize(640, 480) << "640x480";
        QTest::newRow("zero") << QSize(1280, 1024) << "0x0" << QSize(640, 480) << "640x480";
        // The exit-size wording with no size behind it leaves the window at 1021x520 and the text
        // unchanged.
        QTest::newRow("size at exit itself") << QSize(1280, 1024) << "終了時のサイズ" << initial
                                             << "終了時のサイズ";
        QTest::newRow("empty") << QSize(1280, 1024) << "" << initial << "";
        // 99999 does not fit in 16 bits, so the whole setting is ignored rather than clamped.
        QTest::newRow("too large for 16 bits") << QSize(1280, 1024) << "99999x600" << initial
                                               << "99999x600";
        // Text after the height is ignored, and the setting keeps it.
        QTest::newRow("trailing text") << QSize(1280, 1024) << "800 x 600px" << QSize(800, 600)
                                       << "800 x 600px";
    }
    void sizesTheWindow() {
        QFETCH(QSize, screen);
        QFETCH(QString, setting);
        QFETCH(QSize, size);
        QFETCH(QString, after);
        FakeWindow w;
        w.screen = screen;
        ApplyStartupSize(w, setting);
        QCOMPARE(w.size, size);
        QCOMPARE(setting, after);
        // No sizing row maximises the window.
        QVERIFY(!w.maximized);
    }

    void maximisedSettingMaximises() {
        FakeWindow w;
        QString s = kStartupMaximized;
        ApplyStartupSize(w, s);
        QVERIFY(w.maximized);
        // The maximised setting is left as it was.
        QCOMPARE(s, QStringLiteral("最大化"));
    }
};

QTEST_APPLESS_MAIN(StartupSizeTest)
#include "tst_startupsize.moc"
