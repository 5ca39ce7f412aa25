// The transport panel and the video window as real widgets, without a player: what they show
// and which signals the user's actions give.

#include "ui/fonts.h"
#include "player/dragtipslider.h"
#include "player/transportpanel.h"
#include "player/videowindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace utamark;

namespace {

// Records the panel's signals in the order they came.
struct SignalLog {
    // Each entry is one signal rendered as text, so a test compares the whole sequence in one
    // QStringList comparison, including the order of a value signal and the focus request that
    // follows it.
    QStringList entries;
    // The connections have no context object, so they stay on the panel while it lives; in every
    // test the log is declared after the panel and only read while both exist.
    explicit SignalLog(TransportPanel& p) {
        // The seconds are formatted with %1 of a double, so 1.0 reads "seek 1" and 29.5 reads
        // "seek 29.5", which is the form the tests expect.
        QObject::connect(&p, &TransportPanel::seekRequested,
                         [this](double s) { entries << QStringLiteral("seek %1").arg(s); });
        QObject::connect(&p, &TransportPanel::volumeChanged,
                         [this](int v) { entries << QStringLiteral("volume %1").arg(v); });
        QObject::connect(&p, &TransportPanel::rateChanged,
                         [this](int r) { entries << QStringLiteral("rate %1").arg(r); });
        QObject::connect(&p, &TransportPanel::focusReturnRequested,
                         [this] { entries << QStringLiteral("focus"); });
        // The generic lambda accepts any parameterless panel signal as a member pointer, so the
        // six button signals share one connection form; name points to a string literal, so
        // capturing the pointer is enough.
        const auto button = [this, &p](auto signal, const char* name) {
            QObject::connect(&p, signal, [this, name] { entries << QLatin1String(name); });
        };
        button(&TransportPanel::playClicked, "play");
        button(&TransportPanel::pauseClicked, "pause");
        button(&TransportPanel::stopClicked, "stop");
        button(&TransportPanel::rewindClicked, "rewind");
        button(&TransportPanel::forwardClicked, "forward");
        button(&TransportPanel::displayClicked, "display");
    }
};

// Asks the slider's style where it draws the handle, so a mouse press lands on the thumb and
// starts a drag rather than a page step.
QPoint handleCentre(DragTipSlider* s) {
    QStyleOptionSlider option;
    option.initFrom(s);
    option.orientation = s->orientation();
    option.minimum = s->minimum();
    option.maximum = s->maximum();
    option.sliderPosition = s->sliderPosition();
    option.sliderValue = s->value();
    // A horizontal slider appears flipped when exactly one of inverted appearance and
    // right-to-left is set, since the two cancel; a vertical one runs bottom up unless inverted
    // appearance is set. Without this, the handle rect could be computed at the wrong end.
    option.upsideDown = s->orientation() == Qt::Horizontal
                            ? s->invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !s->invertedAppearance();
    option.subControls = QStyle::SC_SliderHandle;
    return s->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s)
        .center();
}

} // namespace

class TransportPanelTest : public QObject {
    Q_OBJECT

private slots:
    // initTestCase runs once before the first test function, so every panel below is built after
    // InstallFontSubstitutes has been called.
    void initTestCase() { InstallFontSubstitutes(); }

