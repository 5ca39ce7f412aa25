// Readings in the editor: the ruby dialog and the removal command from both views, the room
// above the rows, tagging by mora from the keyboard, and the message about unread ruby lines.

#include "common/editorfixture.h"
#include "common/readingrows.h"
#include "common/testfiles.h"
#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/rubycommands.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace utamark;

namespace {

QString rubies(const LyricsDocument& doc) {
    QStringList out;
    for (const Ruby& r : doc.rubies) {
        QStringList morae;
        for (const Mora& m : r.morae)
            morae << m.kana + m.tag;
        out << QStringLiteral("%1-%2:").arg(r.firstCell).arg(r.lastCell) + morae.join(u' ');
    }
    return out.join(QStringLiteral(" / "));
}

RubyDialog* openDialog(test::EditorFixture& e) {
    e.context->commands.run(QStringLiteral("mnuRuby"));
    QApplication::processEvents();
    for (RubyDialog* d : e.window->findChildren<RubyDialog*>(QStringLiteral("RubyDialog")))
        if (d->isVisible())
            return d;
    return nullptr;
}

void fillAndAccept(RubyDialog* d, const QString& base, const QString& reading, bool everywhere) {
    d->findChild<QLineEdit*>(QStringLiteral("RubyBase"))->setText(base);
    d->findChild<QLineEdit*>(QStringLiteral("RubyReading"))->setText(reading);
    d->findChild<QCheckBox*>(QStringLiteral("RubyEverywhere"))->setChecked(everywhere);
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QApplication::processEvents();
}

} // namespace

class RubyViewTest : public QObject {
    Q_OBJECT
private slots:
    void dialogPutsReadingsAsOneUndoStep() {
        test::EditorFixture e;
        e.load(QStringLiteral("[00:01:00]明日は[00:02:00]明日\n"));
        const int topBefore = e.doc.obj[1].Top;
        QCOMPARE(e.doc.RubyRoom(), 0);
        RubyDialog* d = openDialog(e);
        QVERIFY(d);
        QCOMPARE(d->base(), QStringLiteral("明"));
        fillAndAccept(d, QStringLiteral("明日"), QStringLiteral("あ|した"), true);
        QCOMPARE(rubies(e.doc), QStringLiteral("1-2:あ した / 4-5:あ した"));
        QVERIFY(e.prompts.boxes.isEmpty());
        // Room above every row, and the reading drawn in it.
        QVERIFY(e.doc.RubyRoom() > 0);
        QCOMPARE(e.doc.obj[1].Top, topBefore + e.doc.RubyRoom());
        const QRect band = e.window->canvas()->rubyRect(e.doc.rubies[0]);
        QCOMPARE(band.bottom() + 1, e.doc.obj[1].Top);
        const QImage shot = e.window->canvas()->grab(band).toImage();
        const QRgb back = shot.pixel(0, 0);
        bool drawn = false;
        for (int y = 0; y < shot.height() && !drawn; ++y)
            for (int x = 0; x < shot.width() && !drawn; ++x)
                drawn = shot.pixel(x, y) != back;
        QVERIFY2(drawn, "the reading is not drawn above its base");

        // The same ruby edited: the dialog shows its reading with the typed split.
        e.views->goToCellAndPlace(1);
        d = openDialog(e);
        QVERIFY(d);
        QCOMPARE(d->base(), QStringLiteral("明日"));
        QCOMPARE(d->reading(), QStringLiteral("あ|した"));
        d->reject();
        QApplication::processEvents();

        e.context->edits.undo();
        QCOMPARE(rubies(e.doc), QString());
        QCOMPARE(e.doc.RubyRoom(), 0);
        QCOMPARE(e.doc.obj[1].Top, topBefore);
    }

