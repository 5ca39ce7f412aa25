// The export formats and the LRC import, on documents made by the ordinary reader.

#include "lyrics/exportformat.h"
#include "lyrics/formats/lrcreader.h"
#include "lyrics/formats/writers.h"
#include "lyrics/writer.h"
#include "lyricstestutil.h"
#include "settings/corevalues.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using utamark::test::Doc;
using namespace utamark;

namespace {

// Two timed lines (the first closed by its line-end tag, the second by the next line), an
// untimed line, and a last line that nothing closes.
const QString kSong = u"[00:01:00]あ[00:01:50]い[00:02:00]\r\n"
                      u"[00:03:00]う[00:03:40]AB\r\n"
                      u"なし\r\n"
                      u"[00:05:00]お"_s;
// Text before the line's first tag, and a time with every field in use.
const QString kLeading = u"ら[01:23:45]り"_s;

// Loads kra as a document and exports it in the format id; an unknown id gives a readable string
// instead of a null dereference, so the comparison fails with a clear value.
QString exported(const QString& kra, const QString& id, const QString& title) {
    const Doc d(kra);
    const ExportFormat* f = FindExportFormat(id);
    return f ? f->text(d.doc, d.style(), title) : u"no format "_s + id;
}

} // namespace

class FormatsTest : public QObject {
    Q_OBJECT
private slots:
    void formatsWriteTheExpectedText_data() {
        QTest::addColumn<QString>("kra");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // Lines take the mm:ss.cc form of their first tag, so [00:01:00] becomes [00:01.00]; the
        // untimed なし line is left out, and the title becomes a [ti:] line.
        QTest::newRow("lrc") << kSong << u"lrc"_s << u"曲"_s
                             << u"[ti:曲]\n[00:01.00]あい\n[00:03.00]うAB\n[00:05.00]お\n"_s;
        // [01:23:45] reads as 1 minute 23.45 seconds; text before the first tag stays in the line
        // under that tag's time.
        QTest::newRow("lrc, untitled, leading text")
            << kLeading << u"lrc"_s << QString() << u"[01:23.45]らり\n"_s;
        QTest::newRow("elrc") << kSong << u"elrc"_s << u"曲"_s
                              << u"[ti:曲]\n"
                                 u"[00:01.00]<00:01.00>あ<00:01.50>い<00:02.00>\n"
                                 u"[00:03.00]<00:03.00>う<00:03.40>AB\n"
                                 u"[00:05.00]<00:05.00>お\n"_s;
        QTest::newRow("elrc, leading text")
            << kLeading << u"elrc"_s << QString() << u"[01:23.45]ら<01:23.45>り\n"_s;
        // A cue ends at its line-end tag (00:02), at the next line's start (00:05) or, when
        // nothing closes it, 3 s after its start (00:05 to 00:08).
        QTest::newRow("srt") << kSong << u"srt"_s << u"曲"_s
                             << u"1\n00:00:01,000 --> 00:00:02,000\nあい\n\n"
                                u"2\n00:00:03,000 --> 00:00:05,000\nうAB\n\n"
                                u"3\n00:00:05,000 --> 00:00:08,000\nお\n\n"_s;
        // [99:59:99] is 99 minutes 59.99 s, written 01:39:59,990; the expected cue ends where it
        // begins rather than 3 s later.
        QTest::newRow("srt, the largest tag") << u"[99:59:99]終"_s << u"srt"_s << QString()
                                              << u"1\n01:39:59,990 --> 01:39:59,990\n終\n\n"_s;
        QTest::newRow("vtt") << kSong << u"vtt"_s << u"曲"_s
                             << u"WEBVTT 曲\n\n"
                                u"1\n00:00:01.000 --> 00:00:02.000\nあ<00:00:01.500>い\n\n"
                                u"2\n00:00:03.000 --> 00:00:05.000\nう<00:00:03.400>AB\n\n"
                                u"3\n00:00:05.000 --> 00:00:08.000\nお\n\n"_s;
        QTest::newRow("vtt, leading text")
            << kLeading << u"vtt"_s << QString()
            << u"WEBVTT\n\n1\n00:01:23.450 --> 00:01:26.450\nらり\n\n"_s;
        // Each \kf is in hundredths, up to the next tag: あ 1.00 to 1.50 gives 50, AB 3.40 to 5.00
        // gives 160, and お, which nothing closes, 5 to 8 s gives 300.
        QTest::newRow("ass")
            << kSong << u"ass-template"_s << u"曲"_s
            << u"[Script Info]\n"
               u"; Karaoke lyrics written by Utamark\n"
               u"Title: 曲\n"
               u"ScriptType: v4.00+\n"
               u"WrapStyle: 0\n"
               u"ScaledBorderAndShadow: yes\n"
               u"PlayResX: 640\n"
               u"PlayResY: 360\n"
               u"\n"
               u"[V4+ Styles]\n"
               u"Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
               u"OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, "
               u"ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
               u"Alignment, MarginL, MarginR, MarginV, Encoding\n"
               u"Style: Default,ＭＳ ゴシック,19,&H00FFFFFF,&H00808080,&H00000000,"
               u"&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,20,20,24,1\n"
               u"\n"
               u"[Events]\n"
               u"Format: Layer, Start, End, Style, Name, MarginL, MarginR, "
               u"MarginV, Effect, Text\n"
               u"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\kf50}あ{\\kf50}い\n"
               u"Dialogue: 0,0:00:03.00,0:00:05.00,Default,,0,0,0,,{\\kf40}う{\\kf160}AB\n"
               u"Dialogue: 0,0:00:05.00,0:00:08.00,Default,,0,0,0,,{\\kf300}お\n"_s;
        // ら before the first tag gets no \kf; り runs 01:23.45 to 01:24.00, which is 55, and its
        // braces become full-width so they cannot open an override block.
        QTest::newRow("ass, leading text and markup characters")
            << u"ら[01:23:45]{り}[01:24:00]"_s << u"ass-template"_s << QString()
            << u"Dialogue: 0,0:01:23.45,0:01:24.00,Default,,0,0,0,,ら{\\kf55}｛り｝\n"_s;
        QTest::newRow("ttml, leading text")
            << kLeading << u"ttml"_s << u"A<B"_s
            << u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               u"<tt xmlns=\"http://www.w3.org/ns/ttml\" "
               u"xmlns:ttm=\"http://www.w3.org/ns/ttml#metadata\" xml:lang=\"ja\" "
               u"timeBase=\"media\">\n"
               u"  <head>\n    <metadata>\n      <ttm:title>A&lt;B</ttm:title>\n"
               u"    </metadata>\n  </head>\n  <body>\n    <div>\n"
               u"      <p begin=\"00:01:23.450\" end=\"00:01:26.450\">ら"
               u"<span begin=\"00:01:23.450\" end=\"00:01:26.450\">り</span></p>\n"
               u"    </div>\n  </body>\n</tt>\n"_s;
        // A line whose only tag follows its characters gives no line, so the export is empty.
        QTest::newRow("no tag on a character, no line")
            << u"あい[00:01:00]\r\nう"_s << u"lrc"_s << QString() << QString();
    }
    void formatsWriteTheExpectedText() {
        QFETCH(QString, kra);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        // Only the titled ASS row checks the whole header; the untitled one compares from the
        // first Dialogue line on.
        const QString text = exported(kra, id, title);
        // The ASS header is checked in full once; other rows compare the events.
        if (id == u"ass-template" && !title.isEmpty())
            QCOMPARE(text, expected);
        else if (id == u"ass-template")
            QCOMPARE(text.mid(text.indexOf(u"Dialogue:"_s)), expected);
        else
            QCOMPARE(text, expected);
    }

