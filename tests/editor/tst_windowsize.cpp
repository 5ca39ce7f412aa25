// The start-up size under a real window manager, which frames the window only after it is
// shown: the size stored at exit must be the size applied at the next start. Runs through
// tests/tools/xcb-run.sh (X11 with openbox); other platforms have no frame to get wrong.

#include "common/editorfixture.h"
#include "ui/fonts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace utamark;

namespace {

QByteArray line22(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().split('\n').value(21).trimmed();
}

void setLine22(const QString& path, const QByteArray& value) {
    QFile in(QStringLiteral(UTAMARK_SETTINGS_DATA "/default-utamark.ini"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = in.readAll().split('\n');
    lines[21] = value + '\r';
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(lines.join('\n'));
}

} // namespace

class WindowSizeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs X11 with a window manager (tests/tools/xcb-run.sh)");
        InstallFontSubstitutes();
    }

    void sizeAtExitStaysTheSameOverStarts() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("utamark.ini"));
        setLine22(ini, "@800x600");
        for (int start = 1; start <= 3; ++start) {
            test::EditorFixture e(ini);
            QWindow* w = e.window->windowHandle();
            QTRY_VERIFY2(w->frameGeometry().size() != w->size(), "the window manager framed it");
            QTRY_COMPARE(w->frameGeometry().size(), QSize(800, 600));
            QVERIFY(e.window->close());
            QCOMPARE(line22(ini), QByteArray("@800x600"));
        }
    }

    void fixedSizeIsTheOuterSize() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("utamark.ini"));
        setLine22(ini, "700x500");
        test::EditorFixture e(ini);
        QWindow* w = e.window->windowHandle();
        QTRY_VERIFY2(w->frameGeometry().size() != w->size(), "the window manager framed it");
        QTRY_COMPARE(w->frameGeometry().size(), QSize(700, 500));
    }
};

QTEST_MAIN(WindowSizeTest)
#include "tst_windowsize.moc"
