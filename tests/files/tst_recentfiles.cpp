/*
 * Tests the recent-files list kept by RecentFiles: adding, moving an entry to the top, capping,
 * removing and clearing. It also checks how each change is written to a store file that a new
 * RecentFiles on the same path reads back. Each test works in its own QTemporaryDir. A fresh
 * RecentFiles on the stored path plays the next run or a second editor. A damaged store, a name
 * that cannot be stored and a folder that cannot be created show that reading never fails and that
 * the in-memory list survives a failed write.
 */
#include "common/testfiles.h"
#include "files/recentfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;

namespace {

using test::readAll;

} // namespace

class RecentFilesTest : public QObject {
    Q_OBJECT
private slots:
    void newestFirstEachFileOnceAtMostEight() {
        QTemporaryDir dir;
        RecentFiles r(dir.filePath("state/recent-files"));
        QVERIFY(r.paths().isEmpty());
        // Ten adds, newest first and capped at eight, leave 10 down to 3, so 1 and 2 drop off.
        for (int i = 1; i <= 10; ++i)
            QVERIFY(r.add(dir.filePath(QStringLiteral("%1.kra").arg(i))));
        // Used again, by another spelling of the same path: moves to the top, listed once.
        QVERIFY(r.add(dir.filePath("sub/../5.kra")));
        QStringList expected;
        // Worked order: 5 leaves its place between 6 and 4 and goes first, so the list is 5, 10,
        // 9, 8, 7, 6, 4, 3, still eight long.
        for (int i : {5, 10, 9, 8, 7, 6, 4, 3})
            expected << dir.filePath(QStringLiteral("%1.kra").arg(i));
        QCOMPARE(r.paths(), expected);
        // The store holds one path per line, newest first, as UTF-8, with every line including the
        // last ending in '\n'.
        QCOMPARE(readAll(r.storePath()), (expected.join('\n') + '\n').toUtf8());
        // The names of the user's songs are the user's alone: 0600 in a 0700 folder.
        const auto all = QFileDevice::Permissions::fromInt(0x7077);
        // The mask keeps Qt's owner, group and other bits (0x7000, 0x0070, 0x0007) and leaves out
        // the 0x0700 user bits, which describe the running user rather than the file's own mode.
        QCOMPARE(QFile::permissions(r.storePath()) & all,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(QFile::permissions(dir.filePath("state")) & all,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Another run reads the same list.
        QCOMPARE(RecentFiles(r.storePath()).paths(), expected);
    }

    void removeAndClearAreStored() {
        QTemporaryDir dir;
        const QString store = dir.filePath("recent-files");
        RecentFiles r(store);
        r.add(dir.filePath("a.kra"));
        r.add(dir.filePath("b.kra"));
        // remove returns true, and the store already lacks a.kra when a second instance reads it.
        QVERIFY(r.remove(dir.filePath("a.kra")));
        QCOMPARE(RecentFiles(store).paths(), QStringList{dir.filePath("b.kra")});
        // clear also writes, leaving a store that reads as empty.
        QVERIFY(r.clear());
        QCOMPARE(RecentFiles(store).paths(), QStringList{});
    }

    // Two editors at once: each change starts from what the other stored.
    void twoEditorsAddToOneList() {
        QTemporaryDir dir;
        const QString store = dir.filePath("recent-files");
        RecentFiles first(store);
        RecentFiles second(store);
        first.add(dir.filePath("a.kra"));
        // second was built before first added a.kra, yet its add starts from the stored list, so
        // the store now holds b then a.
        second.add(dir.filePath("b.kra"));
        // In turn first rereads b before adding c, so its list is c, b, a rather than c, a.
        first.add(dir.filePath("c.kra"));
        QCOMPARE(first.paths(), (QStringList{dir.filePath("c.kra"), dir.filePath("b.kra"),
                                             dir.filePath("a.kra")}));
    }

    // A hand-edited or damaged list: blank and relative lines, repeats, more than eight.
    void damagedListIsReadSafely() {
        QTemporaryDir dir;
        const QString store = dir.filePath("recent-files");
        QFile f(store);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Line by line: the blank and relative lines are dropped, /songs/./a.kra names the same
        // file as the first line and is dropped, and the trailing CR of the fifth line is removed.
        f.write("/songs/a.kra\n\nrelative.kra\n/songs/./a.kra\n/歌/b.kra\r\n");
        for (int i = 0; i < 10; ++i)
            f.write(QStringLiteral("/more/%1.kra\n").arg(i).toUtf8());
        f.close();
        const QStringList paths = RecentFiles(store).paths();
        // The cap holds on reading too: a.kra, b.kra and /more/0 to /more/5 make eight, so /more/6
        // to /more/9 are left out.
        QCOMPARE(paths.size(), RecentFiles::kMaxEntries);
        QCOMPARE(paths.mid(0, 3),
                 (QStringList{"/songs/a.kra", QStringLiteral("/歌/b.kra"), "/more/0.kra"}));
    }

    void aNameWithALineBreakIsNotListed() {
        QTemporaryDir dir;
        RecentFiles r(dir.filePath("recent-files"));
        r.add(dir.filePath("a.kra"));
        // add reports success, but the name is not written, so the next run sees only a.kra.
        QVERIFY(r.add(dir.filePath("two\nlines.kra")));
        QCOMPARE(RecentFiles(r.storePath()).paths(), QStringList{dir.filePath("a.kra")});
    }

    void unwritableStoreKeepsTheListForThisRun() {
        QTemporaryDir dir;
        // The store's folder is a file, so the list cannot be written there.
        QFile blocker(dir.filePath("state"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The store's folder cannot be created here, so every add returns false.
        RecentFiles r(dir.filePath("state/recent-files"));
        QVERIFY(!r.add(dir.filePath("a.kra")));
        QVERIFY(!r.add(dir.filePath("b.kra")));
        // Failed writes still change the list in memory, newest first.
        QCOMPARE(r.paths(), (QStringList{dir.filePath("b.kra"), dir.filePath("a.kra")}));
    }
};

QTEST_GUILESS_MAIN(RecentFilesTest)
#include "tst_recentfiles.moc"
