/*
 * Checks three folder lookups against real folders made under a fresh temporary root. A help
 * folder beside the program comes first; otherwise ../share/utamark/help is taken, whatever the
 * program's folder is called. The program counts as installed only when its folder is named bin
 * and a share/utamark sits beside it, help pages or not. The user's state folder follows an
 * absolute XDG_STATE_HOME, else HOME/.local/state, and is made when missing.
 */
#include "settings/programfolders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;

class ProgramFoldersTest : public QObject {
    Q_OBJECT
private slots:
    // Folders made under a fresh root ("" for none); the program's folder; what the lookups give.
    void helpFolderAndInstalledLayout_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("help");
        QTest::addColumn<bool>("installed");
        // Rows list the folders to make, the program's folder, the help folder expected (empty for
        // none) and whether the layout counts as installed.
        QTest::newRow("build folder with its help") << QStringList{"build/app/help"} << "build/app"
                                                    << "build/app/help" << false;
        QTest::newRow("installed prefix")
            << QStringList{"usr/bin", "usr/share/utamark/help"} << "usr/bin"
            << "usr/share/utamark/help" << true;
        // share/utamark alone is enough for an installed layout; the help lookup then finds
        // nothing.
        QTest::newRow("installed, no help pages yet")
            << QStringList{"usr/bin", "usr/share/utamark"} << "usr/bin"
            << "" << true;
        QTest::newRow("help beside the program wins")
            << QStringList{"usr/bin/help", "usr/share/utamark/help"} << "usr/bin"
            << "usr/bin/help" << true;
        // A share/utamark beside a folder not named bin is somebody else's layout.
        QTest::newRow("not a bin folder")
            << QStringList{"opt/x", "opt/share/utamark/help"} << "opt/x"
            << "opt/share/utamark/help" << false;
        QTest::newRow("nothing") << QStringList{"build/app"} << "build/app"
                                 << "" << false;
        QTest::newRow("bin without share") << QStringList{"home/bin"} << "home/bin"
                                           << "" << false;
    }
    void helpFolderAndInstalledLayout() {
        QFETCH(QStringList, folders);
        QFETCH(QString, program);
        QFETCH(QString, help);
        QFETCH(bool, installed);
        // Each row gets its own root, removed with its contents when the row ends.
        QTemporaryDir root;
        for (const QString& f : folders)
            QVERIFY(QDir(root.path()).mkpath(f));
        const QString programFolder = root.filePath(program);
        // An empty expected help stands for the null QString that the lookup gives when nothing is
        // found.
        QCOMPARE(HelpFolderFor(programFolder), help.isEmpty() ? QString() : root.filePath(help));
        QCOMPARE(IsInstalledProgramFolder(programFolder), installed);
    }

    // A file named help is not a folder of pages.
    void aFileNamedHelpIsNotTheHelpFolder() {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("usr/bin"));
        QVERIFY(QDir(root.path()).mkpath("usr/share/utamark/help"));
        // An empty file named help beside the program must be passed over for the folder under
        // share.
        QFile f(root.filePath("usr/bin/help"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(HelpFolderFor(root.filePath("usr/bin")), root.filePath("usr/share/utamark/help"));
    }

    void stateFolderFollowsXdgStateHome() {
        QTemporaryDir root;
        // An absolute XDG_STATE_HOME is taken as it is, with utamark added, and the folder is
        // made.
        qputenv("XDG_STATE_HOME", root.filePath("state").toUtf8());
        QCOMPARE(UserStateFolder(), root.filePath("state/utamark"));
        QVERIFY(QFileInfo(root.filePath("state/utamark")).isDir());
        // A relative value is to be ignored, by the XDG rules.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", root.filePath("home").toUtf8());
        qputenv("XDG_STATE_HOME", "relative/state");
        // With the relative value ignored, the folder falls back to HOME/.local/state.
        QCOMPARE(UserStateFolder(), root.filePath("home/.local/state/utamark"));
        // HOME is put back and XDG_STATE_HOME unset, so tests run after this one see neither
        // value.
        qputenv("HOME", home);
        qunsetenv("XDG_STATE_HOME");
    }
};

QTEST_GUILESS_MAIN(ProgramFoldersTest)
#include "tst_programfolders.moc"