    void formatsAreUtf8WithoutMarkExceptSami() {
        const Doc d(kSong);
        // SAMI is expected first and in Cp932; it is skipped, and every other format has to be
        // UTF-8 without a byte order mark or carriage returns.
        QCOMPARE(ExportFormats().front().id, u"sami"_s);
        for (const ExportFormat& f : ExportFormats()) {
            const QByteArray bytes = ExportBytes(f, d.doc, d.style(), u"曲"_s, f.encoding).bytes;
            if (f.id == u"sami") {
                QCOMPARE(f.encoding, TextEncoding::Cp932);
                continue;
            }
            QCOMPARE(f.encoding, TextEncoding::Utf8);
            QVERIFY2(!bytes.startsWith("\xEF\xBB\xBF"), qPrintable(f.id));
            QVERIFY2(!bytes.contains('\r'), qPrintable(f.id));
            QCOMPARE(QString::fromUtf8(bytes), f.text(d.doc, d.style(), u"曲"_s));
            // Each save filter ends with the all-files entry and lists the format's extension.
            QVERIFY(f.filter.endsWith(u"|すべてのファイル(*.*)|*.*"_s));
            QVERIFY(f.filter.contains(u'*' + f.extension));
        }
        QCOMPARE(FindExportFormat(u"docx"), nullptr);
    }

