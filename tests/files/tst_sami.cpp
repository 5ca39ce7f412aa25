// SAMI export: the file's exact text and bytes, written to real files.

#include "lyrics/sami.h"
#include "lyrics/reader.h"
#include "settings/corevalues.h"
#include "tests/lyrics/lyricstestutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;
using namespace Qt::StringLiterals;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The header expected with default settings: an empty title, the default font at 16pt, white text
// on black, CRLF line ends throughout.
const QString kHead = QStringLiteral("<SAMI>\r\n"
                                     "<head>\r\n"
                                     "\t<title></title>\r\n"
                                     "\t<style type = \"text/css\">\r\n"
                                     "\t<!--\r\n"
                                     "\t\tp {font-family: ＭＳ ゴシック; font-size: 16pt; "
                                     "text-align: center; color: #FFFFFF; "
                                     "background-color: #000000; } .cc\r\n"
                                     "\t-->\r\n"
                                     "\t</style>\r\n"
                                     "</head>\r\n"
                                     "<body>\r\n");
// The closing tags that follow the body in every file.
const QString kFoot = QStringLiteral("</body>\r\n</SAMI>\r\n");

} // namespace

class SamiTest : public QObject {
    Q_OBJECT
private slots:
    void workedExampleGivesTheExpectedBytes() {
        test::Doc d;
        // The worked example: example.kra written with the title "song" must match example.smi
        // byte for byte.
        QCOMPARE(LoadLyrics(d.doc, QStringLiteral(UTAMARK_TEST_DATA "/example.kra")).status,
                 FileStatus::Ok);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("song.smi"));
        const TextFileWrite w = WriteSamiFile(out, d.doc, d.style(), QStringLiteral("song"));
        // On failure the writer's error text is printed with the failed check.
        QVERIFY2(w.ok, qPrintable(w.error));
        QCOMPARE(readBytes(out), readBytes(QStringLiteral(UTAMARK_TEST_DATA "/example.smi")));
    }

    void bodyFollowsTheCells_data() {
        QTest::addColumn<QString>("lyrics");
        QTest::addColumn<QString>("body");
        // An empty document gives an empty body between header and footer.
        QTest::newRow("empty document") << u""_s << QString();
        // A line end with no tag becomes two CRLFs, so every such line, the last one included, is
        // followed by an empty line.
        QTest::newRow("no tags: plain line, break and empty line")
            << u"あい\r\nう"_s << u"あい\r\n\r\nう\r\n\r\n"_s;
        // A tag inside a line opens "<sync start=MS>" in lower case. A tag at a line end opens
        // "<Sync Start=MS>" with a full-width space as its text and one CRLF. [00:01:00] is 1000
        // ms.
        QTest::newRow("untagged line end after tagged characters")
            << u"[00:01:00]あ\r\nい[00:02:00]"_s
            << u"<sync start=1000><p class = cc>あ\r\n\r\n"
               "い<Sync Start=2000><p class = cc>　\r\n"_s;
        // Tags read minutes, seconds and hundredths: [01:02:03] is 60000 + 2000 + 30 = 62030 ms
        // and [00:00:05] is 50 ms, written without leading zeros.
        QTest::newRow("time without leading zeros, zero and minutes")
            << u"[00:00:00]x[01:02:03]ab[00:00:05]"_s
            << u"<sync start=0><p class = cc>x<sync start=62030><p class = cc>ab"
               "<Sync Start=50><p class = cc>　\r\n"_s;
        // The empty first line still gives its CRLF pair, and the tag alone on the second line is
        // a line-end tag.
        QTest::newRow("empty lines are line ends too")
            << u"\r\n[00:03:00]\r\n"_s << u"\r\n\r\n<Sync Start=3000><p class = cc>　\r\n"_s;
    }
    void bodyFollowsTheCells() {
        QFETCH(QString, lyrics);
        QFETCH(QString, body);
        const test::Doc d(lyrics);
        // With the title empty, the body alone decides what lies between kHead and kFoot.
        QCOMPARE(SamiText(d.doc, d.style(), QString()), kHead + body + kFoot);
    }

    // SAMI is read as HTML: "<" and "&" in the text (symbols not widened) and in the title go as
    // entities, and a line end leaves the title.
    void markupCharactersAreEscaped() {
        test::Doc d;
        d.settings.WideSymbols.clear(); // keep "<" and "&" half-width in the cells
        d.applySettings();
        // "&amp;" in the lyrics is text, so its "&" is escaped again to "&amp;amp;".
        d.load(u"[00:01:00]a<b>&amp;");
        // The title's CRLF becomes a space: "A&B\r\n<1>" gives "A&amp;B &lt;1&gt;".
        const QString text = SamiText(d.doc, d.style(), u"A&B\r\n<1>"_s);
        QVERIFY(text.contains(u"\t<title>A&amp;B &lt;1&gt;</title>\r\n"));
        QVERIFY(text.contains(u"<sync start=1000><p class = cc>a&lt;b&gt;&amp;amp;\r\n\r\n"));
    }

    void headerTakesFontSizeAndColoursFromTheSettings() {
        test::Doc d;
        d.settings.TextFontName = u"Noto Sans CJK JP"_s;
        d.settings.TextFontSize = 9; // the cell font size is what counts
        // EditFontSize 24 is what shows in the header, not TextFontSize.
        d.settings.EditFontSize = 24;
        d.settings.ActiveColor = 12640511;
        d.settings.PreviewBackColor = 0x0A0B0C;
        const QStringList lines = SamiText(d.doc, d.style(), QString()).split(u"\r\n"_s);
        // ActiveColor gives the text colour and PreviewBackColor the background, both through
        // ColorText.
        QCOMPARE(lines.value(5), u"\t\tp {font-family: Noto Sans CJK JP; font-size: 24pt; "
                                 "text-align: center; color: #FFE0C0; "
                                 "background-color: #0C0B0A; } .cc"_s);
    }

    void colorTextIsRedGreenBlue_data() {
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("white") << 16777215 << u"#FFFFFF"_s;
        QTest::newRow("black") << 0 << u"#000000"_s;
        QTest::newRow("new tag colour") << 12640511 << u"#FFE0C0"_s;
        QTest::newRow("pure red is the low byte") << 0xFF << u"#FF0000"_s;
        QTest::newRow("leading zeros, byte order") << 0x0A0B0C << u"#0C0B0A"_s;
    }
    // ColorText reads the int as 0xBBGGRR and writes #RRGGBB: 0x0A0B0C has red 0C, green 0B and
    // blue 0A, giving #0C0B0A.
    void colorTextIsRedGreenBlue() {
        QFETCH(int, color);
        QFETCH(QString, text);
        QCOMPARE(ColorText(color), text);
    }

    void characterCodePage932CannotHoldIsReportedAndNothingWritten() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("a.smi"));
        {
            // The existing file shows that a refused write leaves what was there.
            QFile old(out);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // "あ" fits code page 932; the emoji and "é" do not.
        const test::Doc d(u"[00:01:00]あ😀é"_s);
        const TextFileWrite w = WriteSamiFile(out, d.doc, d.style(), QString());
        QVERIFY(!w.ok);
        // The characters that do not fit are reported in text order.
        QCOMPARE(w.unencodable, u"😀é"_s);
        // Nothing was written: the old bytes remain.
        QCOMPARE(readBytes(out), QByteArray("old"));

        // The caller may then choose UTF-8, which holds everything.
        const TextFileWrite u =
            WriteSamiFile(out, d.doc, d.style(), QString(), TextEncoding::Utf8);
        QVERIFY2(u.ok, qPrintable(u.error));
        // With UTF-8 the file is exactly the SAMI text as UTF-8.
        QCOMPARE(readBytes(out), SamiText(d.doc, d.style(), QString()).toUtf8());
    }

    // SAMI is for other programs: it stays code page 932 even where our own reader would take
    // the bytes for UTF-8 (these lyrics are the bytes of "あい" in UTF-8).
    void samiStaysInCodePage932() {
        test::Doc d;
        d.settings.TextFontName = u"IPAGothic"_s;
        d.load(DecodeCp932("\xe3\x81\x82\xe3\x81\x84").text);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("a.smi"));
        const TextFileWrite w = WriteSamiFile(out, d.doc, d.style(), QString());
        QVERIFY2(w.ok, qPrintable(w.error));
        // The writer keeps code page 932 without being asked.
        QCOMPARE(w.encoding, TextEncoding::Cp932);
        const QByteArray bytes = readBytes(out);
        QCOMPARE(bytes, EncodeText(SamiText(d.doc, d.style(), QString()), TextEncoding::Cp932).bytes);
        // Encoding the text back gives the very bytes the lyrics were made from, unchanged in the
        // file.
        QVERIFY(bytes.contains("\xe3\x81\x82\xe3\x81\x84"));
    }

    void unwritableTargetReportsTheReason() {
        QTemporaryDir dir;
        const test::Doc d(u"あ"_s);
        // The folder does not exist, so the write fails for a reason other than encoding.
        const TextFileWrite w =
            WriteSamiFile(dir.filePath(QStringLiteral("missing/a.smi")), d.doc, d.style(), {});
        QVERIFY(!w.ok);
        // An empty unencodable and a non-empty error tell a file failure apart from a character
        // the code page lacks.
        QVERIFY(w.unencodable.isEmpty());
        QVERIFY(!w.error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(SamiTest)
#include "tst_sami.moc"
