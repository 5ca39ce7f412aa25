// utamark-cli export and import, with the files read back by real programs: ffprobe reads the
// cue times of the LRC, ASS, SRT and WebVTT files, ffmpeg's libass renders the ASS karaoke.

#include "common/clirun.h"
#include "common/testmedia.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using utamark::test::runCli;

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Two tagged lines, an untagged one that no line-timed format shows, and a time with every
// field of the tag in use.
const QByteArray kSong = "[00:01:00]\xE3\x81\x82[00:01:50]\xE3\x81\x84[00:02:00]\r\n"
                         "[00:03:00]\xE3\x81\x86[00:03:40]\xE3\x81\x88\r\n"
                         "\xE3\x81\xAA\xE3\x81\x97\r\n"
                         "[01:23:45]\xE3\x81\x8A\r\n";

// The start time of every packet (cue) ffprobe finds in the file, in milliseconds.
QList<int> cueStarts(const QString& path) {
    QProcess p;
    p.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"packet=pts_time"_s, u"-of"_s,
                           u"csv=p=0"_s, path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<int> starts;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QByteArray t = line.trimmed().replace(",", "");
        if (!t.isEmpty())
            starts << qRound(t.toDouble() * 1000);
    }
    return starts;
}

} // namespace

class FormatsCliTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString song_;

