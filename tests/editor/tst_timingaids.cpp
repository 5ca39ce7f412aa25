// What a timing person sees and does around the tag keys, on the whole editor with the real
// player (no sound output): the tag under the pointer, the status of the current cell, the nudge
// (its limits, its undo steps, its replay), the loop mark in the transport and the latency
// test's beat.

#include "settings/corevalues.h"
#include "common/editorfixture.h"
#include "common/testmedia.h"
#include "editor/cellcanvas.h"
#include "editor/cellstatus.h"
#include "editor/nudgecommands.h"
#include "lyrics/reader.h"
#include "lyrics/timetag.h"
#include "player/transportpanel.h"
#include "settings/timingstate.h"
#include "settingsui/latencydialog.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>

using namespace utamark;

namespace {

struct Editor : test::EditorFixture {
    Editor() { context->nudge().setReplayAfterNudge(false); }
    bool open(const QString& path) { return playback->openMediaFile(path); }
    MediaPlayer& player() { return *playback->player(); }
    QString label1() const { return window->transportPanel()->currentTimeLabel()->text(); }
    QString status() const { return context->cellStatus().label()->text(); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), k, m);
    }
    void run(const char* action) { window->action(action)->trigger(); }
    QString tag(int cell) const { return doc.obj[std::size_t(cell)].ToolTipText; }
};

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QTest::qWait(2);
    }
    return true;
}

QString tone; // 10 s
QTemporaryDir mediaDir;

} // namespace

class TimingAidsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        InstallFontSubstitutes();
        tone = test::makeTone(QDir(mediaDir.path()), QStringLiteral("tone.wav"), 10);
        QVERIFY(QFile::exists(tone));
    }
    void cleanupTestCase() { QFile::remove(TimingStatePath()); }

    void hoveringACellShowsItsTag() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あい"));
        CellCanvas* canvas = e.window->canvas();
        const auto hover = [&](int cell) {
            const QPoint at = canvas->cellRect(cell).center();
            QHelpEvent help(QEvent::ToolTip, at, canvas->mapToGlobal(at));
            QApplication::sendEvent(canvas, &help);
        };
        hover(1);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("[00:01:00]"));
        hover(2); // no tag: nothing shows
        QTRY_VERIFY(!QToolTip::isVisible());
        QCOMPARE(canvas->toolTipAt(canvas->cellRect(1).center()), QStringLiteral("[00:01:00]"));
        QCOMPARE(canvas->toolTipAt(QPoint(-5, -5)), QString());
    }

    void statusTellsTheCellItsTagAndTheTimeSinceTheTagBefore_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("first tag") << 1 << "行 1　セル 1「あ」　タグ [00:01:00]　前のタグ なし";
        QTest::newRow("after a tag")
            << 2 << "行 1　セル 2「い」　タグ [00:01:34]　前のタグ [00:01:00]　差 +340 ms";
        QTest::newRow("untagged") << 3 << "行 1　セル 3「う」　タグ なし　前のタグ [00:01:34]";
        QTest::newRow("line end") << 4 << "行 1　セル 4「↓」　タグ なし　前のタグ [00:01:34]";
        QTest::newRow("out of order, next line")
            << 5 << "行 2　セル 1「か」　タグ [00:01:20]　前のタグ [00:01:34]　差 -140 ms";
        QTest::newRow("no such cell") << 9 << "";
    }
    void statusTellsTheCellItsTagAndTheTimeSinceTheTagBefore() {
        QFETCH(int, cell);
        QFETCH(QString, text);
        Settings settings = DefaultSettings();
        FixedCellMetrics metrics;
        LyricsDocument doc(metrics, CellLayoutFrom(settings));
        LoadLyricsText(doc, QStringLiteral("[00:01:00]あ[00:01:34]いう\n[00:01:20]か"));
        QCOMPARE(CellStatusText(doc, cell), text);
    }

    // The status bar follows every move and change of the current cell, and is empty in the
    // text view, whose caret is not a cell.
    void statusBarFollowsTheCurrentCell() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:01:34]い"));
        QCOMPARE(e.status(), CellStatusText(e.doc, 1));
        e.key(Qt::Key_Right);
        QCOMPARE(e.status(), QStringLiteral("行 1　セル 2「い」　タグ [00:01:34]　前のタグ "
                                            "[00:01:00]　差 +340 ms"));
        e.key(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(e.tag(2), QStringLiteral("[00:01:35]"));
        QVERIFY(e.status().endsWith(QStringLiteral("差 +350 ms")));
        e.key(Qt::Key_Delete);
        QCOMPARE(e.status(), QStringLiteral("行 1　セル 2「い」　タグ なし　前のタグ [00:01:00]"));
        e.run("mnuTextView");
        QCOMPARE(e.status(), QString());
        e.run("mnuEditView");
        QCOMPARE(e.status(), CellStatusText(e.doc, e.doc.state.CursorIndex));
        QVERIFY(!e.status().isEmpty());
    }

    // On "[00:01:00]あ[00:01:50]い[00:01:60]う[00:01:60]え[00:05:00]お[00:02:99]か" (cells 1-6,
    // 7 the line end), or on "[00:02:90]あ" for the end of the media; the media is `media` ms
    // long (0: unknown).
    void nudgeStaysBetweenTheNeighbours_data() {
        QTest::addColumn<bool>("shortText");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("media");
        QTest::addColumn<int>("result"); // -1: no move
        QTest::newRow("later") << false << 2 << 10 << 0 << 1510;
        QTest::newRow("earlier") << false << 2 << -10 << 0 << 1490;
        QTest::newRow("onto the next tag") << false << 2 << 100 << 0 << 1600;
        QTest::newRow("the next tag is in the way") << false << 3 << 10 << 0 << -1;
        QTest::newRow("the tag before is in the way") << false << 4 << -10 << 0 << -1;
        QTest::newRow("the first tag stops at zero") << false << 1 << -2000 << 0 << 0;
        QTest::newRow("out of order: not pulled back across") << false << 5 << -10 << 0 << -1;
        QTest::newRow("out of order: not further on") << false << 5 << 10 << 0 << -1;
        QTest::newRow("untagged line end") << false << 7 << 10 << 0 << -1;
        QTest::newRow("the end of the media, to the hundredth") << true << 1 << 1000 << 3005 << 3000;
        QTest::newRow("at the end of the media") << true << 1 << 10 << 2900 << -1;
    }
    void nudgeStaysBetweenTheNeighbours() {
        QFETCH(bool, shortText);
        QFETCH(int, cell);
        QFETCH(int, delta);
        QFETCH(int, media);
        QFETCH(int, result);
        Settings settings = DefaultSettings();
        FixedCellMetrics metrics;
        LyricsDocument doc(metrics, CellLayoutFrom(settings));
        LoadLyricsText(doc, shortText ? QStringLiteral("[00:02:90]あ")
                                  : QStringLiteral("[00:01:00]あ[00:01:50]い[00:01:60]う"
                                                   "[00:01:60]え[00:05:00]お[00:02:99]か"));
        const std::optional<int> got = NudgedTagMs(doc, cell, delta, media);
        QCOMPARE(got.value_or(-1), result);
    }

    // With the frame on た of 承, the nudge keys move た (between け and ま), the status bar
    // names た with its tag and the time since け, and hovering shows every mora's time. After
    // the reading, the tag before る is わ's.
    void onAMoraTheNudgeStatusAndTipActOnTheMora() {
        Editor e;
        e.load(QStringLiteral("[00:05:00]承[00:08:00]る\n\n"
                              "@Ruby1=承,う[00:00:50]け[00:01:00]た[00:01:50]ま[00:02:00]わ\n"));
        QCOMPARE(e.doc.rubies.size(), 1u);
        e.key(Qt::Key_Right);
        e.key(Qt::Key_Right);
        QCOMPARE(e.doc.state.CursorMora, 2);
        QCOMPARE(e.status(), QStringLiteral("行 1　セル 1「承」　ルビ 3「た」　タグ [00:06:00]　"
                                            "前のタグ [00:05:50]　差 +500 ms"));
        e.key(Qt::Key_Right, Qt::AltModifier);
        e.key(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(e.doc.rubies[0].morae[2].tag, QStringLiteral("[00:06:02]"));
        QCOMPARE(e.tag(1), QStringLiteral("[00:05:00]"));
        QVERIFY(e.status().endsWith(
            QStringLiteral("タグ [00:06:02]　前のタグ [00:05:50]　差 +520 ms")));
        e.key(Qt::Key_Z, Qt::ControlModifier); // both presses are one step
        QCOMPARE(e.doc.rubies[0].morae[2].tag, QStringLiteral("[00:06:00]"));
        QVERIFY(!e.context->edits.canUndo());
        // Between the morae around it.
        QCOMPARE(NudgedTagMs(e.doc, 1, -2000, 0, 2).value_or(-1), 5500);
        QCOMPARE(NudgedTagMs(e.doc, 1, +2000, 0, 2).value_or(-1), 6500);
        // The base's tag stops at its second mora.
        QCOMPARE(NudgedTagMs(e.doc, 1, +2000, 0, 0).value_or(-1), 5500);

        CellCanvas* canvas = e.window->canvas();
        QCOMPARE(canvas->toolTipAt(canvas->cellRect(1).center()),
                 QStringLiteral("う [00:05:00]\nけ [00:05:50]\nた [00:06:00]\nま [00:06:50]\n"
                                "わ [00:07:00]"));
        // Over a mora of the reading: that mora's tag.
        const QRect band = canvas->rubyRect(e.doc.rubies[0]);
        QString overMa;
        for (int x = band.left(); x <= band.right() && overMa.isEmpty(); ++x)
            if (canvas->moraAt(QPoint(x, band.center().y())) == std::make_pair(1, 3))
                overMa = canvas->toolTipAt(QPoint(x, band.center().y()));
        QCOMPARE(overMa, QStringLiteral("ま [00:06:50]"));

        e.key(Qt::Key_Right);
        e.key(Qt::Key_Right);
        e.key(Qt::Key_Right); // past わ: る
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QCOMPARE(e.status(), QStringLiteral("行 1　セル 2「る」　タグ [00:08:00]　前のタグ "
                                            "[00:07:00]　差 +1000 ms"));
    }

    // Alt+→ three times and Alt+← once on one cell: one undo step. The keys are in the Tools
    // menu and no other command has them.
    void nudgeKeysOnOneCellAreOneUndoStep() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:02:00]い[00:03:00]う"));
        QMenu* tools = e.window->findChild<QMenu*>(QStringLiteral("mnuTool"));
        for (const char* name : {"mnuNudgeEarlier", "mnuNudgeLater", "mnuNudgeReplay"})
            QVERIFY(tools->actions().contains(e.window->action(name)));
        for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right}) {
            const QKeySequence sequence(Qt::ALT | k);
            int holders = 0;
            for (QAction* a : e.window->findChildren<QAction*>())
                holders += a->shortcuts().contains(sequence);
            QCOMPARE(holders, 1);
        }

        e.key(Qt::Key_Right);
        for (int i = 0; i < 3; ++i)
            e.key(Qt::Key_Right, Qt::AltModifier);
        e.key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QCOMPARE(e.tag(2), QStringLiteral("[00:02:02]"));
        QVERIFY(e.doc.state.Modified);
        e.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.tag(2), QStringLiteral("[00:02:00]"));
        QVERIFY(!e.doc.state.Modified);
        QVERIFY(!e.context->edits.canUndo());

        // Another cell is another step.
        e.key(Qt::Key_Right, Qt::AltModifier);
        e.key(Qt::Key_Right);
        e.key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(e.tag(3), QStringLiteral("[00:02:99]"));
        e.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.tag(3), QStringLiteral("[00:03:00]"));
        QCOMPARE(e.tag(2), QStringLiteral("[00:02:01]"));

        // The text view would write its own text over the change: the keys do nothing there.
        e.run("mnuTextView");
        QVERIFY(!e.window->action("mnuNudgeLater")->isEnabled());
        e.run("mnuEditView");
        QVERIFY(e.window->action("mnuNudgeLater")->isEnabled());
    }

    void nudgeReplaysFromASecondBeforeTheTagWhileTheChoiceIsOn() {
        Editor e;
        e.load(QStringLiteral("[00:01:00]あ[00:03:00]い"));
        QVERIFY(e.open(tone));
        e.key(Qt::Key_Right); // seeks to 3.00
        QCOMPARE(e.label1(), QStringLiteral("00:03:00"));
        QAction* replay = e.window->action("mnuNudgeReplay");
        QVERIFY(!replay->isChecked());
        e.key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(e.tag(2), QStringLiteral("[00:02:99]"));
        QCOMPARE(e.label1(), QStringLiteral("00:03:00"));
        QCOMPARE(e.player().state(), PlayState::Stopped);

        replay->trigger();
        QVERIFY(e.context->nudge().replayAfterNudge());
        QVERIFY(LoadNudgeReplay());
        e.key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(e.tag(2), QStringLiteral("[00:02:98]"));
        QCOMPARE(e.label1(), QStringLiteral("00:01:98"));
        QCOMPARE(e.player().state(), PlayState::Running);
        QVERIFY(runUntil([&] { return e.label1() >= QStringLiteral("00:02:20"); }, 5000));
        e.run("mnuPause");
        QCOMPARE(e.doc.state.CursorIndex, 2);

        // The choice outlives the editor; on is what a new user gets.
        replay->trigger();
        QVERIFY(!LoadNudgeReplay());
        QFile::remove(TimingStatePath());
        QVERIFY(LoadNudgeReplay());
        test::EditorFixture fresh;
        QVERIFY(fresh.window->action("mnuNudgeReplay")->isChecked());
    }

    void loopShowsInTheTransportWhileOn() {
        Editor e;
        e.load(QStringLiteral("[00:00:50]あい\n[00:01:10]う"));
        QVERIFY(e.open(tone));
        QLabel* mark = e.window->transportPanel()->loopLabel();
        QCOMPARE(mark->text(), QStringLiteral("ループ"));
        QVERIFY(!mark->isVisible());
        e.run("mnuLoopLine");
        QVERIFY(mark->isVisible());
        // Beside the speed, not over it or over the media name.
        QVERIFY(mark->geometry().right() < e.window->transportPanel()->speedLabel()->x());
        QVERIFY(e.window->transportPanel()->mediaNameLabel()->geometry().right() < mark->x());
        e.run("mnuLoopLine");
        QVERIFY(!mark->isVisible());
        e.run("mnuPause");
    }

    // The beat mark lights for a moment at each click; the counts follow the track and the keys.
    void latencyTestShowsEachClickAndThePresses() {
        Editor e;
        LatencyDialog d(e.context->parts(), MediaPlayer::Output::Headless, e.window);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const double first = d.calibration().clickTimes().front();
        QCOMPARE(d.progressText(), QStringLiteral("クリック 0 / 16　押した回数 0"));
        d.showPosition(first - 0.01);
        QVERIFY(!d.beatLit());
        d.showPosition(first + 0.05);
        QVERIFY(d.beatLit());
        QCOMPARE(d.progressText(), QStringLiteral("クリック 1 / 16　押した回数 0"));
        d.showPosition(first + 0.2);
        QVERIFY(!d.beatLit());

        // Played for real: the player's reports light the mark, and a press is counted.
        QVERIFY(d.start());
        QVERIFY(runUntil([&] { return d.beatLit(); }, 5000));
        QTest::keyClick(&d, Qt::Key_Space);
        QVERIFY(runUntil([&] { return !d.beatLit(); }, 2000));
        QVERIFY(d.progressText().startsWith(QStringLiteral("クリック 1 / 16")));
        QVERIFY(d.progressText().endsWith(QStringLiteral("押した回数 1")));
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("LatencyProgress"))->text(), d.progressText());
        d.reject();
    }
};

QTEST_MAIN(TimingAidsTest)
#include "tst_timingaids.moc"
