// The File menu's export formats and LRC files opened as lyrics, on the real window.

#include "common/testfiles.h"
#include "common/editorfixture.h"
#include "editor/mainwindow.h"
#include "editor/textview.h"
#include "files/filecommands.h"
#include "lyrics/exportformat.h"
#include "lyrics/formats/lrcreader.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

using namespace utamark;
using namespace Qt::StringLiterals;

namespace {

using test::readAll;

using test::writeAll;

} // namespace

class FormatMenuTest : public QObject {
    Q_OBJECT
private slots:
    void theSubmenuFollowsTheSamiItemWithEveryOtherFormat() {
        test::EditorFixture e;
        auto* saveNew = e.window->findChild<QMenu*>(u"mnuSaveNew"_s);
        QVERIFY(saveNew);
        QStringList items;
        for (QAction* a : saveNew->actions())
            items << a->objectName() + u' ' + a->text();
        QCOMPARE(items, (QStringList{u"mnuSaveKra カラオケタグ(*.kra)形式で保存"_s,
                                     u"mnuSaveSAMI SAMI V.1.0(*.smi)形式で保存"_s,
                                     u"mnuExport その他の形式で書き出し(&E)"_s}));
        QStringList formats;
        for (QAction* a : e.window->findChild<QMenu*>(u"mnuExport"_s)->actions())
            formats << a->objectName() + u' ' + a->text();
        QCOMPARE(formats, (QStringList{u"mnuExportlrc LRC(*.lrc)形式で書き出し"_s,
                                       u"mnuExportelrc 拡張LRC(*.lrc)形式で書き出し"_s,
                                       u"mnuExportass ASSカラオケ字幕(*.ass)形式で書き出し"_s,
                                       u"mnuExportass-template ASS（テンプレート用）"_s,
                                       u"mnuExportsrt SubRip字幕(*.srt)形式で書き出し"_s,
                                       u"mnuExportvtt WebVTT字幕(*.vtt)形式で書き出し"_s,
                                       u"mnuExportttml TTML(*.ttml)形式で書き出し"_s, u" "_s,
                                       u"mnuExportReading LRCに読みで書き出す(&Y)"_s}));
    }

    // What is typed in the text view is exported; the document keeps its file and changed state.
    void anExportItemWritesTheFormatAndLeavesTheDocument() {
        test::EditorFixture e;
        e.load(u"[00:01:00]あ[00:02:00]い"_s);
        e.views->selectView(ViewMode::Text);
        e.window->textBox()->setPlainText(u"[00:01:00]あ[00:02:00]い\n[00:03:00]う"_s);
        e.doc.state.MediaTitle = u"song"_s;
        const QString out = e.path(u"out.lrc"_s);
        e.prompts.fileNames = {out};
        e.window->findChild<QAction*>(u"mnuExportelrc"_s)->trigger();
        QCOMPARE(e.prompts.dialogs.size(), 1);
        QVERIFY(e.prompts.dialogs[0].start.endsWith(u"song.lrc"_s));
        QCOMPARE(e.prompts.dialogs[0].filter,
                 u"LRCファイル(*.lrc)|*.lrc|すべてのファイル(*.*)|*.*"_s);
        QCOMPARE(readAll(out), u"[ti:song]\n[00:01.00]<00:01.00>あ<00:02.00>い\n"
                               u"[00:03.00]<00:03.00>う\n"_s.toUtf8());
        QCOMPARE(e.doc.state.LyricsPath, QString());
        QCOMPARE(e.views->activeView(), ViewMode::Text);
        QCOMPARE(e.prompts.boxes.size(), 0);
    }