    void dialogRefusesWhatItCannotUse() {
        test::EditorFixture e;
        e.load(QStringLiteral("明日\n"));
        RubyDialog* d = openDialog(e);
        QVERIFY(d);
        fillAndAccept(d, QStringLiteral("海"), QStringLiteral("うみ"), false);
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].title, QStringLiteral("ルビ"));
        QCOMPARE(e.prompts.boxes[0].text,
                 QStringLiteral("カーソル位置から「海」と並ぶ文字がありません。"));
        QVERIFY(d->isVisible()); // back to the dialog to correct it
        fillAndAccept(d, QStringLiteral("明"), QStringLiteral("あ,か"), false);
        QCOMPARE(e.prompts.boxes[1].text, QStringLiteral("読みに「,」は使えません。"));
        fillAndAccept(d, QStringLiteral("明"), QStringLiteral("あか"), false);
        QCOMPARE(rubies(e.doc), QStringLiteral("1-1:あ か"));
        QVERIFY(!d->isVisible());
    }

    // In the text view the selection is the base; the text shows the ruby line after it.
    void textViewActsOnTheSelection() {
        test::EditorFixture e;
        e.load(QStringLiteral("あ明日"));
        e.views->selectView(ViewMode::Text);
        e.window->textBox()->setSelection({1, 2});
        RubyDialog* d = openDialog(e);
        QVERIFY(d);
        QCOMPARE(d->base(), QStringLiteral("明日"));
        fillAndAccept(d, d->base(), QStringLiteral("あした"), false);
        QCOMPARE(e.views->activeView(), ViewMode::Text);
        QCOMPARE(e.window->textBox()->text(), QStringLiteral("あ明日\n\n@Ruby1=明日,あした"));

        e.window->textBox()->setSelection({1, 1});
        e.context->commands.run(QStringLiteral("mnuRubyRemove"));
        QCOMPARE(e.views->activeView(), ViewMode::Text);
        QCOMPARE(e.window->textBox()->text(), QStringLiteral("あ明日"));
    }

    // Space, ← and → go by mora on a base; the tags land in the reading.
    void keysTagByMora() {
        test::EditorFixture e;
        e.load(QStringLiteral("島あ\n\n@Ruby1=島,しま\n"));
        e.views->goToCellAndPlace(1);
        e.window->canvas()->setFocus();
        QWindow* w = e.window->windowHandle();
        QTest::keyClick(w, Qt::Key_Space);
        QCOMPARE(e.doc.state.CursorMora, 1);
        QCOMPARE(e.doc.state.CursorIndex, 1);
        QTest::keyClick(w, Qt::Key_Space);
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QVERIFY(!e.doc.obj[1].ToolTipText.isEmpty());
        QVERIFY(!e.doc.rubies[0].morae[1].tag.isEmpty());
        QTest::keyClick(w, Qt::Key_Left);
        QCOMPARE(e.doc.state.CursorMora, 1);
        QTest::keyClick(w, Qt::Key_Left);
        QCOMPARE(e.doc.state.CursorMora, 0);
        QCOMPARE(e.doc.state.CursorIndex, 1);
    }

    // A row of hundreds of readings is laid out once per change, not per reading per paint:
    // painting it and moving along it lay out nothing again; a changed reading lays the row out
    // anew, and its band then has the new reading's width.
    void aRowOfReadingsIsLaidOutOncePerChange() {
        test::EditorFixture e;
        e.load(QString(400, u'島') + QStringLiteral("\n\n@Ruby1=島,しま\n"));
        QCOMPARE(e.doc.rubies.size(), 400u);
        e.views->goToCellAndPlace(1);
        CellCanvas* canvas = e.window->canvas();
        canvas->setFocus();
        canvas->grab();
        const int laid = canvas->readingRowLayouts();
        QVERIFY(laid >= 1);
        QWindow* w = e.window->windowHandle();
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(w, Qt::Key_Right);
        QApplication::processEvents();
        canvas->grab();
        QCOMPARE(e.doc.state.CursorIndex, 2);
        QCOMPARE(canvas->readingRowLayouts(), laid);

        const int narrow = canvas->rubyRect(e.doc.rubies[0]).width();
        e.views->goToCellAndPlace(1);
        RubyDialog* d = openDialog(e);
        QVERIFY(d);
        fillAndAccept(d, QStringLiteral("島"), QStringLiteral("しまじまじまじま"), false);
        QCOMPARE(e.doc.rubies[0].reading(), QStringLiteral("しまじまじまじま"));
        QVERIFY(canvas->rubyRect(e.doc.rubies[0]).width() > narrow);
        QVERIFY(canvas->readingRowLayouts() > laid);
    }

    // Readings wider than their bases stand wholly on the canvas at the start of a row, and
    // side by side where their bases are neighbours: the same reading paints as much there as
    // further along a row.
    void wideReadingsStayOnTheCanvasAndApart() {
        test::EditorFixture e;
        e.load(test::WideReadingsLyrics());
        QCOMPARE(e.doc.rubies.size(), 7u);
        e.views->goToCellAndPlace(2); // る: no mora frame over any reading
        CellCanvas* canvas = e.window->canvas();
        for (std::size_t k = 0; k < 6; ++k) {
            const QRect band = canvas->rubyRect(e.doc.rubies[k]);
            QVERIFY2(band.left() >= 0 && band.right() < canvas->width(),
                     qPrintable(QStringLiteral("%1..%2").arg(band.left()).arg(band.right())));
        }
        // On a row that runs on past the canvas, a reading stays over its base, out of sight.
        const QRect pastEnd = canvas->cellRect(e.doc.rubies[6].firstCell);
        QVERIFY(pastEnd.left() >= canvas->width());
        QVERIFY(canvas->rubyRect(e.doc.rubies[6]).right() >= pastEnd.left());
        const QRect will = canvas->rubyRect(e.doc.rubies[2]);
        const QRect half = canvas->rubyRect(e.doc.rubies[3]);
        QVERIFY2(will.right() < half.left(),
                 qPrintable(QStringLiteral("%1 / %2").arg(will.right()).arg(half.left())));
        const QImage shot = canvas->grab().toImage();
        test::VerifyWideReadingRowsPaintWhole(shot, e.doc, shot.pixelColor(shot.width() - 1, 0));
    }

    void openingNamesUnreadRubyLines() {
        test::EditorFixture e;
        const QString path = e.path(QStringLiteral("broken.kra"));
        test::writeAll(path, QStringLiteral("[00:01:00]島\r\n\r\n@Ruby1=島しま\r\n").toUtf8());
        QVERIFY(e.files->openLyricsFile(path));
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].title, QStringLiteral("ルビ"));
        QCOMPARE(e.prompts.boxes[0].text,
                 QStringLiteral("次の行はルビとして読めないため、そのまま残しました。\n@Ruby1=島しま"));
        QCOMPARE(e.doc.metadata, QStringList{QStringLiteral("@Ruby1=島しま")});
    }
};

QTEST_MAIN(RubyViewTest)
#include "tst_rubyview.moc"
