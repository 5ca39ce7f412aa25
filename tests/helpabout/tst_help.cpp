// Help: the frameset file, where it is written, what is opened and when; the about box; and the
// frameset shown in a real browser.

#include "common/testfiles.h"
#include "common/editorfixture.h"
#include "helpabout/aboutbox.h"
#include "helpabout/helpcommands.h"
#include "helpabout/helpviewer.h"
#include "lyrics/textcodec.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace utamark;
using namespace utamark::test;

namespace {

using test::readAll;

// The page named in the frameset's main frame.
QString mainPage(const QString& framesetPath) {
    // Decodes the frameset, splits it at CR LF and takes the sixth line (index 5), which holds the
    // main frame as the escaping test below shows; it returns the text between the first two
    // double quotes, the `src` value.
    const QString text = DecodeText(readAll(framesetPath)).text;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() < 6)
        return QString();
    const QString l = lines[5];
    // With no quote in the line, `from` is 0, the second search gives -1, and `mid` with length -1
    // returns the whole line.
    const qsizetype from = l.indexOf(u'"') + 1;
    return l.mid(from, l.indexOf(u'"', from) - from);
}

// Collects every URL handed to the opener and answers with `result`, so a test can make opening
// fail.
struct Recorder {
    QList<QUrl> urls;
    bool result = true;
    HelpViewer::Opener opener() {
        // Captures `this`: the Recorder must outlive any viewer that holds this opener.
        return [this](const QUrl& u) {
            urls.append(u);
            return result;
        };
    }
};

} // namespace

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void framesetIsTheFourteenLinesByteForByte() {
        // Compared byte for byte with a stored file, so line ends and encoding count too.
        QCOMPARE(HelpFramesetBytes(QStringLiteral("set03.htm"), QStringLiteral("help/")),
                 readAll(UTAMARK_TEST_DATA "/help-set03.htm"));
    }

    void pagesBesideTheFramesetAreNamedRelativeElseByAbsoluteUrl() {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        Recorder browser;
        QVERIFY(QDir(dir.path()).mkdir("help"));
        // The pages folder lies inside the frameset's folder, so the main frame names the page
        // relative to it, and passing true opens `help.htm` in `dir` through the opener as a file
        // URL.
        HelpViewer beside(prompts, dir.path(), dir.filePath("help"), browser.opener());
        QVERIFY(beside.ShowHelp(QStringLiteral("main01.htm"), true));
        QCOMPARE(mainPage(beside.framesetPath()), QStringLiteral("help/main01.htm"));
        QCOMPARE(browser.urls, QList<QUrl>{QUrl::fromLocalFile(dir.filePath("help.htm"))});

        QTemporaryDir pages;
        // A folder elsewhere, its name holding a space and non-ASCII letters, so the page must be
        // named by absolute file URL; the round trip through QUrl to a local path checks it.
        const QString odd = pages.filePath(QStringLiteral("ヘルプ ü"));
        QVERIFY(QDir().mkpath(odd));
        HelpViewer elsewhere(prompts, dir.path(), odd, browser.opener());
        QVERIFY(elsewhere.ShowHelp(QStringLiteral("start.htm"), false));
        const QUrl url(mainPage(elsewhere.framesetPath()));
        QCOMPARE(url.toLocalFile(), odd + QStringLiteral("/start.htm"));
        // Still one URL, the first viewer's.
        QCOMPARE(browser.urls.size(), 1); // written, not opened
        QVERIFY(prompts.boxes.isEmpty());
    }

    // An install path with "&" or "'" once went into the frame URLs as it stood.
    void frameUrlsAreEscapedForTheirAttribute() {
        // A URL prefix holding "&" and "'" shows both being escaped for the double-quoted
        // attribute.
        const QStringList lines =
            DecodeText(HelpFramesetBytes(QStringLiteral("start.htm"),
                                         QStringLiteral("file:///opt/R&B's/help/")))
                .text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(5), QStringLiteral("<FRAME src=\"file:///opt/R&amp;B&#39;s/help/"
                                                "start.htm\" name=\"main\" scrolling=\"YES\">"));
        // The seventh line is the contents frame; it takes the same prefix.
        QCOMPARE(lines.value(6), QStringLiteral("<FRAME src=\"file:///opt/R&amp;B&#39;s/help/"
                                                "Menu.htm\" noresize scrolling=\"AUTO\" "
                                                "name=\"Menu\">"));
    }

    void failuresAreToldOnlyWhenHelpWasAskedFor() {
        ScriptedPrompts prompts;
        Recorder browser;
        QTemporaryDir pages;
        // A frameset folder under /proc, where the frameset cannot be written; ShowHelp fails
        // either way, but only the call with true shows a box, and the opener is never reached.
        HelpViewer viewer(prompts, QStringLiteral("/proc/utamark-none"), pages.path(),
                          browser.opener());
        QVERIFY(!viewer.ShowHelp(QStringLiteral("start.htm"), false));
        QVERIFY(prompts.boxes.isEmpty());
        QVERIFY(!viewer.ShowHelp(QStringLiteral("start.htm"), true));
        QCOMPARE(prompts.boxes.size(), 1);
        // The box names the path the frameset could not be written to.
        QVERIFY(prompts.boxes[0].text.contains(QStringLiteral("/proc/utamark-none/help.htm")));
        QVERIFY(browser.urls.isEmpty());

        QTemporaryDir dir;
        // Now the frameset is written but the opener answers false; the box text ends with the
        // frameset path to open by hand.
        browser.result = false;
        HelpViewer noBrowser(prompts, dir.path(), pages.path(), browser.opener());
        QVERIFY(!noBrowser.ShowHelp(QStringLiteral("start.htm"), true));
        QCOMPARE(prompts.boxes.size(), 2);
        QCOMPARE(prompts.boxes[1].text,
                 QStringLiteral("ヘルプを表示できませんでした。\nブラウザを起動できませんでした。\n"
                                "次のファイルをブラウザで開いてください：\n") +
                     dir.filePath("help.htm"));
    }

    // A browser that starts and gives up (as one run as root does) is told, with its reason and
    // the file to open by hand; one that shows the page says nothing.
    void browserThatGivesUpIsToldWithItsReason() {
        QTemporaryDir bin;
        const QString fake = bin.filePath(QStringLiteral("xdg-open"));
        // A script named `xdg-open` that exits 0 when a file `works` lies beside it; otherwise it
        // writes two lines to stderr and exits 1, and only the last line is expected in the box.
        writeAll(fake, "#!/bin/sh\n"
                       "[ -e \"$(dirname \"$0\")/works\" ] && exit 0\n"
                       "echo 'starting' >&2\n"
                       "echo 'Running as root without --no-sandbox is not supported.' >&2\n"
                       "exit 1\n");
        QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // Puts the script's folder first on PATH so `defaultOpener` finds it; PATH is restored
        // after the viewer's scope ends.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        QTemporaryDir pages;
        {
            HelpViewer viewer(prompts, dir.path(), pages.path(), HelpViewer::defaultOpener());
            // ShowHelp returns true although the browser fails later: its failure arrives only
            // after the process ends, hence the polling compare.
            QVERIFY(viewer.ShowHelp(QStringLiteral("start.htm"), true));
            QTRY_COMPARE(prompts.boxes.size(), 1);
            QCOMPARE(prompts.boxes[0].text,
                     QStringLiteral("ヘルプを表示できませんでした。\nブラウザが終了しました："
                                    "Running as root without --no-sandbox is not supported.\n"
                                    "次のファイルをブラウザで開いてください：\n") +
                         dir.filePath("help.htm"));
            // From here the script exits 0; half a second of waiting gives a box time to appear,
            // and the count must stay 1.
            writeAll(bin.filePath(QStringLiteral("works")), "");
            QVERIFY(viewer.ShowHelp(QStringLiteral("start.htm"), true));
            QTest::qWait(500);
            QCOMPARE(prompts.boxes.size(), 1);
        }
        qputenv("PATH", path);
    }

    void editorOpensThePageOfTheViewAndLeavesTheStartPageAtExit() {
        Recorder browser;
        // The editor gets the recording opener and the help folder from the source tree.
        auto f = std::make_unique<EditorFixture>([&browser](EditorContext::Options& o) {
            o.helpOpener = browser.opener();
            o.helpFolder = QStringLiteral(UTAMARK_SOURCE_DIR "/help");
        });
        const QString frameset = f->path(QStringLiteral("help.htm"));
        // Last path segment of the main frame's page, whether named relative or absolute.
        const auto page = [&] { return mainPage(frameset).section(u'/', -1); };

        // This button opens the page for the current view: `main01.htm` first, `main02.htm` once
        // the Text view is selected.
        f->window->action("Toolbar1Button13")->trigger();
        QCOMPARE(page(), QStringLiteral("main01.htm"));
        f->views->selectView(ViewMode::Text);
        f->window->action("Toolbar1Button13")->trigger();
        QCOMPARE(page(), QStringLiteral("main02.htm"));
        // F1, shown beside the contents item, opens them.
        QCOMPARE(f->window->action("mnuCateg")->shortcut(), QKeySequence(Qt::Key_F1));
        // The window must be active for the key click to reach its shortcut.
        QApplication::setActiveWindow(f->window);
        QTest::keyClick(f->window->windowHandle(), Qt::Key_F1);
        QCOMPARE(page(), QStringLiteral("start.htm"));
        QCOMPARE(browser.urls.size(), 3);

        f->window->action("Toolbar1Button13")->trigger();
        // The close raises a prompt, answered No here. After it the frameset names `start.htm`
        // again, yet the URL count stays at the 4 from the trigger above: closing rewrites the
        // frameset without opening it.
        f->prompts.answers = {PromptAnswer::No};
        QVERIFY(f->window->close());
        QCOMPARE(page(), QStringLiteral("start.htm"));
        QCOMPARE(browser.urls.size(), 4);
    }

    void aboutBoxShowsNameVersionAndCloses() {
        EditorFixture f;
        bool shown = false;
        // Runs once the about box's modal loop is going; if no AboutBox is the active modal widget
        // it returns, `shown` stays false and the check after `trigger` fails. Clicking `Command1`
        // closes the box so `trigger` returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = true;
            QCOMPARE(box->objectName(), QStringLiteral("Form4"));
            QCOMPARE(box->windowTitle(), QStringLiteral("Utamark のバージョン情報"));
            QCOMPARE(box->size(), QSize(371, 89));
            QCOMPARE(box->findChild<QLabel*>("Label1")->text(), QStringLiteral("Utamark"));
            QCOMPARE(box->findChild<QLabel*>("Label2")->text(),
                     QStringLiteral("Version ") + QStringLiteral(UTAMARK_VERSION));
            box->findChild<QPushButton*>("Command1")->click();
        });
        f.window->action("mnuVersion")->trigger();
        QVERIFY(shown);
    }

    // A real browser shows the requested page in the main frame and the contents beside it.
    void chromiumShowsThePageAndTheContents() {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            QSKIP("chromium is not installed (tools/deps.sh installs it)");
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        HelpViewer viewer(prompts, dir.path(), QStringLiteral(UTAMARK_SOURCE_DIR "/help"),
                          [](const QUrl&) { return true; });
        QVERIFY(viewer.ShowHelp(QStringLiteral("set03.htm"), true));
        // The frames are read by a page holding the frameset, allowed to look into file pages.
        QFile probe(dir.filePath("probe.htm"));
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.write(R"(<html><body><iframe id="f" src="help.htm" width="1000" height="600"></iframe>
<pre id="out">pending</pre><script>
document.getElementById('f').onload = function() { setTimeout(function() {
  var w = document.getElementById('f').contentWindow, out = [];
  for (var name of ['main', 'Menu']) {
    try { var d = w.frames[name].document;
          out.push(name + '=' + d.location.pathname.split('/').pop() + '|' + d.title); }
    catch (e) { out.push(name + '=error'); } }
  document.getElementById('out').textContent = out.join(';'); }, 300); };
</script></body></html>)");
        probe.close();
        QProcess browser;
        // File-access-from-files lets the probe read the frames' documents across file URLs, the
        // virtual time budget lets its timer fire, and the profile lives in the temporary folder.
        browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu",
                                 "--allow-file-access-from-files", "--virtual-time-budget=5000",
                                 "--user-data-dir=" + dir.filePath("profile"), "--dump-dom",
                                 QUrl::fromLocalFile(probe.fileName()).toString()});
        // Up to 90 seconds for the headless run.
        QVERIFY(browser.waitForFinished(90000));
        const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
        // On failure the last 400 characters of the DOM are shown.
        QVERIFY2(dom.contains(QStringLiteral("main=set03.htm|設定：プレビュー - Utamark ヘルプ;"
                                             "Menu=Menu.htm|目次 - Utamark ヘルプ")),
                 qPrintable(dom.right(400)));
    }
};

// A full application, since the tests build widgets.
QTEST_MAIN(HelpTest)
#include "tst_help.moc"
