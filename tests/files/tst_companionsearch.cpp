// The same-name search over real files in fresh folders: which candidate is found, where it is
// looked for and in which order, what is no candidate, and the questions that name it.

#include "files/companion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace utamark;

namespace {

// Files named relative to a folder; a name ending in "/" is a folder.
void makeFiles(const QDir& dir, const QStringList& names) {
    for (const QString& name : names) {
        if (name.endsWith(u'/')) {
            QVERIFY(dir.mkpath(name));
            continue;
        }
        QVERIFY(dir.mkpath(QFileInfo(dir.filePath(name)).path()));
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
}

} // namespace

class CompanionSearchTest : public QObject {
    Q_OBJECT
private slots:
    // Expects FileExists to accept regular files and a symbolic link to one, and to reject a
    // folder, a missing path, an empty path and a named pipe. The pipe needs POSIX mkfifo from
    // sys/stat.h, so this slot builds only where that call exists.
    void fileExistsOnlyForFiles() {
        QTemporaryDir dir;
        const QDir d(dir.path());
        makeFiles(d, {"a.kra", "folder.kra/"});
        QVERIFY(FileExists(d.filePath("a.kra")));
        QVERIFY(!FileExists(d.filePath("folder.kra")));
        QVERIFY(!FileExists(d.filePath("missing.kra")));
        QVERIFY(!FileExists(QString()));
        // On Unix QFile::link makes a symbolic link, so this checks that the link is followed to
        // the regular file behind it.
        QVERIFY(QFile::link(d.filePath("a.kra"), d.filePath("link.kra")));
        QVERIFY(FileExists(d.filePath("link.kra")));
        // QFile::encodeName gives the path in the local 8-bit encoding that the C call needs; mode
        // 0600 lets only the owner read and write.
        QVERIFY(::mkfifo(QFile::encodeName(d.filePath("pipe.kra")).constData(), 0600) == 0);
        QVERIFY(!FileExists(d.filePath("pipe.kra")));
    }

    // Each row opens one file among real files and names the candidate expected. Read together,
    // the rows fix the order. From lyrics the order is .mp3, .wav, .wma, then newer formats such
    // as .mp4, .flac and .opus. From media it is .kra, .lrc, .txt. A set media folder replaces the
    // search beside the lyrics. Upper-case extensions, .wmv and .avi look for nothing.
    void searchFindsTheFirstCandidateThatExists_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("mediaFolder"); // relative to the test folder; "" for none
        QTest::addColumn<QString>("lyricsFolder");
        QTest::addColumn<QString>("found"); // "" for none
        QTest::addColumn<QString>("stem");

