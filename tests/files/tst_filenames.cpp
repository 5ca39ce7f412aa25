// Names derived from paths, the window title, the proposed save names and the duration text.

#include "lyrics/filenames.h"

#include <QTest>

#include <limits>

using namespace utamark;
using namespace Qt::StringLiterals;

class FileNamesTest : public QObject {
    Q_OBJECT
private slots:
    // The name is whatever follows the last '/'. A path ending in '/' gives an empty name, dots in
    // folder names do not matter, and a backslash is an ordinary character.
    void retFileNameIsTheTextAfterTheLastSlash_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("full path") << u"/a/b.kra"_s << u"b.kra"_s;
        QTest::newRow("name alone") << u"b.kra"_s << u"b.kra"_s;
        QTest::newRow("folder") << u"/a/"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("dots in folders") << u"/m/a.b/c d.e.kra"_s << u"c d.e.kra"_s;
        QTest::newRow("backslash is part of a name") << u"/x/a\\b.kra"_s << u"a\\b.kra"_s;
    }
    void retFileNameIsTheTextAfterTheLastSlash() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(RetFileName(path), name);
    }

    // An empty path gives the untitled name 無題.kra; any other path gives its file name.
    void windowTitleNamesTheFileOrUntitled() {
        QCOMPARE(WindowTitle(QString()), u"Utamark - 無題.kra"_s);
        QCOMPARE(WindowTitle(u"/home/u/歌/song.kra"_s), u"Utamark - song.kra"_s);
    }

    // Trace: "clip.mpeg" loses four characters and becomes "clip.", while "abcdef" in the folder
    // "m.d" becomes "ab" because the folder's dot is never looked at. "a.b" has only three
    // characters, so nothing remains. A surrogate pair counts as one character. flac, WEBM and mp4
    // lose the whole extension with its dot, whatever the case, but a name that is nothing except
    // ".opus" still loses just four, leaving ".".
    void mediaTitleDropsTheLastFourCharacters_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("mp3") << u"/m/song.mp3"_s << u"song"_s;
        QTest::newRow("five-character extension keeps its dot") << u"/m/clip.mpeg"_s << u"clip."_s;
        QTest::newRow("dot in folder only") << u"/m.d/abcdef"_s << u"ab"_s;
        QTest::newRow("short name") << u"/m/a.b"_s << QString();
        QTest::newRow("surrogate pair counts once") << u"/m/a😀mp3"_s << u"a"_s;
        QTest::newRow("kept surrogate pair stays whole") << u"/m/😀.wav"_s << u"😀"_s;
        QTest::newRow("newer five-character extension goes whole") << u"/m/song.flac"_s << u"song"_s;
        QTest::newRow("newer extension in capitals") << u"/m/Song.WEBM"_s << u"Song"_s;
        QTest::newRow("newer four-character extension") << u"/m/clip.mp4"_s << u"clip"_s;
        QTest::newRow("a bare newer extension stays by the old rule") << u"/m/.opus"_s << u"."_s;
    }
    void mediaTitleDropsTheLastFourCharacters() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(MediaTitle(path), title);
    }

    // A media title wins over the document, joined to the lyrics folder, or left bare when the
    // folder is empty. The document's own path is proposed unchanged for both formats. Trace:
    // "clip.mpeg" gives the title "clip.", hence "clip..kra".
    void proposedNamesPreferMediaThenDocumentThenUntitled_data() {
        QTest::addColumn<QString>("mediaPath"); // the media file opened, or ""
        QTest::addColumn<QString>("lyricsPath");
        QTest::addColumn<QString>("lyricsFolder");
        QTest::addColumn<QString>("kra");
        QTest::addColumn<QString>("smi");
        QTest::newRow("media wins over the open lyrics file")
            << u"/m/song.mp3"_s << u"/x/other.kra"_s << u"/home/u/歌詞/"_s
            << u"/home/u/歌詞/song.kra"_s << u"/home/u/歌詞/song.smi"_s;
        QTest::newRow("media, no lyrics folder")
            << u"/m/song.mp3"_s << QString() << QString() << u"song.kra"_s << u"song.smi"_s;
        QTest::newRow("five-character media extension")
            << u"/m/clip.mpeg"_s << QString() << u"/l/"_s << u"/l/clip..kra"_s << u"/l/clip..smi"_s;
        QTest::newRow("document's own path, extension and all")
            << QString() << u"/x/song.kra"_s << u"/l/"_s << u"/x/song.kra"_s << u"/x/song.kra"_s;
        QTest::newRow("untitled") << QString() << QString() << u"/l/"_s << u"/l/無題.kra"_s
                                  << u"/l/無題.smi"_s;
        QTest::newRow("untitled, no lyrics folder")
            << QString() << QString() << QString() << u"無題.kra"_s << u"無題.smi"_s;
    }
    void proposedNamesPreferMediaThenDocumentThenUntitled() {
        QFETCH(QString, mediaPath);
        QFETCH(QString, lyricsPath);
        QFETCH(QString, lyricsFolder);
        QFETCH(QString, kra);
        QFETCH(QString, smi);
        // Only MediaTitle and LyricsPath are set, and the title is derived exactly as the media
        // rows expect.
        EditState state;
        state.MediaTitle = mediaPath.isEmpty() ? QString() : MediaTitle(mediaPath);
        state.LyricsPath = lyricsPath;
        QCOMPARE(ProposedKraName(state, lyricsFolder), kra);
        QCOMPARE(ProposedSamiName(state, lyricsFolder), smi);
    }

    // The format is minutes:seconds:hundredths. Trace: 205.4 gives 3 minutes, 25 seconds and 40
    // hundredths. 1.2399 rounds to 1.240 before truncation and gives 24; 1.239 gives 23.
    void durationText_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("minutes, seconds, hundredths") << 205.4 << u"03:25:40"_s;
        QTest::newRow("no media") << 0.0 << u"00:00:00"_s;
        QTest::newRow("hundredths truncated") << 1.239 << u"00:01:23"_s;
        QTest::newRow("rounded to a millisecond first") << 1.2399 << u"00:01:24"_s;
        // Minutes come from the unrounded value, the rest from the rounded one.
        QTest::newRow("a hair below a minute") << 59.9996 << u"00:00:00"_s;
        QTest::newRow("a hair below two minutes") << 119.9998 << u"01:00:00"_s;
        // The minutes field grows past two digits instead of wrapping; negative and NaN inputs
        // give zeros.
        QTest::newRow("past 99 minutes") << 6000.5 << u"100:00:50"_s;
        QTest::newRow("negative") << -3.0 << u"00:00:00"_s;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"00:00:00"_s;
    }
    void durationText() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(DurationText(seconds), text);
    }
};

// Only string functions are tested, so no GUI application is created.
QTEST_GUILESS_MAIN(FileNamesTest)
#include "tst_filenames.moc"