    // A title with a line end once added a Dialogue to ASS and made WebVTT unreadable.
    void titlesStayOnTheirLineInEveryFormat() {
        const Doc d(kSong);
        for (const ExportFormat& f : ExportFormats()) {
            const QString plain = f.text(d.doc, d.style(), u"曲 A B"_s);
            // Each line break in the title becomes one space, CRLF as a pair and U+2028 alone, so
            // the output matches the title written with spaces.
            const QString broken = f.text(d.doc, d.style(), u"曲\r\nA\u2028B"_s);
            QCOMPARE(broken, plain);
        }
    }

    // Tags out of order: the line still ends after it begins, and WebVTT's timestamps stay
    // within their cue and never go back.
    void outOfOrderTagsGiveNoCueEndingBeforeItBegins() {
        const QString kra = u"[01:40:39]ア[00:00:00]イ[00:00:03]\r\n[00:01:00]ウ"_s;
        // The first line starts at 01:40.39 and its line-end tag 00:00:03 is earlier, so the cue
        // ends at its start; the second line, which nothing closes, runs 00:01 to 00:04.
        QCOMPARE(exported(kra, u"srt"_s, QString()),
                 u"1\n00:01:40,390 --> 00:01:40,390\nアイ\n\n"
                 u"2\n00:00:01,000 --> 00:00:04,000\nウ\n\n"_s);
        QVERIFY(exported(kra, u"vtt"_s, QString())
                    .contains(u"00:01:40.390 --> 00:01:40.390\nア<00:01:40.390>イ\n"_s));
        QVERIFY(exported(kra, u"ass-template"_s, QString())
                    .contains(u"Dialogue: 0,0:01:40.39,0:01:40.39,"_s));
    }

    // With the symbols not widened, what would be read as markup or as a timing line is escaped;
    // the font's family list cannot shift ASS's style fields.
    void markupInTheTextIsEscapedPerFormat() {
        Doc d;
        // With no wide symbols, the markup characters stay in the text as typed and have to be
        // escaped on export.
        d.settings.WideSymbols.clear();
        // Only the family before the comma reaches the ASS style, because commas separate the
        // style's fields.
        d.settings.TextFontName = u"Noto Sans CJK JP, Bold"_s;
        d.applySettings();
        d.load(u"[00:01:00]a-->b<c>&{d}"_s);
        const ExportFormat* srt = FindExportFormat(u"srt");
        // In SRT only the arrow is changed, to --＞, so the line cannot be read as a timing line; <
        // > & and braces pass through.
        QCOMPARE(srt->text(d.doc, d.style(), QString()),
                 u"1\n00:00:01,000 --> 00:00:04,000\na--＞b<c>&{d}\n\n"_s);
        const QString vtt = FindExportFormat(u"vtt")->text(d.doc, d.style(), u"t-->"_s);
        // In WebVTT the title's --> comes out as ->, and the caption uses XML entities.
        QVERIFY(vtt.startsWith(u"WEBVTT t->\n\n"_s));
        QVERIFY(vtt.contains(u"\na--&gt;b&lt;c&gt;&amp;{d}\n"_s));
        const QString ass = FindExportFormat(u"ass-template")->text(d.doc, d.style(), QString());
        QVERIFY(ass.contains(u"Style: Default,Noto Sans CJK JP,"_s));
        // In ASS only the braces change, to full-width ones.
        QVERIFY(ass.contains(u"{\\kf300}a-->b<c>&｛d｝\n"_s));
    }