        using L = QStringList;
        // Files name their folders ("l/song.kra"), and makeFiles creates "l/" for them, so rows
        // list a folder alone only when it must exist empty, as "m/" does below.
        QTest::newRow("media beside lyrics") << L{"l/song.kra", "l/song.mp3"} << "l/song.kra"
                                             << ""
                                             << ""
                                             << "l/song.mp3"
                                             << "song";
        QTest::newRow(".wav before .wma")
            << L{"l/song.kra", "l/song.wma", "l/song.wav"} << "l/song.kra"
            << ""
            << ""
            << "l/song.wav"
            << "song";
        QTest::newRow(".mp3 before .wav") << L{"song.lrc", "song.wav", "song.mp3"} << "song.lrc"
                                          << ""
                                          << ""
                                          << "song.mp3"
                                          << "song";
        // The media folder holds only .wma while .mp3 sits beside the lyrics. Finding the .wma
        // shows the folder wins even over a format earlier in the order.
        QTest::newRow("media folder only, never beside")
            << L{"l/song.txt", "l/song.mp3", "m/song.wma"} << "l/song.txt"
            << "m/"
            << ""
            << "m/song.wma"
            << "song";
        // With nothing found the stem is empty too, although the opened name has the stem "song".
        QTest::newRow("media folder without the file")
            << L{"l/song.kra", "l/song.mp3", "m/"} << "l/song.kra"
            << "m/"
            << ""
            << ""
            << "";
        // The folder arrives as ".../m" with no trailing "/", so the search itself must put the
        // separator between folder and file name.
        QTest::newRow("folder setting without its separator")
            << L{"l/song.kra", "m/song.mp3"} << "l/song.kra"
            << "m"
            << ""
            << "m/song.mp3"
            << "song";
        // "song.mp3" exists only as a folder and is passed over, so the search falls through to
        // the next format, .wav.
        QTest::newRow("a folder with the name is no candidate")
            << L{"song.kra", "song.mp3/", "song.wav"} << "song.kra"
            << ""
            << ""
            << "song.wav"
            << "song";
        QTest::newRow("lyrics beside media, .kra first")
            << L{"m/song.mp3", "m/song.txt", "m/song.lrc", "m/song.kra"} << "m/song.mp3"
            << ""
            << ""
            << "m/song.kra"
            << "song";
        QTest::newRow(".lrc before .txt") << L{"song.wav", "song.txt", "song.lrc"} << "song.wav"
                                          << ""
                                          << ""
                                          << "song.lrc"
                                          << "song";
        QTest::newRow("lyrics folder only")
            << L{"m/song.wma", "m/song.kra", "l/song.txt"} << "m/song.wma"
            << ""
            << "l/"
            << "l/song.txt"
            << "song";
        // A media folder "x/" is set, yet the lyrics are still found beside the opened media file.
        // The media folder setting does not redirect the lyrics search.
        QTest::newRow("a media folder does not count for lyrics")
            << L{"m/song.mp3", "m/song.kra"} << "m/song.mp3"
            << "x/"
            << ""
            << "m/song.kra"
            << "song";
        // Both "SONG.kra" and "SONG.KRA" exist, but an upper-case ".MP3" opened file starts no
        // search: extensions are matched case-sensitively.
        QTest::newRow("upper-case media name looks for nothing")
            << L{"SONG.MP3", "SONG.kra", "SONG.KRA"} << "SONG.MP3"
            << ""
            << ""
            << ""
            << "";
        QTest::newRow("upper-case lyrics name looks for nothing")
            << L{"song.KRA", "song.mp3"} << "song.KRA"
            << ""
            << ""
            << ""
            << "";
        // An opened .wmv finds nothing even with clip.kra beside it, while the .webm row below
        // does find its lyrics.
        QTest::newRow("classic video looks for nothing") << L{"clip.wmv", "clip.kra"} << "clip.wmv"
                                                         << ""
                                                         << ""
                                                         << ""
                                                         << "";
        QTest::newRow("other extensions look for nothing")
            << L{"clip.avi", "clip.kra"} << "clip.avi"
            << ""
            << ""
            << ""
            << "";
        QTest::newRow("nothing there") << L{"song.kra"} << "song.kra"
                                       << ""
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("newer format beside lyrics") << L{"song.kra", "song.flac"} << "song.kra"
                                                    << ""
                                                    << ""
                                                    << "song.flac"
                                                    << "song";
        // .wma wins over .mp4 although .mp4 comes earlier alphabetically, so the order is a fixed
        // list rather than a sort.
        QTest::newRow("classic formats come first")
            << L{"song.kra", "song.mp4", "song.wma"} << "song.kra"
            << ""
            << ""
            << "song.wma"
            << "song";
        QTest::newRow("lyrics beside a video of a newer format")
            << L{"song.webm", "song.kra"} << "song.webm"
            << ""
            << ""
            << "song.kra"
            << "song";
        // Only the last extension is cut: "a.b.kra" gives the stem "a.b" and the candidate
        // "a.b.opus".
        QTest::newRow("dots in the name stay") << L{"a.b.kra", "a.b.opus"} << "a.b.kra"
                                               << ""
                                               << ""
                                               << "a.b.opus"
                                               << "a.b";
    }
    void searchFindsTheFirstCandidateThatExists() {
        QFETCH(QStringList, files);
        QFETCH(QString, opened);
        QFETCH(QString, mediaFolder);
        QFETCH(QString, lyricsFolder);
        QFETCH(QString, found);
        QFETCH(QString, stem);
        QTemporaryDir dir;
        const QDir d(dir.path());
        makeFiles(d, files);
        // The folder is joined by hand rather than with QDir::filePath, so "m/" keeps its trailing
        // separator and "m" stays without one. An empty column becomes a null QString, which
        // stands for no folder setting.
        const auto folder = [&](const QString& f) {
            return f.isEmpty() ? QString() : d.path() + u'/' + f;
        };
        const Companion c =
            FindCompanion(d.filePath(opened), folder(mediaFolder), folder(lyricsFolder));
        // The expected path is absolute, for example <tmp>/l/song.mp3, or a null QString when the
        // row expects nothing.
        QCOMPARE(c.path, found.isEmpty() ? QString() : d.filePath(found));
        QCOMPARE(c.stem, stem);
        if (found.isEmpty()) {
            QCOMPARE(c.kind, Companion::Kind::None);
            return;
        }
        // The expected kind follows from the expected file's extension: "l/song.wav" is Media, and
        // "m/song.kra" is Lyrics.
        const bool lyricsFound =
            found.endsWith(".kra") || found.endsWith(".lrc") || found.endsWith(".txt");
        QCOMPARE(c.kind, lyricsFound ? Companion::Kind::Lyrics : Companion::Kind::Media);
        QVERIFY(found.endsWith(c.extension));
    }

    // The media question names the extension and the file's own name, so the folder "/m/" does not
    // appear. The lyrics question uses a fixed lyrics-file wording in place of the extension. The
    // initializers fill kind, path, extension and stem in that order.
    void questionsNameTheFileFound() {
        const Companion media{Companion::Kind::Media, "/m/song.mp3", ".mp3", "song"};
        QCOMPARE(CompanionQuestion(media),
                 QStringLiteral(".mp3ファイル「song.mp3」を見つけました。開きますか？"));
        QCOMPARE(CompanionQuestionTitle(media), QStringLiteral(".mp3ファイルを見つけました"));
        const Companion lyrics{Companion::Kind::Lyrics, "/l/歌.lrc", ".lrc", "歌"};
        QCOMPARE(CompanionQuestion(lyrics),
                 QStringLiteral("歌詞ファイル「歌.lrc」を見つけました。開きますか？"));
        QCOMPARE(CompanionQuestionTitle(lyrics), QStringLiteral("歌詞ファイルを見つけました"));
    }
};

QTEST_MAIN(CompanionSearchTest)
#include "tst_companionsearch.moc"
