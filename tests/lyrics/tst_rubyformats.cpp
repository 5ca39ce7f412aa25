// The exports of a document with readings: ASS furigana, TTML ruby, WebVTT ruby, LRC with the
// readings, and the JSON of `utamark-cli json`.

#include "lyricstestutil.h"

#include "lyrics/exportformat.h"
#include "lyrics/formats/jsondocument.h"
#include "lyrics/formats/writers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace utamark;
using namespace Qt::StringLiterals;
using utamark::test::Doc;

namespace {

// Three 島 bases. The time fields after each reading limit where its line applies, so the bases
// read しま, じま and とう in turn. Each second mora sits 500 ms after its base.
const QString kWorked = QStringLiteral("[00:01:00]島[00:02:00]島[00:03:00]島[00:04:00]\r\n"
                                       "\r\n"
                                       "@Ruby1=島,し[00:00:50]ま,,[00:02:00]\r\n"
                                       "@Ruby2=島,じ[00:00:50]ま,[00:02:00],[00:03:00]\r\n"
                                       "@Ruby3=島,と[00:00:50]う,[00:03:00]\r\n");

// A line of readings, a base of two cells whose last mora has no time, text after a base,
// and a plain line.
const QString kMixed = QStringLiteral("[00:10:00]明日[00:11:50]は[00:12:00]\r\n"
                                      "[00:13:00]空[00:14:00]\r\n"
                                      "\r\n"
                                      "@Ruby1=明日,あ[00:00:40]した\r\n");

// One syllable of a karaoke line as a templater reads it: its duration in centiseconds and its
// text, "BASE|furigana" or "#|furigana" for furigana that continues the base before it.
struct Syllable {
    // The syllable's duration in centiseconds, as the \kf number gives it.
    int cs;
    QString text;
};

// Splits dialogue text into (\kf number, text up to the next '{') pairs. Text before the first \kf
// is dropped.
std::vector<Syllable> syllables(QStringView dialogueText) {
    std::vector<Syllable> out;
    static const QRegularExpression k(QStringLiteral(R"(\{\\kf(\d+)\}([^{]*))"));
    for (const QRegularExpressionMatch& m : k.globalMatch(dialogueText))
        out.push_back({m.captured(1).toInt(), m.captured(2)});
    return out;
}

// Text of the n-th Dialogue line, counting from 0, or an empty string if there are fewer lines.
// Fields are split at commas, and section(u',', 9) returns everything from the tenth field on, so
// commas inside the text survive.
QString dialogueText(const QString& ass, int n) {
    const QStringList lines = ass.split(u'\n');
    int seen = 0;
    for (const QString& l : lines) {
        if (!l.startsWith(QLatin1String("Dialogue: ")))
            continue;
        if (seen++ == n)
            return l.section(u',', 9);
    }
    return QString();
}

} // namespace

class RubyFormatsTest : public QObject {
    Q_OBJECT
private slots:
    void assWritesFuriganaSyllables() {
        Doc d(kWorked);
        const QString ass = AssTemplateText(d.doc, d.style(), QString());
        // The line runs from its first tag at 1:00 to the last at 4:00.
        QVERIFY(ass.contains(QStringLiteral("Dialogue: 0,0:00:01.00,0:00:04.00,Default,,0,0,0,,")));
        // Each mora takes 50 cs. For example し runs 1.00-1.50 and ま 1.50-2.00, with "#|" marking
        // the continuation of the same base.
        QCOMPARE(dialogueText(ass, 0),
                 QStringLiteral("{\\kf50}島|し{\\kf50}#|ま{\\kf50}島|じ{\\kf50}#|ま{\\kf50}島|と{\\kf50}#|う"));

        // A templater's reading of the mixed document: each base with its furigana, the
        // continuations joined to it, the line's time shared out without gaps.
        Doc m(kMixed);
        const QString mixed = AssTemplateText(m.doc, m.style(), QString());
        const std::vector<Syllable> line = syllables(dialogueText(mixed, 0));
        QCOMPARE(int(line.size()), 3);
        QCOMPARE(line[0].text, QStringLiteral("明日|あ"));
        QCOMPARE(line[1].text, QStringLiteral("#|した"));
        QCOMPARE(line[2].text, QStringLiteral("は"));
        // The line runs 10.00-12.00, which is 200 cs. あ gets 40 cs (the [00:00:40] offset), した
        // gets 110 cs up to は at 11.50, and は gets 50 cs.
        QCOMPARE(line[0].cs + line[1].cs + line[2].cs, 200);
        QCOMPARE(line[0].cs, 40);
        // The plain line runs 13.00-14.00, which is 100 cs with no furigana.
        QCOMPARE(dialogueText(mixed, 1), QStringLiteral("{\\kf100}空"));
    }