    // The volume tip shows 10 because the slider starts at level 0 and the tip is 10 minus the
    // level, as volumeLevels_data shows; level 0 maps to volume 0, matching currentVolume.
    void startsWithZeroTimesAndOnlySlidersTakeFocus() {
        TransportPanel p;
        QCOMPARE(p.objectName(), QStringLiteral("Frame1"));
        QCOMPARE(p.currentTimeLabel()->text(), QStringLiteral("00:00:00"));
        QCOMPARE(p.totalTimeLabel()->text(), QStringLiteral("00:00:00"));
        QCOMPARE(p.findChild<QLabel*>("Label3")->text(), QStringLiteral("/"));
        QCOMPARE(p.mediaNameLabel()->text(), QString());
        QCOMPARE(p.seekBar()->toolTip(), QStringLiteral("[00:00:00]"));
        QCOMPARE(p.volumeSlider()->toolTip(), QStringLiteral("音量：10"));
        QCOMPARE(p.rateSlider()->toolTip(), QStringLiteral("再生速度：100%"));
        QCOMPARE(p.seekBar()->maximum(), 0);
        QCOMPARE(p.currentVolume(), 0);
        // Each name doubles as the failure message, so a missing child is reported by name.
        for (const char* name : {"Toolbar2", "Slider1", "Slider2", "Slider3", "Picture3", "Line1",
                                 "Label1", "Label2", "Label3", "Label4"})
            QVERIFY2(p.findChild<QWidget*>(name), name);

        // Visibility and the toolbar's five actions are checked only after the panel is exposed,
        // since isVisible is false for any widget whose window was never shown.
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QVERIFY(p.rateSlider()->isVisible());
        QCOMPARE(p.speedLabel()->text(), QStringLiteral("速度 100%"));
        QCOMPARE(p.transportToolBar()->actions().size(), 5);
        // qobject_cast also matches subclasses of QSlider, so the seek, volume and rate sliders
        // are all skipped; every other child must refuse focus, and a failure names the widget and
        // its class.
        for (QWidget* w : p.findChildren<QWidget*>()) {
            if (qobject_cast<QSlider*>(w))
                continue;
            QVERIFY2(w->focusPolicy() == Qt::NoFocus,
                     qPrintable(w->objectName() + " " + w->metaObject()->className()));
        }
    }