    // Every span of every paragraph carries the time of its tag.
    void ttmlIsWellFormedXmlWithWordTimes() {
        // The first pass only collects the begin and end of each p and span; the odd-character
        // export below is checked for parsing alone.
        QXmlStreamReader xml(exported(kSong, u"ttml"_s, u"<&>\""_s));
        QStringList paragraphs, spans;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString range = xml.attributes().value(u"begin"_s).toString() + u'-' +
                                  xml.attributes().value(u"end"_s).toString();
            if (xml.name() == u"p")
                paragraphs << range;
            else if (xml.name() == u"span")
                spans << range;
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Characters XML cannot hold, in a caption and in the title.
        QString caption = u"[00:01:00]a\u0001b\uFFFF\r\n[00:02:00]xc"_s;
        // The x of "xc" becomes a lone high surrogate, which no string literal can hold.
        caption[caption.size() - 2] = QChar(0xD800); // an unpaired surrogate
        const QString odd = exported(caption, u"ttml"_s, u"t\u0000"_s);
        // The nul in the title turns into U+FFFD, and the whole export still parses as XML.
        QVERIFY(odd.contains(u"<ttm:title>t\uFFFD</ttm:title>"_s));
        QXmlStreamReader oddXml(odd);
        while (!oddXml.atEnd())
            oddXml.readNext();
        QVERIFY2(!oddXml.hasError(), qPrintable(oddXml.errorString() + u'\n' + odd));
        QCOMPARE(paragraphs,
                 (QStringList{u"00:00:01.000-00:00:02.000"_s, u"00:00:03.000-00:00:05.000"_s,
                              u"00:00:05.000-00:00:08.000"_s}));
        // Each span runs to the next tag or the cue end, so お's span ends 3 s after it begins, at
        // 00:05 to 00:08.
        QCOMPARE(spans, (QStringList{u"00:00:01.000-00:00:01.500"_s, u"00:00:01.500-00:00:02.000"_s,
                                     u"00:00:03.000-00:00:03.400"_s, u"00:00:03.400-00:00:05.000"_s,
                                     u"00:00:05.000-00:00:08.000"_s}));
    }

