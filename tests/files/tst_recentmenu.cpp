/*
 * Drives the editor's recent-files menu through the real window. The tests cover where the menu
 * sits in the File menu, how opening and saving fill it, and what choosing an entry does. They
 * also cover how clearing and a vanished file change both the menu and the stored list. Each test
 * builds an Editor fixture whose list lives in the fixture's own folder and writes code page 932
 * lyrics files there. It acts through openLyricsFile, saveAsKra and the menu's named actions.
 * Answers and file names are queued on the fixture's prompts, and the message boxes it records are
 * checked afterwards.
 */
#include "common/editorfixture.h"
#include "files/recentfiles.h"
#include "files/recentmenu.h"
#include "lyrics/textcodec.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>

using namespace utamark;

namespace {

void writeLyrics(const QString& path, const QString& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The lyrics are stored as code page 932 bytes, not UTF-8.
    f.write(EncodeText(text, TextEncoding::Cp932).bytes);
}

// The editor with its recent-files menu on a list in the fixture's folder.
struct Editor : test::EditorFixture {
    // The options callback points the recent list at state/recent-files under the fixture's
    // folder, so each test gets a list of its own.
    Editor()
        : EditorFixture([this](EditorContext::Options& o) {
              o.recentFilesPath = path(QStringLiteral("state/recent-files"));
          }) {}
    // These members are initialized after the EditorFixture base, so context already exists when
    // they read it.
    RecentFilesMenu* menu = context->recentMenu();
    RecentFiles& recent = context->recentFiles();

    // Separators come out as "--", so a whole menu compares as one string list.
    QStringList items() const {
        QStringList out;
        for (QAction* a : menu->menu()->actions())
            out << (a->isSeparator() ? QStringLiteral("--") : a->text());
        return out;
    }
    QString item(int n, const QString& name) const {
        // Item n reads "&n path", with the number as its key letter; item(2, "a.kra") gives "&2 "
        // followed by the full path.
        return QStringLiteral("&%1 %2").arg(n).arg(path(name));
    }
};

} // namespace

class RecentMenuTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutes(); }

    void sitsAboveQuitAndIsDisabledWhileEmpty() {
        Editor e;
        const QList<QAction*> file = e.window->findChild<QMenu*>("mnuFile")->actions();
        // The recent submenu sits two places above Quit, with a separator between them.
        const int quit = file.indexOf(e.window->action("mnuQuit"));
        QCOMPARE(file[quit - 2], e.menu->menu()->menuAction());
        QVERIFY(file[quit - 1]->isSeparator());
        QCOMPARE(e.menu->menu()->title(), QStringLiteral("最近使ったファイル(&R)"));
        // With no entries the submenu's own action is disabled.
        QVERIFY(!e.menu->menu()->menuAction()->isEnabled());
    }

    void openedAndSavedFilesAreListedNewestFirst() {
        Editor e;
        writeLyrics(e.path("a.kra"), QStringLiteral("[00:01:00]あ"));
        writeLyrics(e.path("b&c.kra"), QStringLiteral("[00:02:00]い"));
        QVERIFY(e.files->openLyricsFile(e.path("a.kra")));
        QVERIFY(e.files->openLyricsFile(e.path("b&c.kra")));
        e.prompts.fileNames = {e.path("saved.kra")};
        // Saving under a new name lists that file too, so saved.kra comes first.
        QCOMPARE(e.files->saveAsKra(), SaveResult::Saved);
        // An "&" in a file name is doubled so Qt shows it rather than taking it as a key letter;
        // the list ends with a separator and the clear item.
        QCOMPARE(e.items(), (QStringList{e.item(1, "saved.kra"), e.item(2, "b&&c.kra"),
                                         e.item(3, "a.kra"), "--", "一覧を消去(&C)"}));
        QVERIFY(e.menu->menu()->menuAction()->isEnabled());
        // Kept for the next run.
        QCOMPARE(RecentFiles(e.recent.storePath()).paths().first(), e.path("saved.kra"));
        // A failed open lists nothing.
        QVERIFY(!e.files->openLyricsFile(e.path("none.kra")));
        // The failed open left the count at three.
        QCOMPARE(e.recent.paths().size(), 3);
    }

    void choosingAFileOpensItAfterTheUnsavedChangesPrompt() {
        Editor e;
        writeLyrics(e.path("a.kra"), QStringLiteral("[00:01:00]あ"));
        writeLyrics(e.path("b.kra"), QStringLiteral("[00:02:00]い"));
        QVERIFY(e.files->openLyricsFile(e.path("a.kra")));
        QVERIFY(e.files->openLyricsFile(e.path("b.kra")));
        // A modified document makes choosing an entry ask about unsaved changes first.
        e.doc.state.Modified = true;
        e.prompts.answers = {PromptAnswer::Cancel};
        // mnuRecent2 is the second entry, a.kra, since b.kra was opened last.
        e.window->findChild<QAction*>("mnuRecent2")->trigger();
        QCOMPARE(e.prompts.boxes.size(), 1);
        // Cancel stops the open: one prompt was shown and b.kra stays loaded.
        QCOMPARE(e.doc.state.LyricsPath, e.path("b.kra"));

        // No discards the changes, and the open goes ahead.
        e.prompts.answers = {PromptAnswer::No};
        e.window->findChild<QAction*>("mnuRecent2")->trigger();
        QCOMPARE(e.doc.state.LyricsPath, e.path("a.kra"));
        QCOMPARE(e.cells(), QStringLiteral("[00:01:00]あ | ↓"));
        // The opened file moves back to the first entry.
        QCOMPARE(e.items().first(), e.item(1, "a.kra"));
    }

    void aMissingFileIsRemovedWithAMessage() {
        Editor e;
        writeLyrics(e.path("a.kra"), QStringLiteral("[00:01:00]あ"));
        writeLyrics(e.path("gone.kra"), QStringLiteral("[00:02:00]い"));
        QVERIFY(e.files->openLyricsFile(e.path("gone.kra")));
        QVERIFY(e.files->openLyricsFile(e.path("a.kra")));
        QVERIFY(QFile::remove(e.path("gone.kra")));
        // gone.kra was opened first, so it is the second entry when triggered after its file was
        // deleted.
        e.window->findChild<QAction*>("mnuRecent2")->trigger();
        QCOMPARE(e.prompts.boxes.size(), 1);
        const auto& box = e.prompts.boxes[0];
        QCOMPARE(box.title, QStringLiteral("最近使ったファイル"));
        QCOMPARE(
            box.text,
            e.path("gone.kra") +
                QStringLiteral("\nが見つかりません。最近使ったファイルの一覧から削除しました。"));
        QCOMPARE(box.icon, PromptIcon::Warning);
        QCOMPARE(box.buttons, PromptButtons::Ok);
        // The entry is dropped from the menu and from the store, and a.kra, loaded before, stays
        // loaded.
        QCOMPARE(e.items(), (QStringList{e.item(1, "a.kra"), "--", "一覧を消去(&C)"}));
        QCOMPARE(RecentFiles(e.recent.storePath()).paths(), QStringList{e.path("a.kra")});
        QCOMPARE(e.doc.state.LyricsPath, e.path("a.kra"));
    }

    void clearingEmptiesTheStoredList() {
        Editor e;
        writeLyrics(e.path("a.kra"), QStringLiteral("[00:01:00]あ"));
        QVERIFY(e.files->openLyricsFile(e.path("a.kra")));
        // Clearing writes the empty list and disables the submenu.
        e.window->findChild<QAction*>("mnuRecentClear")->trigger();
        QCOMPARE(RecentFiles(e.recent.storePath()).paths(), QStringList{});
        QVERIFY(!e.menu->menu()->menuAction()->isEnabled());
    }
};

QTEST_MAIN(RecentMenuTest)
#include "tst_recentmenu.moc"