    void assRendersWithLibass() {
        Doc d(kMixed);
        QTemporaryDir dir;
        const QString path = dir.filePath("ruby.ass");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The export must exist, because FindExportFormat's result is dereferenced unchecked.
        f.write(ExportBytes(*FindExportFormat(u"ass-template"), d.doc, d.style(), QString(),
                            TextEncoding::Utf8)
                    .bytes);
        f.close();
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(dir.path());
        // Renders a 2-second 640x360 lavfi colour source through the ass filter into the null
        // muxer. This needs ffmpeg on the PATH.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-nostdin", "-f", "lavfi", "-i", "color=s=640x360:d=2", "-vf",
                      "ass=ruby.ass", "-f", "null", "-"});
        QVERIFY(ffmpeg.waitForFinished(60000));
        const QByteArray err = ffmpeg.readAllStandardError();
        QVERIFY2(ffmpeg.exitCode() == 0, err.constData());
        // "rror" catches both "Error" and "error" in ffmpeg's log.
        QVERIFY2(!err.contains("rror"), err.constData());
    }

    void ttmlWritesRubySpans() {
        Doc d(kMixed);
        const QString ttml = TtmlText(d.doc, d.style(), QStringLiteral("歌"));
        QXmlStreamReader xml(ttml);
        // Every span as "role[begin-end]" nested under its parent, roles from tts:ruby ("-" for
        // a plain span), so the pairing of bases and texts shows.
        QStringList open{u"p"_s};
        QStringList seen;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"span")
                open.removeLast();
            // Text outside every span is not recorded.
            if (xml.isCharacters() && open.size() > 1)
                seen << open.join(u'/') + u' ' + xml.text().toString();
            if (!xml.isStartElement() || xml.name() != u"span")
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            const QString role =
                a.value(u"http://www.w3.org/ns/ttml#styling"_s, u"ruby"_s).toString();
            const QString begin = a.value(u"begin"_s).toString();
            QString node = role.isEmpty() ? u"-"_s : role;
            if (!begin.isEmpty())
                node += u'[' + begin.mid(6) + u'-' + a.value(u"end"_s).toString().mid(6) + u']';
            open << node;
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // A base pairs with a text inside its container (never with a textContainer); each
        // mora keeps its own time inside the text.
        QCOMPARE(seen, (QStringList{u"p/container[10.000-11.500]/base 明日"_s,
                                    u"p/container[10.000-11.500]/text/-[10.000-10.400] あ"_s,
                                    u"p/container[10.000-11.500]/text/-[10.400-11.500] した"_s,
                                    u"p/-[11.500-12.000] は"_s, u"p/-[13.000-14.000] 空"_s}));
    }

    void vttAndLrcWriteReadings() {
        Doc d(kWorked);
        // The readings go in rt elements, and a timestamp precedes each base after the first.
        QVERIFY(VttText(d.doc, d.style(), QString())
                    .contains(QStringLiteral("00:00:01.000 --> 00:00:04.000\n"
                                             "<ruby>島<rt>しま</rt></ruby><00:00:02.000>"
                                             "<ruby>島<rt>じま</rt></ruby><00:00:03.000>"
                                             "<ruby>島<rt>とう</rt></ruby>\n")));
        // Plain LRC shows only the bases.
        QCOMPARE(LrcText(d.doc, d.style(), QString()), QStringLiteral("[00:01.00]島島島\n"));
        const ExportFormat lrc = WithReadings(*FindExportFormat(u"lrc"));
        // With readings, the line's text is the readings in place of the bases.
        QCOMPARE(lrc.text(d.doc, d.style(), QString()), QStringLiteral("[00:01.00]しまじまとう\n"));
        const ExportFormat elrc = WithReadings(*FindExportFormat(u"elrc"));
        QCOMPARE(elrc.text(d.doc, d.style(), QString()),
                 QStringLiteral("[00:01.00]<00:01.00>し<00:01.50>ま<00:02.00>じ<00:02.50>ま"
                                "<00:03.00>と<00:03.50>う<00:04.00>\n"));
        Doc m(kMixed);
        // The two-cell base has one untimed mora, した. It gets a single word time at 10.40, from
        // あ's offset.
        QCOMPARE(elrc.text(m.doc, m.style(), QString()),
                 QStringLiteral("[00:10.00]<00:10.00>あ<00:10.40>した<00:11.50>は<00:12.00>\n"
                                "[00:13.00]<00:13.00>空<00:14.00>\n"));
        // Without readings the option changes nothing; SAMI has no such form.
        Doc plain(QStringLiteral("[00:01:00]空[00:02:00]"));
        QCOMPARE(elrc.text(plain.doc, plain.style(), QString()),
                 ElrcText(plain.doc, plain.style(), QString()));
        // SAMI's text function is the same before and after WithReadings.
        QVERIFY(WithReadings(*FindExportFormat(u"sami")).text == FindExportFormat(u"sami")->text);
    }

    // The writer streams what QJsonDocument would build: the same bytes, escapes included.
    void jsonIsQtsIndentedFormByteForByte_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("rubies and metadata")
            << QStringLiteral("[00:01:00]島[00:02:00]あ\r\nい\r\n\r\n@Title=t\r\n"
                              "@Ruby1=島,し[00:00:50]ま\r\n@Ruby2=い,い\r\n");
        QTest::newRow("escapes and every width of UTF-8")
            << QStringLiteral("[00:01:00]\"\\/\t\x01\x1f\x7fé€𠮷\r\n@Title=\"q\"\\\b\f\r\n");
        QTest::newRow("nothing") << QString();
        QTest::newRow("no line end, no rubies") << QStringLiteral("[00:01:00]あ");
    }
    void jsonIsQtsIndentedFormByteForByte() {
        QFETCH(QString, text);
        Doc d(text);
        const QByteArray json = DocumentJson(d.doc);
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Re-serialising the parsed form must reproduce the writer's bytes exactly.
        QCOMPARE(json, parsed.toJson(QJsonDocument::Indented));
    }

    void jsonHoldsLinesRubiesAndMetadata() {
        Doc d(QStringLiteral("[00:01:00]島[00:02:00]あ\r\nい\r\n\r\n@Title=t\r\n@Ruby1=島,し[00:00:50]ま\r\n"));
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(DocumentJson(d.doc), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray lines = o[QStringLiteral("lines")].toArray();
        // Only the two lyrics lines count. The blank line and the @ lines are not lines here.
        QCOMPARE(lines.size(), 2);
        const QJsonArray first = lines[0].toObject()[QStringLiteral("cells")].toArray();
        QCOMPARE(first.size(), 3);
        QCOMPARE(first[0].toObject()[QStringLiteral("text")].toString(), QStringLiteral("島"));
        QCOMPARE(first[0].toObject()[QStringLiteral("ms")].toInt(), 1000);
        QVERIFY(first[2].toObject()[QStringLiteral("lineEnd")].toBool());
        const QJsonArray second = lines[1].toObject()[QStringLiteral("cells")].toArray();
        QVERIFY(second[0].toObject()[QStringLiteral("ms")].isNull());
        // The cells are 島 1, あ 2, line end 3, so い is cell 4. It has no tag, so its ms is null.
        QCOMPARE(second[0].toObject()[QStringLiteral("cell")].toInt(), 4);
        const QJsonObject ruby = o[QStringLiteral("rubies")].toArray()[0].toObject();
        QCOMPARE(ruby[QStringLiteral("firstCell")].toInt(), 1);
        QCOMPARE(ruby[QStringLiteral("lastCell")].toInt(), 1);
        QCOMPARE(ruby[QStringLiteral("base")].toString(), QStringLiteral("島"));
        QCOMPARE(ruby[QStringLiteral("reading")].toString(), QStringLiteral("しま"));
        const QJsonArray morae = ruby[QStringLiteral("morae")].toArray();
        QCOMPARE(morae[1].toObject()[QStringLiteral("kana")].toString(), QStringLiteral("ま"));
        // The JSON gives absolute times: 1000 for the base plus the 500 offset.
        QCOMPARE(morae[1].toObject()[QStringLiteral("ms")].toInt(), 1500);
        QCOMPARE(morae[0].toObject()[QStringLiteral("ms")].toInt(), 1000);
        // Only the @Title line is listed; the @Ruby line appears under "rubies".
        QCOMPARE(o[QStringLiteral("metadata")].toArray(), QJsonArray{QStringLiteral("@Title=t")});
        QCOMPARE(o[QStringLiteral("encoding")].toString(), QStringLiteral("cp932"));
    }
};

QTEST_GUILESS_MAIN(RubyFormatsTest)
#include "tst_rubyformats.moc"