    void lrcImportRules_data() {
        QTest::addColumn<QString>("lrc");
        QTest::addColumn<QString>("kra");
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("line times, metadata kept out")
            << u"[ti:曲]\n[ar:歌手]\n[length: 03:20]\n[00:01.00]あい\n[00:03.5]う\n[01:02]え"_s
            << u"[00:01:00]あい\r\n[00:03:50]う\r\n[01:02:00]え"_s << QStringList{};
        QTest::newRow("word times on the cells they precede, the last closes the line")
            << u"[00:01.00]<00:01.00>あ<00:01.50>い<00:02.00>\n[00:03.00]う<00:03.40>え"_s
            << u"[00:01:00]あ[00:01:50]い[00:02:00]\r\n[00:03:00]う[00:03:40]え"_s << QStringList{};
        // 1.234 s gives 23 and 1.235 s gives 24, so halves round up; 1.240 needs no rounding,
        // which is why the problem counts 2 times.
        QTest::newRow("milliseconds round to hundredths")
            << u"[00:01.234]あ\n[00:01.235]い\n[00:01.240]う"_s
            << u"[00:01:23]あ\r\n[00:01:24]い\r\n[00:01:24]う"_s
            << QStringList{u"ミリ秒の時刻 2 個を 1/100 秒に丸めました"_s};
        // A line with two times is placed once for each time, in time order; the untimed メモ stays
        // last.
        QTest::newRow("repeated line, put in time order")
            << u"[00:10.00]A\n[00:05.00][00:20.00]サビ\nメモ"_s
            << u"[00:05:00]サビ\r\n[00:10:00]A\r\n[00:20:00]サビ\r\nメモ"_s
            << QStringList{u"2行目: 2 個の時刻を持つ行を、時刻ごとに1行ずつ置きました"_s};
        // The offset is subtracted: 1.00 s becomes 0.50 s, and 0.20 s would be −0.30 s, so it is
        // set to 0 and reported.
        QTest::newRow("offset, positive is earlier")
            << u"[offset:+500]\n[00:01.00]あ\n[00:00.20]い"_s << u"[00:00:50]あ\r\n[00:00:00]い"_s
            << QStringList{
                   u"3行目: 時刻 00:00.200 はオフセットを引くと0より前になるため、[00:00:00] にしました"_s};
        QTest::newRow("negative offset is later")
            << u"[offset:-250]\n[00:01.00]あ"_s << u"[00:01:25]あ"_s << QStringList{};
        // 64-bit arithmetic once wrapped here, and took a negative offset for one before 0.
        QTest::newRow("largest negative offset is later")
            << u"[offset:-59999000]\n[00:01.00]あ"_s << u"あ"_s
            << QStringList{
                   u"2行目: 時刻 00:01.000 は [99:59:99] を超えるため、タグを付けませんでした"_s};
        QTest::newRow("offset past 64 bits, ignored")
            << u"[offset:-9223372036854775000]\n[offset:99999999999999999999]\n[00:01.00]あ"_s
            << u"[00:01:00]あ"_s
            << QStringList{
                   u"1行目: オフセット -9223372036854775000 は ±59999999 ミリ秒の範囲の整数ではないため、使いませんでした"_s,
                   u"2行目: オフセット 99999999999999999999 は ±59999999 ミリ秒の範囲の整数ではないため、使いませんでした"_s};
        // Only +200 is valid, so 1.00 s becomes 0.80 s; 60000000 is one past the ±59999999 range,
        // and 1.5 is not an integer.
        QTest::newRow("offset just out of range or no number, ignored")
            << u"[offset:+200]\n[offset:60000000]\n[offset:1.5]\n[00:01.00]あ"_s
            << u"[00:00:80]あ"_s
            << QStringList{
                   u"2行目: オフセット 60000000 は ±59999999 ミリ秒の範囲の整数ではないため、使いませんでした"_s,
                   u"3行目: オフセット 1.5 は ±59999999 ミリ秒の範囲の整数ではないため、使いませんでした"_s};
        // Both the line time and the word time past [99:59:99] are reported, and those characters
        // keep no tag.
        QTest::newRow("past the largest tag")
            << u"[99:59.99]あ\n[100:00.00]い<100:00.50>う"_s << u"[99:59:99]あ\r\nいう"_s
            << QStringList{
                   u"2行目: 時刻 100:00.000 は [99:59:99] を超えるため、タグを付けませんでした"_s,
                   u"2行目: 時刻 100:00.500 は [99:59:99] を超えるため、タグを付けませんでした"_s};
        QTest::newRow("untimed lines stay where they are")
            << u"歌詞\n[00:01.00]あ\n\nメモ"_s << u"歌詞\r\n[00:01:00]あ\r\n\r\nメモ"_s
            << QStringList{};
    }
    void lrcImportRules() {
        QFETCH(QString, lrc);
        QFETCH(QString, kra);
        QFETCH(QStringList, problems);
        // Each row has to be recognised as LRC, come back with CRLF line ends, and have a message
        // exactly when there are problems.
        QVERIFY(LooksLikeLrc(lrc));
        const LyricsImport r = ImportLyrics(lrc);
        QVERIFY(r.fromLrc);
        QCOMPARE(r.text, kra);
        QCOMPARE(r.problems, problems);
        QCOMPARE(r.message().isEmpty(), problems.isEmpty());
    }