    // The tag and text are minutes:seconds:hundredths. Worked rows: 0.987 s is 987 ms with
    // hundredths 98, cut off rather than rounded up to 99; 59.999 s is 59999 ms and reads
    // 00:59:99; 6000 s is 100 minutes, so the minutes field grows to three digits.
    void positionReportMovesSeekBarAndCurrentTime_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::newRow("987 ms") << 0.987 << 987 << "[00:00:98]"
                                << "00:00:98";
        // The row names state that exact half milliseconds go to the even millisecond: 0.0025 and
        // 0.0015 both give 2, and 1.0005 gives 1000.
        QTest::newRow("half ms down to even") << 0.0025 << 2 << "[00:00:00]"
                                              << "00:00:00";
        QTest::newRow("half ms up to even") << 0.0015 << 2 << "[00:00:00]"
                                            << "00:00:00";
        QTest::newRow("half ms at 1 s") << 1.0005 << 1000 << "[00:01:00]"
                                        << "00:01:00";
        QTest::newRow("last hundredth") << 59.999 << 59999 << "[00:59:99]"
                                        << "00:59:99";
        QTest::newRow("100 minutes") << 6000.0 << 6000000 << "[100:00:00]"
                                     << "100:00:00";
    }
    // The 6000000 ms length leaves room for every row. The log must stay empty because a position
    // report from the player is not a user seek.
    void positionReportMovesSeekBarAndCurrentTime() {
        QFETCH(double, seconds);
        QFETCH(int, value);
        QFETCH(QString, tag);
        QFETCH(QString, text);
        TransportPanel p;
        p.setMedia(QStringLiteral("long.mpg"), QStringLiteral("100:00:00"), 6000000);
        SignalLog log(p);
        p.showPosition(seconds);
        QCOMPARE(p.seekBar()->value(), value);
        QCOMPARE(p.seekBar()->toolTip(), tag);
        // dragText is the text of the tip shown while dragging; it must match the tooltip for
        // every position.
        QCOMPARE(p.seekBar()->dragText(), tag);
        QCOMPARE(p.currentTimeLabel()->text(), text);
        QCOMPARE(log.entries, QStringList());
    }

    // The labels keep the 24-point display font and widen for a text that needs more room,
    // inside the display and clear of the "/".
    void timeTextsFitTheirLabels() {
        TransportPanel p;
        // The three labels are then measured with this font's metrics, so the family and size must
        // be right first.
        const QFont f = p.currentTimeLabel()->font();
        QCOMPARE(f.family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(f.pointSize(), 24);
        QLabel* slash = p.findChild<QLabel*>("Label3");
        for (const QString& time : {QStringLiteral("00:00:00"), QStringLiteral("100:00:00")}) {
            p.setMedia(QStringLiteral("a.mpg"), time, 6000000);
            // The eight-character text pairs with position 0 and the nine-character text with 6000
            // s, so the current and total labels carry equally wide texts in each pass.
            p.showPosition(time.size() == 8 ? 0.0 : 6000.0);
            const QRect display = p.findChild<QWidget*>("Picture3")->rect();
            for (QLabel* l : {p.currentTimeLabel(), p.totalTimeLabel(), slash}) {
                const QFontMetrics fm(l->font());
                QVERIFY2(l->width() >= fm.horizontalAdvance(l->text()), qPrintable(l->text()));
                QVERIFY(l->height() >= fm.height() - fm.descent()); // digits have no descenders
                QVERIFY(display.left() <= l->x() && l->geometry().right() <= display.right());
            }
            // Approximates the drawn text as a one-pixel strip of the text's advance width,
            // centred on the label; only horizontal overlap with the slash matters, so y is fixed
            // at 0.
            const auto inkOf = [](QLabel* l) {
                const int w = l->fontMetrics().horizontalAdvance(l->text());
                return QRect(l->geometry().center().x() - w / 2, 0, w, 1);
            };
            QVERIFY(!inkOf(p.currentTimeLabel()).intersects(inkOf(slash)));
            QVERIFY(!inkOf(p.totalTimeLabel()).intersects(inkOf(slash)));
        }
    }

    // Before and after a long media file widens the time display.
    void partsDoNotOverlapAndStretchWithTheWindow() {
        TransportPanel p;
        // The first argument sets the width, which ends 13 pixels wider, at a fixed height of 76;
        // the toolbar's right edge must end at the second argument, 916.
        p.stretchToWindow(900, 916);
        QCOMPARE(p.width(), 900 + 13);
        QCOMPARE(p.height(), 76);
        // The layout checks run once for a short total and again after a three-digit-minute total
        // has widened the display.
        for (const QString& total : {QStringLiteral("03:00:00"), QStringLiteral("120:00:00")}) {
            p.setMedia(QStringLiteral("a.mpg"), total, 7200000);
            const QRect display = p.findChild<QWidget*>("Picture3")->geometry();
            const QRect volume = p.volumeSlider()->geometry();
            const QRect bar = p.transportToolBar()->geometry();
            const QRect seek = p.seekBar()->geometry();
            QVERIFY(display.right() < volume.left());
            QVERIFY(volume.right() < bar.left());
            // The toolbar may sit above or below the seek bar; only their vertical ranges must not
            // meet.
            QVERIFY(bar.bottom() < seek.top() || bar.top() > seek.bottom());
            QVERIFY(display.bottom() < seek.top());
            QVERIFY(seek.bottom() < p.height());
            QVERIFY(bar.height() >= p.transportToolBar()->sizeHint().height());
            QCOMPARE(bar.right() + 1, 916);
        }
    }

    void userMovesOfSeekBarSeekThenReturnFocus() {
        TransportPanel p;
        p.setMedia(QStringLiteral("a.wav"), QStringLiteral("01:00:00"), 60000);
        SignalLog log(p);
        // With a 60000 ms range, one Right key press moves the value to 1000, so a single step is
        // 1000 ms; it gives a seek of 1 s and then a focus-return request, in that order.
        QTest::keyClick(p.seekBar(), Qt::Key_Right);
        QCOMPARE(p.seekBar()->value(), 1000);
        QCOMPARE(p.seekBar()->toolTip(), QStringLiteral("[00:01:00]"));
        QCOMPARE(log.entries, QStringList({"seek 1", "focus"}));

        log.entries.clear();
        // setValue alone logs nothing; triggerAction acts like a user step, giving 30500 − 1000 =
        // 29500 ms, that is, a seek to 29.5 s.
        p.seekBar()->setValue(30500);
        p.seekBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(log.entries, QStringList({"seek 29.5", "focus"}));

        // Program changes are not moves: a new, shorter file pulls the thumb back silently.
        log.entries.clear();
        // Shrinking the range to 10000 ms clamps the thumb from 29500, and resetPosition then puts
        // it at 0; neither change may emit a seek.
        p.setMedia(QStringLiteral("b.wav"), QStringLiteral("00:10:00"), 10000);
        p.resetPosition();
        QCOMPARE(p.seekBar()->value(), 0);
        QCOMPARE(log.entries, QStringList());
    }

    void draggingTheSeekBarSeeksAtEachStepWithATipBesideTheThumb() {
        TransportPanel p;
        p.setMedia(QStringLiteral("a.wav"), QStringLiteral("01:00:00"), 60000);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QList<double> seeks;
        connect(&p, &TransportPanel::seekRequested, [&seeks](double s) { seeks << s; });
        DragTipSlider* s = p.seekBar();

        // The press must hit the handle so that isSliderDown becomes true; a press beside it would
        // page-step instead of starting a drag.
        const QPoint start = handleCentre(s);
        QTest::mousePress(s, Qt::LeftButton, {}, start);
        QVERIFY(s->isSliderDown());
        // Each 40-pixel move must give one seek at the slider's value in seconds. QTRY is needed
        // because the tooltip appears through the event loop.
        for (int dx : {40, 80, 120}) {
            QTest::mouseMove(s, start + QPoint(dx, 0));
            QVERIFY(s->value() > 0);
            QCOMPARE(seeks.last(), s->value() / 1000.0);
            QCOMPARE(s->dragText(), s->toolTip());
            QTRY_COMPARE(QToolTip::text(), s->dragText());
        }
        // Three moves give exactly three seeks, so the press itself requests none.
        QCOMPARE(seeks.size(), 3);
        QTest::mouseRelease(s, Qt::LeftButton, {}, start + QPoint(120, 0));
        // Releasing the mouse must hide the drag tip; QTRY waits for the event loop to hide it.
        QTRY_VERIFY(!QToolTip::isVisible());
        QCOMPARE(p.currentTimeLabel()->text(), QStringLiteral("00:00:00")); // the player moves it
    }

    void volumeLevels_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("volume");
        QTest::addColumn<QString>("tip");
        // The volume for each slider level 0..10: levels 0 to 2 all give 0, then the values fall
        // to −10000 at level 10. The tip is 10 minus the level, so level 4 gives −400 with tip 6.
        const int table[] = {0, 0, 0, -100, -400, -700, -1000, -2000, -5000, -7000, -10000};
        for (int v = 0; v <= 10; ++v)
            QTest::addRow("%d", v) << v << table[v] << QStringLiteral("音量：%1").arg(10 - v);
    }
    void volumeLevels() {
        QFETCH(int, level);
        QFETCH(int, volume);
        QFETCH(QString, tip);
        QCOMPARE(TransportPanel::VolumeForLevel(level), volume);

        // Down moves the thumb down, towards silence; level 0 is reached with Up from 1.
        TransportPanel p;
        // Starting one step from the target makes a single key press land on it. Down raises the
        // value here, so level 0, having nothing below it, is reached by Up from 1.
        p.volumeSlider()->setValue(level == 0 ? 1 : level - 1);
        SignalLog log(p);
        QTest::keyClick(p.volumeSlider(), level == 0 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(p.volumeSlider()->value(), level);
        QCOMPARE(log.entries, QStringList({QStringLiteral("volume %1").arg(volume), "focus"}));
        QCOMPARE(p.volumeSlider()->toolTip(), tip);
        QCOMPARE(p.volumeSlider()->dragText(), tip);
        // currentVolume must follow the table entry for the level just reached.
        QCOMPARE(p.currentVolume(), volume);
    }

    // A value set by the program emits nothing; applyVolume then sends the volume for the slider's
    // level, 4 giving −400, and sets the tip to 10 − 4 = 6.
    void applyingTheVolumeReportsTheSliderWithoutMovingIt() {
        TransportPanel p;
        SignalLog log(p);
        p.volumeSlider()->setValue(4);
        QCOMPARE(log.entries, QStringList());
        p.applyVolume();
        QCOMPARE(log.entries, QStringList({"volume -400"}));
        QCOMPARE(p.volumeSlider()->toolTip(), QStringLiteral("音量：6"));
    }

    void rateSliderGivesPercentInTenStepsDownToHalf() {
        TransportPanel p;
        SignalLog log(p);
        // One Down step lowers the rate by 10 percent, from 100 to 90; End goes to the lowest end,
        // 50.
        QTest::keyClick(p.rateSlider(), Qt::Key_Down);
        QCOMPARE(p.speedLabel()->text(), QStringLiteral("速度 90%"));
        QTest::keyClick(p.rateSlider(), Qt::Key_End);
        QCOMPARE(log.entries, QStringList({"rate 90", "focus", "rate 50", "focus"}));
        QCOMPARE(p.rateSlider()->toolTip(), QStringLiteral("再生速度：50%"));
        QCOMPARE(p.rateSlider()->dragText(), QStringLiteral("再生速度：50%"));
        QCOMPARE(p.speedLabel()->text(), QStringLiteral("速度 50%"));

        // The speed keys step the same slider and stop at its ends.
        log.entries.clear();
        // The expected entries fit a rate of 100 − 10 × level held to 50..100: 9 asks for 10 and
        // stops at 50, and −1 asks for 110 and stops at 100. Each call emits a rate and a focus
        // request even when the value does not change.
        p.setRateLevel(9);
        p.setRateLevel(0);
        p.setRateLevel(-1);
        QCOMPARE(log.entries,
                 QStringList({"rate 50", "focus", "rate 100", "focus", "rate 100", "focus"}));
        QCOMPARE(p.rateSlider()->toolTip(), QStringLiteral("再生速度：100%"));
        QCOMPARE(p.speedLabel()->text(), QStringLiteral("速度 100%"));
        QCOMPARE(p.currentRate(), 100);
    }

    // With the rate slider shown beside the volume slider, the five buttons still show at the
    // main window's smallest width (the panel starts 8 pixels left of the window): without
    // their captions when these do not fit, with them in a wide window.
    void allButtonsShowAtTheSmallestWindowWidth() {
        // The panel at x = −8 is stretched to the 620-pixel window; every toolbar button must then
        // lie inside the window's rect.
        QWidget window;
        window.resize(620, 200);
        auto* p = new TransportPanel(&window);
        p->move(-8, 0);
        p->stretchToWindow(620, 620);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Waits for the fifth button, since the toolbar lays out its buttons only after the window
        // is shown.
        QTRY_VERIFY(p->transportToolBar()->widgetForAction(p->transportToolBar()->actions()[4])->isVisible());
        for (QAction* a : p->transportToolBar()->actions()) {
            QWidget* button = p->transportToolBar()->widgetForAction(a);
            QVERIFY2(button && button->isVisible(), qPrintable(a->text()));
            const QRect inWindow(button->mapTo(&window, QPoint(0, 0)), button->size());
            QVERIFY2(window.rect().contains(inWindow), qPrintable(a->text()));
        }
        // At 1000 pixels the captions fit, so the buttons show text under the icon.
        window.resize(1000, 200);
        p->stretchToWindow(1000, 1000);
        QCOMPARE(p->transportToolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    void toolBarButtonsAreToldApartByCaption() {
        TransportPanel p;
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        SignalLog log(p);
        QToolBar* bar = p.transportToolBar();
        QStringList captions;
        // Each action must have an icon and is clicked in order, so the log order must match the
        // caption order.
        for (QAction* a : bar->actions()) {
            captions << a->text();
            QVERIFY(!a->icon().isNull());
            QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
        }
        QCOMPARE(captions, QStringList({"巻戻し", "再生", "一時停止", "停止", "早送り"}));
        QCOMPARE(log.entries, QStringList({"rewind", "play", "pause", "stop", "forward"}));

        // The caption decides, not the button's place.
        log.entries.clear();
        // The first action, given the stop caption, emits stop; the second, whose caption differs
        // from a known one only by a trailing space, emits nothing, so the match is on the exact
        // text.
        bar->actions().at(0)->setText(QStringLiteral("停止"));
        bar->actions().at(1)->setText(QStringLiteral("再生 "));
        bar->actions().at(0)->trigger();
        bar->actions().at(1)->trigger();
        QCOMPARE(log.entries, QStringList({"stop"}));
    }

    void clickOnTheTimeDisplay() {
        TransportPanel p;
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        SignalLog log(p);
        // The click point lies inside the display widget; both the display and the current-time
        // label must give one display signal each.
        QTest::mouseClick(p.findChild<QWidget*>("Picture3"), Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseClick(p.currentTimeLabel(), Qt::LeftButton);
        QCOMPARE(log.entries, QStringList({"display", "display"}));
    }

    void openingAndClearingMedia() {
        TransportPanel p;
        p.setMedia(QStringLiteral("とても長い曲の名前.mp3"), QStringLiteral("03:25:50"), 205500);
        QCOMPARE(p.totalTimeLabel()->text(), QStringLiteral("03:25:50"));
        QCOMPARE(p.mediaNameLabel()->text(), QStringLiteral("とても長い曲の名前.mp3"));
        QCOMPARE(p.mediaNameLabel()->toolTip(), QStringLiteral("とても長い曲の名前.mp3"));
        // The name label must be at least as wide as its text's advance, even for a long name.
        QVERIFY(p.mediaNameLabel()->width() >=
                p.mediaNameLabel()->fontMetrics().horizontalAdvance(p.mediaNameLabel()->text()));
        QCOMPARE(p.seekBar()->maximum(), 205500);
        // A nonzero position is set first so that resetPosition has something to undo.
        p.showPosition(100.0);

        p.resetPosition(); // the stop command: the total time and the name stay
        QCOMPARE(p.currentTimeLabel()->text(), QStringLiteral("00:00:00"));
        QCOMPARE(p.seekBar()->value(), 0);
        QCOMPARE(p.totalTimeLabel()->text(), QStringLiteral("03:25:50"));

        p.showPosition(100.0);
        // Unlike resetPosition, clearMedia also clears the name, its tooltip, the total time and
        // the seek range.
        p.clearMedia();
        QCOMPARE(p.mediaNameLabel()->text(), QString());
        QCOMPARE(p.mediaNameLabel()->toolTip(), QString());
        QCOMPARE(p.currentTimeLabel()->text(), QStringLiteral("00:00:00"));
        QCOMPARE(p.totalTimeLabel()->text(), QStringLiteral("00:00:00"));
        QCOMPARE(p.seekBar()->maximum(), 0);
        QCOMPARE(p.seekBar()->value(), 0);
    }

    void videoWindowIsAFixedUntitledToolWindow() {
        QWidget main;
        VideoWindow v(&main);
        QCOMPARE(v.objectName(), QStringLiteral("Form5"));
        QCOMPARE(v.picture()->objectName(), QStringLiteral("Picture1"));
        QCOMPARE(v.windowTitle(), QStringLiteral("Form5"));
        const Qt::WindowFlags flags = v.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
            QVERIFY(!flags.testFlag(button));

        // Both native ids exist before the window is shown, as the following !isVisible check
        // confirms.
        QVERIFY(v.videoWindowId() != 0);
        QVERIFY(v.picture()->internalWinId() != 0);
        QVERIFY(!v.isVisible());

        v.setMediaName(QStringLiteral("movie.mpg"));
        QCOMPARE(v.windowTitle(), QStringLiteral("movie.mpg"));

        main.show();
        v.showTopmost();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // The frame size is only known after the window system has placed the frame, hence QTRY;
        // the outer size must equal kOuterSize, and equal minimum and maximum sizes keep it fixed.
        QTRY_COMPARE(v.frameGeometry().size(), VideoWindow::kOuterSize);
        QCOMPARE(v.minimumSize(), v.maximumSize());
        QCOMPARE(v.picture()->geometry(), v.rect());
        QCOMPARE(v.picture()->palette().color(QPalette::Window), QColor(Qt::black));
    }

    void closingOnlyHidesWhileTheMainWindowIsOpen() {
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        VideoWindow v(&main);
        QSignalSpy hidden(&v, &VideoWindow::hiddenByCloseRequest);
        v.showTopmost();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        const qint64 id = v.videoWindowId();

        // While the main window is visible, close is refused: it returns false, hides the window
        // and emits hiddenByCloseRequest once; showing it again keeps the same native id.
        QVERIFY(!v.close());
        QVERIFY(!v.isVisible());
        QCOMPARE(hidden.size(), 1);
        v.showTopmost(); // the same window comes back
        QVERIFY(v.isVisible());
        QCOMPARE(v.videoWindowId(), id);

        // Once the main window is hidden, close is accepted and emits no further
        // hiddenByCloseRequest.
        main.hide();
        QVERIFY(v.close());
        QVERIFY(!v.isVisible());
        QCOMPARE(hidden.size(), 1);
    }

    void videoWindowHandsTheActivationBack() {
        QWidget main;
        QWidget other;
        main.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        VideoWindow v(&main);
        v.showTopmost();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // Showing the video window must leave the main window active.
        QTRY_COMPARE(QApplication::activeWindow(), &main);

        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        // A click on the picture while another window is active must hand activation to the main
        // window, not back to the other one.
        QTest::mouseClick(v.picture(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::activeWindow(), &main);
    }
};

// QTEST_MAIN builds a QApplication, which these widget tests need.
QTEST_MAIN(TransportPanelTest)
#include "tst_transportpanel.moc"
