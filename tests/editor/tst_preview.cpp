// The karaoke preview in the editor, with the real player (no sound output) on a generated tone:
// entering and leaving it, its look, what drives it and what restarts it.

#include "common/editorfixture.h"
#include "common/readingrows.h"
#include "common/testmedia.h"
#include "editor/cellcanvas.h"
#include "editor/karaokepreview.h"
#include "editor/tagadjustdialog.h"
#include "lyrics/timetag.h"
#include "lyrics/writer.h"
#include "player/dragtipslider.h"
#include "player/transportpanel.h"
#include "settingsui/settingscommands.h"
#include "ui/colors.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QImage>
#include <QTest>
#include <QTextCursor>
#include <QWheelEvent>

using namespace utamark;

namespace {

// あい / う with five tags: cells あ い ↓ | う ↓.
const QString kExample =
    QStringLiteral("[00:01:00]あ[00:01:50]い[00:02:00]\n[00:03:00]う[00:03:50]");

QString tone; // 5 s
QTemporaryDir mediaDir;

struct Editor : test::EditorFixture {
    KaraokePreview& preview() { return context->preview(); }
    LineLabel* label() { return preview().lineLabel(); }
    CellCanvas* canvas() { return window->canvas(); }
    MediaPlayer& player() { return *playback->player(); }
    void key(Qt::Key k) { QTest::keyClick(window->windowHandle(), k); }
    // A position report, as a seek while paused gives one.
    void at(double seconds) { player().setCurrentPosition(seconds); }
    // One letter per cell: d dark, l lit, s sung.
    QString shades() {
        QString out;
        for (int i = 1; i <= doc.state.LastCell; ++i) {
            const PreviewShade s = preview().display().shade(i);
            out += s == PreviewShade::Active ? u's' : s == PreviewShade::ActiveLine ? u'l' : u'd';
        }
        return out;
    }
    void wheel(int delta) {
        const QPoint p(2, 2);
        QWheelEvent e(p, canvas()->mapToGlobal(p), {}, QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &e);
    }
    // How many of the six tag tools are enabled.
    int tagToolsEnabled() {
        int n = 0;
        for (const char* name : {"Toolbar1Button6", "Toolbar1Button7", "Toolbar1Button8",
                                 "mnuTagDel", "mnuTagChk", "mnuTagAdj"})
            n += window->action(name)->isEnabled();
        return n;
    }
};

// Counts the colours of a rectangle of the canvas as painted.
int pixelsOf(const QImage& image, const QRect& r, const QColor& c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y) == c;
    return n;
}

// Pixels near white (the sung colour) in a rectangle: a reading's small glyphs are mostly soft
// edges.
int brightPixels(const QImage& image, const QRect& r) {
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::min({c.red(), c.green(), c.blue()}) > 200;
        }
    return n;
}