    void otherTextPassesThrough_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("tagged text") << u"[00:01:00]あ[00:02:00]\r\nい"_s;
        QTest::newRow("plain text") << u"あい\nう"_s;
        // Bracketed text that does not parse as a time keeps the text from being taken as LRC, so
        // it passes through unchanged.
        QTest::newRow("brackets that are no time") << u"[サビ]\n[1:2:3]あ"_s;
    }
    void otherTextPassesThrough() {
        QFETCH(QString, text);
        QVERIFY(!LooksLikeLrc(text));
        const LyricsImport r = ImportLyrics(text);
        QVERIFY(!r.fromLrc);
        QCOMPARE(r.text, text);
        QVERIFY(r.problems.isEmpty());
    }

    void theMessageListsEveryProblemOnce() {
        QString lrc;
        for (int i = 0; i < 25; ++i)
            lrc += u"[100:%1.00]あ\n"_s.arg(i, 2, 10, QChar(u'0'));
        const LyricsImport r = ImportLyrics(lrc);
        QCOMPARE(r.problems.size(), 25);
        const QString m = r.message();
        QVERIFY(
            m.startsWith(u"LRCの内容のうち、次の点はそのままでは表せませんでした。\n\n1行目: "_s));
        QVERIFY2(m.contains(u"20行目: "_s) && !m.contains(u"21行目: "_s), qPrintable(m));
        QVERIFY(m.endsWith(u"\nほか 5 件"_s));
    }

    // "[0:0]" n times before n characters repeats the line n times: an 80 KB file once asked for
    // gigabytes. Past what the lyrics limit holds the import is refused, with nothing to load.
    void lineRepeatedPastTheSizeLimitIsRefused_data() {
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("refused");
        QTest::newRow("4.02 M characters") << 2000 << false;
        QTest::newRow("4.44 M characters") << 2100 << true;
        QTest::newRow("the 80 KB file") << 16000 << true;
    }
    void lineRepeatedPastTheSizeLimitIsRefused() {
        QFETCH(int, times);
        QFETCH(bool, refused);
        // One line carries times copies of [0:0] before times characters, and the import puts the
        // line out once for each time.
        const QString lrc = u"[0:0]"_s.repeated(times) + QString(times, u'あ');
        const LyricsImport r = ImportLyrics(lrc);
        QVERIFY(r.fromLrc);
        if (!refused) {
            QVERIFY(r.error.isEmpty());
            // Each copy is the ten-character [00:00:00], the characters and a two-character line
            // end, less the last line end: 2000 gives 2000 × 2012 − 2 = 4,023,998, and 2100 gives
            // 4,435,198, one on each side of the 4 MiB the error names.
            QCOMPARE(r.text.size(), qsizetype(times) * (10 + times + 2) - 2);
            return;
        }
        QCOMPARE(r.error, u"変換した歌詞が読み込める大きさ（4 MiB）を超えるため、"
                          u"読み込めませんでした（1行目、時刻 %1 個）。"_s.arg(times));
        QVERIFY(r.text.isEmpty());
        QVERIFY(r.problems.isEmpty());
    }

    // What the enhanced LRC export writes comes back with the same times, and the title too.
    void elrcRoundTripsThroughADocument() {
        const QString elrc = exported(kSong, u"elrc"_s, u"曲"_s);
        const LyricsImport imported = ImportLyrics(elrc);
        QVERIFY(imported.problems.isEmpty());
        QCOMPARE(imported.title, u"曲"_s);
        Doc d(imported.text);
        // Rebuilding a document from the import exports the same ELRC; CellsToText lacks the なし
        // line because the ELRC never carried it.
        QCOMPARE(ElrcText(d.doc, d.style(), imported.title), elrc);
        // The document holds the song's tags on the same cells, the untimed line aside.
        QCOMPARE(CellsToText(d.doc), u"[00:01:00]あ[00:01:50]い[00:02:00]\r\n"
                                     u"[00:03:00]う[00:03:40]AB\r\n[00:05:00]お"_s);
    }
};

// Runs the format tests with a core application and no GUI.
QTEST_GUILESS_MAIN(FormatsTest)
#include "tst_formats.moc"