private slots:
    void initTestCase() {
        song_ = dir_.filePath(u"song.kra"_s);
        QVERIFY(writeBytes(song_, kSong));
    }

    void ffprobeReadsTheTagsAsCueStarts_data() {
        QTest::addColumn<QString>("id");
        // The playable ASS shows each line ahead of its first tag; the templater's form is
        // timed by the tags.
        for (const char* id : {"lrc", "elrc", "ass-template", "srt", "vtt"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }
    void ffprobeReadsTheTagsAsCueStarts() {
        QFETCH(QString, id);
        const QString ext = id == u"elrc" ? u"lrc"_s : id == u"ass-template" ? u"ass"_s : id;
        const QString out = dir_.filePath(id + u'.' + ext);
        const auto r = runCli({u"export"_s, id, song_, out, u"--title"_s, u"曲"_s});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(cueStarts(out), (QList<int>{1000, 3000, 83450}));
    }

    // At 1.50 s the first syllable has been sung (white), the second not begun (grey).
    void libassLightsTheFirstSyllableFirst() {
        const QString ass = dir_.filePath(u"song.ass"_s);
        QCOMPARE(runCli({u"export"_s, u"ass"_s, song_, ass}).code, 0);
        const QString shot = dir_.filePath(u"shot.png"_s);
        QVERIFY(utamark::test::ffmpeg(
            {u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=black:s=1280x720:r=50:d=3"_s, u"-vf"_s,
             u"ass="_s + ass, u"-ss"_s, u"1.50"_s, u"-frames:v"_s, u"1"_s, shot}));
        const QImage image(shot);
        QVERIFY(!image.isNull());
        int textLeft = image.width(), textRight = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).value() >= 40) {
                    textLeft = std::min(textLeft, x);
                    textRight = std::max(textRight, x);
                }
        QVERIFY(textRight > textLeft);
        // Sung pixels (white) and glyph pixels in the unsung colour (grey), left and right of
        // the middle of the line; edges of white glyphs are grey too, so grey is counted, not
        // required to be absent.
        const int middle = (textLeft + textRight) / 2;
        int white[2] = {0, 0}, grey[2] = {0, 0};
        for (int y = 0; y < image.height(); ++y)
            for (int x = textLeft; x <= textRight; ++x) {
                const QColor c = image.pixelColor(x, y);
                const int side = x <= middle ? 0 : 1;
                if (c.red() > 230 && c.green() > 230 && c.blue() > 230)
                    ++white[side];
                else if (std::abs(c.red() - 128) < 8 && std::abs(c.blue() - 128) < 8)
                    ++grey[side];
            }
        const QString counts =
            u"white %1|%2, grey %3|%4"_s.arg(white[0]).arg(white[1]).arg(grey[0]).arg(grey[1]);
        QVERIFY2(white[0] > 40 && white[1] == 0, qPrintable(counts));
        QVERIFY2(grey[1] > 2 * grey[0], qPrintable(counts));
    }

    // Enhanced LRC in, tagged text out, enhanced LRC out again: the same file.
    void importThenExportGivesTheSameTimes() {
        const QString first = dir_.filePath(u"first.lrc"_s);
        const QString kra = dir_.filePath(u"imported.kra"_s);
        const QString second = dir_.filePath(u"second.lrc"_s);
        QCOMPARE(runCli({u"export"_s, u"elrc"_s, song_, first, u"--title"_s, u"曲"_s}).code, 0);
        const auto r = runCli({u"import"_s, first, kra});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        // The untagged line has no place in LRC; everything else is as it was.
        QByteArray expected = kSong;
        expected.replace("\xE3\x81\xAA\xE3\x81\x97\r\n", "");
        QCOMPARE(readBytes(kra), expected);
        QCOMPARE(runCli({u"export"_s, u"elrc"_s, kra, second, u"--title"_s, u"曲"_s}).code, 0);
        QCOMPARE(readBytes(second), readBytes(first));
    }

    // The JSON comes out on standard output whole: every line, down to the last tag.
    void jsonPrintsTheWholeDocument() {
        const auto r = runCli({u"json"_s, song_});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.endsWith(u"}\n"_s));
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray lines = o[u"lines"_s].toArray();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[3][u"cells"_s][0][u"ms"_s].toInt(), 83450);
        QCOMPARE(lines[3][u"cells"_s][0][u"text"_s].toString(), u"お"_s);
    }

    void importTellsWhatItCouldNotKeep() {
        const QString lrc = dir_.filePath(u"over.lrc"_s);
        const QString kra = dir_.filePath(u"over.kra"_s);
        QVERIFY(writeBytes(lrc, "[ar:x]\n[00:01.00]a\n[100:00.00]b\n"));
        const auto r = runCli({u"import"_s, lrc, kra});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err,
                 u"LRCの内容のうち、次の点はそのままでは表せませんでした。\n\n"
                 u"3行目: 時刻 100:00.000 は [99:59:99] を超えるため、タグを付けませんでした\n"_s);
        QCOMPARE(readBytes(kra), QByteArray("[00:01:00]a\r\nb\r\n"));
    }

    void importPastTheSizeLimitWritesNothing() {
        const QString lrc = dir_.filePath(u"repeated.lrc"_s);
        const QString kra = dir_.filePath(u"repeated.kra"_s);
        QVERIFY(writeBytes(lrc, QByteArray("[0:0]").repeated(2100) + QByteArray(2100, 'a')));
        const auto r = runCli({u"import"_s, lrc, kra});
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err, lrc + u": 変換した歌詞が読み込める大きさ（4 MiB）を超えるため、"
                              u"読み込めませんでした（1行目、時刻 2100 個）。\n"_s);
        QVERIFY(!QFile::exists(kra));
    }

    void failuresExitWith2_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::newRow("unknown format")
            << QStringList{u"export"_s, u"docx"_s, u"IN"_s, u"o"_s} << u"docx: no such format\n"_s;
        QTest::newRow("missing input")
            << QStringList{u"export"_s, u"lrc"_s, u"missing.kra"_s, u"o"_s} << u"missing.kra: "_s;
        QTest::newRow("import, missing input")
            << QStringList{u"import"_s, u"missing.lrc"_s, u"o"_s} << u"missing.lrc: "_s;
        QTest::newRow("import, no output")
            << QStringList{u"import"_s, u"IN"_s} << u"utamark-cli import IN OUT"_s;
        QTest::newRow("export, title without value")
            << QStringList{u"export"_s, u"lrc"_s, u"IN"_s, u"o"_s, u"--title"_s}
            << u"utamark-cli export FORMAT IN OUT [--title TITLE]"_s;
    }
    void failuresExitWith2() {
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        for (QString& a : args)
            if (a == u"IN")
                a = song_;
            else if (a != args.first() && !a.startsWith(u"--") && a != u"docx" && a != u"lrc")
                a = dir_.filePath(a);
        const auto r = runCli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QVERIFY(!QFile::exists(dir_.filePath(u"o"_s)));
    }
};

QTEST_GUILESS_MAIN(FormatsCliTest)
#include "tst_formatscli.moc"