// 君 (き み) opens the song; 道 (み ち) is sung on the third line.
const QString kSong = QStringLiteral(
    "[00:00:50]君[00:01:00]が[00:01:20]\n[00:01:30]あ[00:01:40]い[00:01:50]\n"
    "[00:01:60]道[00:02:60]へ[00:02:80]\n\n@Ruby1=君,き[00:00:25]み\n@Ruby2=道,み[00:00:50]ち\n");

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InstallFontSubstitutes();
        tone = test::makeTone(QDir(mediaDir.path()), QStringLiteral("tone.wav"), 5);
        QVERIFY(QFile::exists(tone));
    }

    void enteringFromTheStandardViewRestylesTheCells() {
        Editor e;
        e.load(kExample);
        e.views->goToCellAndPlace(2);
        e.tags->toggleAdjustDialog();
        QVERIFY(e.tags->adjustDialogVisible());
        QCOMPARE(e.tagToolsEnabled(), 6);
        e.window->action("mnuPreView")->trigger();

        QCOMPARE(e.views->activeView(), ViewMode::Preview);
        QVERIFY(e.window->findChild<QAbstractButton*>(QStringLiteral("Option3"))->isChecked());
        QCOMPARE(e.tagToolsEnabled(), 0);
        for (QWidget* w : e.tags->adjustDialog().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QVERIFY(!e.canvas()->cursorFrame()->isVisible());
        QVERIFY(e.window->textBox()->isHidden());
        // The text holds the cells: leaving through the standard view rebuilds them from it.
        QCOMPARE(e.window->textBox()->toPlainText() + u'\n', ToLf(CellsToText(e.doc)) + u'\n');
        QCOMPARE(e.label()->objectName(), QStringLiteral("LineLabel"));
        QVERIFY(e.label()->isHidden());
        QCOMPARE(e.label()->geometry(),
                 QRect(e.doc.obj[2].Left + 1, e.doc.obj[2].Top, 0, e.doc.obj[2].Height));
        QCOMPARE(e.label()->caption(), QStringLiteral("い"));
        QCOMPARE(e.shades(), QStringLiteral("ddddd"));
        QVERIFY(e.canvas()->hasFocus());

        // As painted: the preview background, no tag colour and no border, the characters in
        // the inactive colour, the line ends not shown.
        const QImage image = e.canvas()->grab().toImage();
        const QColor back = BgrToColor(e.settings.PreviewBackColor);
        for (int i = 1; i <= e.doc.state.LastCell; ++i) {
            const QRect r = e.canvas()->cellRect(i);
            QCOMPARE(pixelsOf(image, r, BgrToColor(e.settings.TagColor)), 0);
            // No border: the top and bottom rows are background.
            const QRect edges[] = {QRect(r.left(), r.top(), r.width(), 1),
                                   QRect(r.left(), r.bottom(), r.width(), 1)};
            for (const QRect& edge : edges)
                QCOMPARE(pixelsOf(image, edge, back), r.width());
            if (e.doc.IsLineEnd(i)) {
                QCOMPARE(pixelsOf(image, r, back), r.width() * r.height());
            } else {
                QVERIFY(pixelsOf(image, r, back) > r.width() * r.height() / 2);
                QVERIFY(pixelsOf(image, r, BgrToColor(e.settings.InactiveColor)) > 0);
            }
        }
    }

    void leavingGivesTheCellsTheirLookBack_data() {
        QTest::addColumn<int>("to");
        QTest::newRow("standard") << int(ViewMode::Standard);
        QTest::newRow("text") << int(ViewMode::Text);
    }
    void leavingGivesTheCellsTheirLookBack() {
        QFETCH(int, to);
        Editor e;
        e.load(kExample);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        e.at(1.75);
        QVERIFY(e.label()->isVisible());
        e.views->selectView(ViewMode::Standard);
        if (to == int(ViewMode::Text))
            e.views->selectView(ViewMode::Preview), e.views->selectView(ViewMode::Text);
        QCOMPARE(e.tagToolsEnabled(), 6);
        QVERIFY(e.label()->isHidden());
        if (to == int(ViewMode::Standard)) {
            QCOMPARE(e.doc.state.CursorIndex, 2); // the cell current in the preview
            QVERIFY(e.canvas()->cursorFrame()->isVisible());
            QCOMPARE(e.canvas()->cursorFrame()->geometry(), e.canvas()->cellRect(2));
            QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | [00:01:50]い | [00:02:00]↓ | "
                                               "[00:03:00]う | [00:03:50]↓"));
            const QImage image = e.canvas()->grab().toImage();
            QVERIFY(pixelsOf(image, e.canvas()->cellRect(4), BgrToColor(e.settings.TagColor)) > 0);
        }
        // Positions no longer move anything.
        e.at(3.2);
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QVERIFY(!e.doc.state.Modified);
    }

    void enteringFromTheTextViewStartsAtTheCaretsCell() {
        Editor e;
        e.load(kExample);
        e.views->selectView(ViewMode::Text);
        LyricsTextEdit* text = e.window->textBox();
        // An edit in the text view, then the caret on line 2 with nothing selected.
        QTextCursor c = text->textCursor();
        c.movePosition(QTextCursor::End);
        text->setTextCursor(c);
        test::typeText(text, QStringLiteral("\nえ"));
        c = text->textCursor();
        c.movePosition(QTextCursor::Start);
        c.movePosition(QTextCursor::Down);
        text->setTextCursor(c);
        e.views->selectView(ViewMode::Preview);
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | [00:01:50]い | [00:02:00]↓ | "
                                           "[00:03:00]う | [00:03:50]↓ | え | ↓"));
        QCOMPARE(e.doc.state.CursorIndex, 4);
        QCOMPARE(e.doc.state.CurrentLine, 2);
        QCOMPARE(e.label()->caption(), QStringLiteral("う"));
        QCOMPARE(e.label()->pos(), QPoint(e.doc.obj[4].Left + 1, e.doc.obj[4].Top));
        QVERIFY(e.canvas()->isVisible());
        QVERIFY(!e.window->textBox()->isVisible());
    }

    void positionReportsPlayTheWorkedExample() {
        Editor e;
        e.load(kExample);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        const int top = e.canvas()->y();
        e.at(1.0);
        QCOMPARE(e.shades(), QStringLiteral("llldd"));
        // The first character is wiped like the others, from its tag on.
        QVERIFY(e.label()->isVisible());
        QCOMPARE(e.label()->caption(), QStringLiteral("あ"));
        QCOMPARE(e.label()->width(), 0);
        e.at(1.25);
        QCOMPARE(e.label()->width(), e.doc.obj[1].Width / 2);
        e.at(1.5);
        QCOMPARE(e.shades(), QStringLiteral("slldd"));
        QVERIFY(e.label()->isVisible());
        QCOMPARE(e.label()->caption(), QStringLiteral("い"));
        e.at(1.75);
        const Cell& i = e.doc.obj[2];
        QCOMPARE(e.label()->geometry(), QRect(i.Left + 1, i.Top, i.Width / 2, i.Height));
        e.at(2.0);
        QCOMPARE(e.shades(), QStringLiteral("ssldd"));
        QCOMPARE(e.doc.state.CursorIndex, 3);
        QVERIFY(e.label()->isHidden());
        e.at(3.0);
        QCOMPARE(e.shades(), QStringLiteral("dddll"));
        QCOMPARE(e.doc.state.CursorIndex, 4);
        QCOMPARE(e.canvas()->y(), top - e.doc.RowPitch());
        QVERIFY(e.label()->isVisible());
        QCOMPARE(e.label()->width(), 0);
        e.at(3.25);
        QCOMPARE(e.shades(), QStringLiteral("dddll"));
        QCOMPARE(e.label()->width(), e.doc.obj[4].Width / 2);

        // As painted, halfway through う: its left half in the active colour, its right half
        // in the active-line colour.
        const QImage image = e.canvas()->grab().toImage();
        const QRect u = e.canvas()->cellRect(4);
        const QRect left(u.left(), u.top(), u.width() / 2, u.height());
        const QRect right(u.left() + u.width() / 2 + 1, u.top(), u.width() / 2 - 1, u.height());
        QVERIFY(pixelsOf(image, left, BgrToColor(e.settings.ActiveColor)) > 0);
        QCOMPARE(pixelsOf(image, right, BgrToColor(e.settings.ActiveColor)), 0);
        QVERIFY(pixelsOf(image, right, BgrToColor(e.settings.ActiveLineColor)) > 0);

        // Seeking back shows that time: nothing sung yet, the first line in the middle again.
        e.at(0.5);
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QCOMPARE(e.shades(), QStringLiteral("ddddd"));
        QCOMPARE(e.canvas()->y(), top);
        QVERIFY(e.label()->isHidden());
    }

    // Readings stand over their bases: each mora takes the active colour at its own time, the
    // base in step with them; a line not being sung shows its readings dark.
    void readingsAreWipedMoraByMora() {
        Editor e;
        e.load(QStringLiteral("[00:00:20]あ[00:00:40]\n[00:01:00]島[00:02:00]へ[00:03:00]\n\n"
                              "@Ruby1=島,し[00:00:80]ま\n"));
        QCOMPARE(e.doc.rubies.size(), 1u);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        const QColor sung = BgrToColor(e.settings.ActiveColor);
        const QColor dark = BgrToColor(e.settings.InactiveColor);
        const QColor lit = BgrToColor(e.settings.ActiveLineColor);
        const QRect base = e.canvas()->cellRect(3);
        // The band above the base, its left and right halves (し and ま).
        const int h = e.canvas()->metrics().cellHeight() * 2 / 5;
        const QRect left(base.left() - h, base.top() - h, base.width() / 2 + h, h);
        const QRect right(base.center().x() + 1, base.top() - h, base.width() / 2 + h, h);
        auto grab = [&] { return e.canvas()->grab().toImage(); };
        // The reading's small glyphs are mostly soft edges: count the pixels near the sung
        // colour (white) rather than exactly in it.
        auto bright = [](const QImage& image, const QRect& r) {
            int n = 0;
            for (int y = std::max(r.top(), 0); y <= r.bottom(); ++y)
                for (int x = std::max(r.left(), 0); x <= r.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += std::min({c.red(), c.green(), c.blue()}) > 200;
                }
            return n;
        };
        QCOMPARE(sung, QColor(Qt::white));
        QImage image = grab();
        QVERIFY(pixelsOf(image, left, dark) > 0);
        QCOMPARE(bright(image, left), 0);
        e.at(1.9); // し sung, ま half
        QCOMPARE(e.doc.state.CursorIndex, 3);
        QCOMPARE(e.label()->width(), base.width() * 3 / 4);
        image = grab();
        QVERIFY(bright(image, left) > 0);
        QVERIFY(pixelsOf(image, right, lit) > 0);
        const int halfway = bright(image, right);
        e.at(2.0);
        image = grab();
        QVERIFY(bright(image, right) > halfway);
    }

    // As in the standard view, readings wider than their bases are drawn whole at the start of
    // a row and side by side over neighbouring bases: each row paints as much as the same
    // readings further along a row, or over bases apart.
    void wideReadingsAreDrawnWholeAndApart() {
        Editor e;
        e.load(test::WideReadingsLyrics());
        QCOMPARE(e.doc.rubies.size(), 7u);
        e.views->selectView(ViewMode::Preview);
        const QImage shot = e.canvas()->grab().toImage();
        const QColor back = BgrToColor(e.settings.PreviewBackColor);
        test::VerifyWideReadingRowsPaintWhole(shot, e.doc, back);
        // On a row that runs on past the canvas, a reading stays over its base, out of sight.
        QVERIFY(e.canvas()->cellRect(e.doc.rubies[6].firstCell).left() >= e.canvas()->width());
        QCOMPARE(test::InkAbove(shot, e.doc, e.doc.rubies[6].firstCell, back), 0);
    }

    // From a fresh start the first base wipes with its reading: き half sung, み not begun, 君 a
    // quarter; later み half, 君 three quarters.
    void theFirstBaseOfAFreshStartWipesWithItsReading() {
        Editor e;
        e.load(kSong);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        const QRect base = e.canvas()->cellRect(1);
        e.at(0.625);
        QVERIFY(e.label()->isVisible());
        QCOMPARE(e.label()->geometry(),
                 QRect(base.left() + 1, base.top(), base.width() / 4, base.height()));
        QCOMPARE(e.preview().display().readingWipes(1), (std::vector<double>{0.5, 0.0}));
        const int h = std::max(e.doc.RubyRoom(), e.canvas()->metrics().cellHeight() * 2 / 5);
        const QRect band(base.left() - h, base.top() - h, base.width() + 2 * h, h);
        const int quarter = brightPixels(e.canvas()->grab().toImage(), band);
        QVERIFY(quarter > 0);
        e.at(0.875);
        QCOMPARE(e.label()->width(), base.width() * 3 / 4);
        QVERIFY(brightPixels(e.canvas()->grab().toImage(), band) > quarter);
    }

    // Played on to the third line and stopped, then shown at the start: exactly what a preview
    // that went straight there shows — nothing of the third line sung, the first base wiping.
    void afterStopAndSeekItShowsThePositionAlone() {
        Editor e;
        e.load(kSong);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        e.playback->play();
        QTRY_VERIFY_WITH_TIMEOUT(e.player().CurrentPosition() >= 2.2, 5000);
        QCOMPARE(e.doc.state.CurrentLine, 3);
        QVERIFY(e.label()->isVisible());
        e.window->action("mnuStop")->trigger();
        QCOMPARE(e.shades(), QString(e.doc.state.LastCell, u'd'));
        QVERIFY(e.label()->isHidden());
        e.at(0.625);
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QVERIFY(e.label()->isVisible());
        QCOMPARE(e.label()->width(), e.canvas()->cellRect(1).width() / 4);
        const QImage after = e.canvas()->grab().toImage();

        Editor fresh;
        fresh.load(kSong);
        QVERIFY(fresh.playback->openMediaFile(tone));
        fresh.views->selectView(ViewMode::Preview);
        fresh.at(0.625);
        QCOMPARE(e.shades(), fresh.shades());
        QVERIFY(after == fresh.canvas()->grab().toImage());
        // A seek back within a line is the same.
        e.at(1.2);
        e.at(0.875);
        fresh.at(0.875);
        QVERIFY(e.canvas()->grab().toImage() == fresh.canvas()->grab().toImage());
    }

    void keysChangeNothing() {
        Editor e;
        e.load(kExample);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        e.at(1.6);
        const QString cells = e.cells();
        const QString shades = e.shades();
        for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete,
                          Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up})
            e.key(k);
        QCOMPARE(e.cells(), cells);
        QCOMPARE(e.shades(), shades);
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QVERIFY(!e.doc.state.Modified);
        QVERIFY(!e.window->action("mnuEditUndo")->isEnabled());
    }

    void aWheelStepMovesOneLineAndShowsItsTime() {
        Editor e;
        e.load(kExample);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        e.at(1.2);
        QCOMPARE(e.shades(), QStringLiteral("llldd"));
        e.wheel(-120); // towards the user: down one line, to its first tag
        QCOMPARE(e.doc.state.CurrentLine, 2);
        QCOMPARE(e.doc.state.CursorIndex, 4);
        QCOMPARE(e.window->transportPanel()->seekBar()->value(), 3000);
        // At its first tag: the line lights, the wipe starts on its first character.
        QCOMPARE(e.shades(), QStringLiteral("dddll"));
        QVERIFY(e.label()->isVisible());
        QCOMPARE(e.label()->caption(), QStringLiteral("う"));
        QCOMPARE(e.label()->width(), 0);
        e.wheel(120); // back up: the first line at its first tag
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QCOMPARE(e.shades(), QStringLiteral("llldd"));
    }

    void aClickOnACellShowsItsTime() {
        Editor e;
        e.load(kExample);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        e.at(1.6);
        QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, e.canvas()->cellRect(4).center());
        QCOMPARE(e.doc.state.CursorIndex, 4);
        QCOMPARE(e.window->transportPanel()->seekBar()->value(), 3000);
        QCOMPARE(e.shades(), QStringLiteral("dddll"));
        QVERIFY(e.label()->isVisible());
        QCOMPARE(e.label()->geometry().topLeft(), QPoint(e.doc.obj[4].Left + 1, e.doc.obj[4].Top));
        QCOMPARE(e.label()->width(), 0);
        // A hidden line end cannot be clicked.
        QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, e.canvas()->cellRect(3).center());
        QCOMPARE(e.doc.state.CursorIndex, 4);
    }

    void stopDarkensEverythingAndGoesBackToCellOne() {
        Editor e;
        e.load(kExample);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        const int home = e.canvas()->y();
        for (double t : {1.0, 1.5, 2.0, 3.0, 3.1})
            e.at(t);
        QCOMPARE(e.shades(), QStringLiteral("dddll"));
        e.window->action("mnuStop")->trigger();
        QCOMPARE(e.shades(), QStringLiteral("ddddd"));
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QCOMPARE(e.canvas()->y(), home);
        QVERIFY(!e.canvas()->cursorFrame()->isVisible());
        e.at(1.0);
        QCOMPARE(e.shades(), QStringLiteral("llldd"));
    }

    void openingLyricsOrMediaEntersThePreviewAgain() {
        Editor e;
        e.load(kExample);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        e.at(1.6);
        QVERIFY(e.label()->isVisible());
        QVERIFY(e.playback->openMediaFile(tone));
        QCOMPARE(e.shades(), QStringLiteral("ddddd"));
        QVERIFY(e.label()->isHidden());

        const QString path = e.path(QStringLiteral("other.kra"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[00:00:50]か[00:01:00]き\r\n");
        f.close();
        QVERIFY(e.files->openLyricsFile(path));
        QCOMPARE(e.views->activeView(), ViewMode::Preview);
        QCOMPARE(e.cells(), QStringLiteral("[00:00:50]か | [00:01:00]き | ↓"));
        QVERIFY(!e.canvas()->cursorFrame()->isVisible());
        QCOMPARE(e.canvas()->palette().color(QPalette::Window),
                 BgrToColor(e.settings.PreviewBackColor));
        e.at(0.6);
        QCOMPARE(e.shades(), QStringLiteral("lll"));
        QCOMPARE(e.tagToolsEnabled(), 0);

        // A new document in the preview: one empty line, still in the preview's look.
        e.window->action("mnuNewFile")->trigger();
        QCOMPARE(e.views->activeView(), ViewMode::Preview);
        QCOMPARE(e.doc.state.LastCell, 1);
        QVERIFY(!e.canvas()->cursorFrame()->isVisible());
    }

    void enteredWhilePlayingItFollowsAtOnce() {
        Editor e;
        e.load(kExample);
        QVERIFY(e.playback->openMediaFile(tone));
        e.playback->play();
        QTRY_VERIFY(e.window->transportPanel()->seekBar()->value() > 1100);
        e.views->selectView(ViewMode::Preview);
        QVERIFY(e.preview().frameClock().isActive());
        QTRY_VERIFY(e.doc.state.CursorIndex >= 2); // あ sung at 1.5 s
        QCOMPARE(e.preview().display().shade(1), PreviewShade::Active);
        e.window->action("mnuStop")->trigger();
        QVERIFY(!e.preview().frameClock().isActive());
        QCOMPARE(e.shades(), QStringLiteral("ddddd"));
    }

    void newSettingsGiveThePreviewItsLookAgain() {
        Editor e;
        e.load(kExample);
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        e.at(1.6);
        const int pitch = e.doc.RowPitch();
        Settings changed = e.settings;
        changed.PreviewBackColor = 0x203040;
        changed.LineSpacing = e.settings.LineSpacing + 6;
        ApplyNewSettings(e.context->parts(), changed);
        QCOMPARE(e.views->activeView(), ViewMode::Preview);
        QCOMPARE(e.canvas()->palette().color(QPalette::Window), BgrToColor(0x203040));
        QVERIFY(!e.canvas()->cursorFrame()->isVisible());
        // The new cells show where the player stands.
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QCOMPARE(e.shades(), QStringLiteral("slldd"));
        QVERIFY(e.label()->isVisible());
        e.at(3.1);
        QCOMPARE(e.doc.obj[4].Top, pitch + 6); // laid out anew
        QCOMPARE(e.label()->pos(), QPoint(e.doc.obj[4].Left + 1, e.doc.obj[4].Top));
    }

    void playingMovesTheWipeEveryFrame() {
        Editor e;
        // One character per 0.3 s from 0.2 s on.
        QString text;
        for (int k = 0; k < 10; ++k)
            text += MsecToTag(200 + 300 * k) + QStringLiteral("あ");
        e.load(text + MsecToTag(3200) + u'\n');
        QVERIFY(e.playback->openMediaFile(tone));
        e.views->selectView(ViewMode::Preview);
        std::vector<int> widths;
        QObject::connect(&e.preview().frameClock(), &FrameClock::frame,
                         [&] { widths.push_back(e.preview().display().overlay().width); });
        e.playback->play();
        QTRY_VERIFY_WITH_TIMEOUT(e.doc.state.CursorIndex >= 6, 5000);
        e.playback->pause();
        // Each character's wipe took many frames, each a little wider than the one before.
        int growing = 0;
        for (std::size_t k = 1; k < widths.size(); ++k)
            growing += widths[k] > widths[k - 1];
        QVERIFY2(growing > 20, qPrintable(QString::number(growing)));
        QCOMPARE(e.shades().left(4), QStringLiteral("ssss"));
        // Paused: the frames stop.
        const std::uint64_t served = e.preview().framesServed();
        QTest::qWait(100);
        QVERIFY(e.preview().framesServed() <= served + 1);
    }
};

QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