    // An LRC file whose repeated lines the lyrics could not hold is not opened: the document
    // that was open stays, and the import's box says why.
    void anLrcPastTheSizeLimitLeavesTheDocument() {
        test::EditorFixture e;
        e.load(u"[00:01:00]あ"_s);
        const QString lrc = e.path(u"repeated.lrc"_s);
        writeAll(lrc, QByteArray("[0:0]").repeated(2100) + QByteArray(2100, 'a'));
        QVERIFY(!e.files->openLyricsFile(lrc));
        QCOMPARE(e.cells(), u"[00:01:00]あ | ↓"_s);
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].title, kLrcImportTitle);
        QCOMPARE(e.prompts.boxes[0].icon, PromptIcon::Critical);
    }

    // The song's own title goes before the media file's name, in the exports as on the video's
    // title card; the ASS item writes the positioned script that players draw as it is.
    void exportsTitleTheSongByItsTitleTagAndAssIsPositioned() {
        test::EditorFixture e;
        e.load(u"[00:05:00]君[00:06:00]\r\n\r\n@Title=歌の名\r\n@Ruby1=君,きみ\r\n"_s);
        e.doc.state.MediaTitle = u"song"_s;
        const QString lrc = e.path(u"out.lrc"_s), ass = e.path(u"out.ass"_s);
        e.prompts.fileNames = {lrc, ass};
        e.window->findChild<QAction*>(u"mnuExportlrc"_s)->trigger();
        e.window->findChild<QAction*>(u"mnuExportass"_s)->trigger();
        QVERIFY(readAll(lrc).startsWith(u"[ti:歌の名]\n"_s.toUtf8()));
        const QString script = QString::fromUtf8(readAll(ass));
        QVERIFY(script.contains(u"\nTitle: 歌の名\n"_s));
        QVERIFY(script.contains(u"PlayResX: 1280\nPlayResY: 720\n"_s));
        // The base turns when its reading is sung through; the reading is an event of its own,
        // wiped mora by mora, both shown from the line's lead-in on (2 s).
        QVERIFY(script.contains(u"Dialogue: 0,0:00:02.00,0:00:06.50,Default,,0,0,0,,{\\pos("_s));
        QVERIFY(script.contains(u"}{\\k400}{\\k0}君\n"_s));
        // Each mora wiped for its half second, from about 5 s on (a little later by the space
        // in front of its glyph, since libass wipes from the ink).
        static const QRegularExpression reading(
            uR"(\}\{\\k3\d\d\}\{\\kf(4\d|5\d)\}き(\{\\k\d+\})?\{\\kf(4\d|5\d)\}み\n)"_s);
        QVERIFY2(reading.match(script).hasMatch(), qPrintable(script));
        QVERIFY(!script.contains(u'|'));
    }

    // An LRC file opens as a document without a file of its own: the first save asks for a
    // .kra name instead of writing tagged text over the LRC.
    void anLrcFileOpensAsADocumentThatSavesAsKra() {
        test::EditorFixture e;
        const QString lrc = e.path(u"song.lrc"_s);
        const QByteArray original = "[ti:x]\n[00:01.00]<00:01.00>a<00:01.50>b\n[100:00.00]c\n";
        writeAll(lrc, original);
        QVERIFY(e.files->openLyricsFile(lrc));
        QCOMPARE(e.cells(), u"[00:01:00]a | [00:01:50]b | ↓ | c | ↓"_s);
        QCOMPARE(e.doc.state.LyricsPath, QString());
        QCOMPARE(e.shownTitle(), u"Utamark - 無題.kra"_s);
        QVERIFY(!e.doc.state.Modified);
        QCOMPARE(e.prompts.boxes.size(), 1);
        QCOMPARE(e.prompts.boxes[0].title, kLrcImportTitle);
        QVERIFY2(
            e.prompts.boxes[0].text.endsWith(
                u"3行目: 時刻 100:00.000 は [99:59:99] を超えるため、タグを付けませんでした"_s),
            qPrintable(e.prompts.boxes[0].text));

        const QString kra = e.path(u"song.kra"_s);
        e.prompts.fileNames = {kra};
        QCOMPARE(e.files->saveOver(), SaveResult::Saved);
        QVERIFY(e.prompts.dialogs.last().start.endsWith(u".kra"_s));
        QCOMPARE(readAll(kra), QByteArray("[00:01:00]a[00:01:50]b\r\nc\r\n"));
        QCOMPARE(readAll(lrc), original);
        QCOMPARE(e.shownTitle(), u"Utamark - song.kra"_s);
    }
};

QTEST_MAIN(FormatMenuTest)
#include "tst_formatmenu.moc"
