#include "lyricstestutil.h"

#include "common/testfiles.h"
#include "lyrics/kana.h"
#include "lyrics/reader.h"
#include "lyrics/rubylines.h"
#include "lyrics/textcodec.h"
#include "lyrics/timetag.h"
#include "lyrics/writer.h"

#include <QTemporaryDir>
#include "settings/corevalues.h"

#include <QTest>

using namespace utamark;
using utamark::test::Doc;

namespace {

// "first-last:kana kana[tag] …" per ruby, joined by " / ". A mora's time is shown absolute, the
// first mora's from its base cell.
QString rubiesText(const LyricsDocument& doc) {
    QStringList out;
    for (const Ruby& r : doc.rubies) {
        QStringList morae;
        for (int k = 0; k < int(r.morae.size()); ++k) {
            const int ms = MoraMsec(doc, r, k);
            morae << r.morae[std::size_t(k)].kana + (ms < 0 ? QString() : MsecToTag(ms));
        }
        out << QStringLiteral("%1-%2:").arg(r.firstCell).arg(r.lastCell) + morae.join(u' ');
    }
    return out.join(QStringLiteral(" / "));
}

const QString kWorked = QStringLiteral("[00:01:00]島[00:02:00]島[00:03:00]島[00:04:00]\r\n"
                                       "\r\n"
                                       "@Ruby1=島,し[00:00:50]ま,,[00:02:00]\r\n"
                                       "@Ruby2=島,じ[00:00:50]ま,[00:02:00],[00:03:00]\r\n"
                                       "@Ruby3=島,と[00:00:50]う,[00:03:00]\r\n");

} // namespace

class RubyTest : public QObject {
    Q_OBJECT
private slots:
    void moraeFollowTheKanaRules_data() {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("morae");
        QTest::newRow("one kana each") << "しま" << "し ま";
        QTest::newRow("small kana join the one before") << "きょうしゃ" << "きょ う しゃ";
        QTest::newRow("sokuon, n and long mark stand alone") << "がっこうーん" << "が っ こ う ー ん";
        QTest::newRow("katakana small kana") << "ティーヴァ" << "ティ ー ヴァ";
        QTest::newRow("small wa") << "くゎ" << "くゎ";
        QTest::newRow("a small kana first stands alone") << "ゃあ" << "ゃ あ";
        QTest::newRow("combining sound mark joins") << QString("か\u3099い") << QString("か\u3099 い");
        QTest::newRow("surrogate pair is one") << "𠮷の" << "𠮷 の";
    }
    void moraeFollowTheKanaRules() {
        QFETCH(QString, reading);
        QFETCH(QString, morae);
        QCOMPARE(SplitMorae(reading).join(u' '), morae);
    }

    void typedSplitsOverrideTheRules() {
        QCOMPARE(MoraeFromInput(u"あした").join(u' '), QStringLiteral("あ し た"));
        QCOMPARE(MoraeFromInput(u"あ|した").join(u' '), QStringLiteral("あ した"));
        QCOMPARE(MoraeFromInput(u"|あ||した|").join(u' '), QStringLiteral("あ した"));
        const std::vector<Mora> merged{{"あ", ""}, {"した", ""}};
        QCOMPARE(InputFromMorae(merged), QStringLiteral("あ|した"));
        const std::vector<Mora> plain{{"あ", ""}, {"し", ""}, {"た", ""}};
        QCOMPARE(InputFromMorae(plain), QStringLiteral("あした"));
    }

    // The worked example: three occurrences, three readings, each second mora 0.50 s after its
    // base; none of the "@" lines is a cell.
    void workedExampleReadsAndWritesBack() {
        Doc d(kWorked);
        QCOMPARE(d.cells(), QStringLiteral("[00:01:00]島 | [00:02:00]島 | [00:03:00]島 | [00:04:00]↓"));
        QCOMPARE(d.doc.state.LineCount, 1);
        QCOMPARE(rubiesText(d.doc), QStringLiteral("1-1:し[00:01:00] ま[00:01:50] / "
                                                   "2-2:じ[00:02:00] ま[00:02:50] / "
                                                   "3-3:と[00:03:00] う[00:03:50]"));
        QVERIFY(d.doc.metadata.isEmpty());
        QVERIFY(d.doc.rubyProblems.isEmpty());
        QCOMPARE(CellsToFileText(d.doc), kWorked);
    }

    // Files as the convention allows them, and how each one is written back: the canonical
    // ones byte for byte, the others to the same meaning.
    void rubyLinesGiveRubies_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rubies");
        QTest::addColumn<QString>("written"); // "" when the text itself is written back
        QTest::newRow("a ruby applying everywhere, no inner times")
            << "[00:01:00]帰[00:02:00]る[00:03:00]帰\r\n\r\n@Ruby1=帰,かえ\r\n"
            << "1-1:か[00:01:00] え / 3-3:か[00:03:00] え" << "";
        QTest::newRow("a run of cells as base")
            << "[00:01:00]明日[00:02:00]は\r\n\r\n@Ruby1=明日,あ[00:00:30]し[00:00:60]た\r\n"
            << "1-2:あ[00:01:00] し[00:01:30] た[00:01:60]" << "";
        QTest::newRow("tags mark the stops: one mora per piece")
            << "[00:01:00]明日\r\n\r\n@Ruby1=明日,あ[00:00:40]した\r\n"
            << "1-2:あ[00:01:00] した[00:01:40]" << "";
        QTest::newRow("window at the first occurrence only")
            << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,しま,,[00:02:00]\r\n"
            << "1-1:し[00:01:00] ま" << "";
        QTest::newRow("window at the last occurrence only")
            << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,しま,[00:02:00]\r\n"
            << "2-2:し[00:02:00] ま" << "";
        QTest::newRow("an untagged occurrence goes by the tag before it")
            << "[00:01:00]島[00:02:00]あ島\r\n\r\n@Ruby1=島,し[00:00:50]ま,,[00:02:00]\r\n"
               "@Ruby2=島,じま,[00:02:00]\r\n"
            << "1-1:し[00:01:00] ま[00:01:50] / 3-3:じ ま" << "";
        QTest::newRow("an untagged occurrence before any tag takes the first entry")
            << "島[00:05:00]島\r\n\r\n@Ruby1=島,とう,[00:06:00]\r\n@Ruby2=島,しま,,[00:06:00]\r\n"
            << "1-1:と う / 2-2:し[00:05:00] ま"
            << "島[00:05:00]島\r\n\r\n@Ruby1=島,とう,,[00:05:00]\r\n@Ruby2=島,しま,[00:05:00]\r\n";
        QTest::newRow("an entry whose reading is its base is no ruby")
            << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,島,,[00:02:00]\r\n@Ruby2=島,しま,[00:02:00]\r\n"
            << "2-2:し[00:02:00] ま" << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,しま,[00:02:00]\r\n";
        QTest::newRow("an untagged first occurrence without ruby needs an entry")
            << "島[00:02:00]島\r\n\r\n@Ruby1=島,島,,[00:02:00]\r\n@Ruby2=島,しま,[00:02:00]\r\n"
            << "2-2:し[00:02:00] ま" << "";
        QTest::newRow("a typed arrow in a base is a character, not a line end")
            << "[00:01:00]矢↓\r\n\r\n@Ruby1=矢↓,やじるし\r\n" << "1-2:や[00:01:00] じ る し" << "";
        QTest::newRow("other @ lines kept in order around the rubies")
            << "[00:01:00]島\r\n\r\n@Title=海　の歌\r\n@Ruby1=島,しま\r\n@Artist=誰か\r\n@Offset=+120\r\n"
            << "1-1:し[00:01:00] ま" << "";
        QTest::newRow("entries in any order are numbered by first use")
            << "[00:01:00]空[00:02:00]海\r\n\r\n@Ruby1=海,うみ\r\n@Ruby2=空,そら\r\n"
            << "1-1:そ[00:01:00] ら / 2-2:う[00:02:00] み"
            << "[00:01:00]空[00:02:00]海\r\n\r\n@Ruby1=空,そら\r\n@Ruby2=海,うみ\r\n";
        QTest::newRow("the longer base takes the cells first")
            << "[00:01:00]明日[00:02:00]日\r\n\r\n@Ruby1=日,ひ\r\n@Ruby2=明日,あした\r\n"
            << "1-2:あ[00:01:00] し た / 3-3:ひ[00:02:00]"
            << "[00:01:00]明日[00:02:00]日\r\n\r\n@Ruby1=明日,あした\r\n@Ruby2=日,ひ\r\n";
        QTest::newRow("full-width base is read as the lyrics are")
            << "[00:01:00]ＡＢ\r\n\r\n@Ruby1=ＡＢ,えーびー\r\n"
            << "1-1:え[00:01:00] ー び ー" << "[00:01:00]AB\r\n\r\n@Ruby1=AB,えーびー\r\n";
        QTest::newRow("no empty line before the @ lines")
            << "[00:01:00]島\r\n@Ruby1=島,しま\r\n" << "1-1:し[00:01:00] ま"
            << "[00:01:00]島\r\n\r\n@Ruby1=島,しま\r\n";
        QTest::newRow("@ lines first, LF ends")
            << "@Title=t\n[00:01:00]島\n" << "" << "[00:01:00]島\r\n\r\n@Title=t\r\n";
        QTest::newRow("a mora time past the end is clamped")
            << "[99:59:00]島\r\n\r\n@Ruby1=島,し[00:01:00]ま\r\n" << "1-1:し[99:59:00] ま[99:59:99]"
            << "[99:59:00]島\r\n\r\n@Ruby1=島,し[00:00:99]ま\r\n";
    }
    void rubyLinesGiveRubies() {
        QFETCH(QString, text);
        QFETCH(QString, rubies);
        QFETCH(QString, written);
        Doc d(text);
        QCOMPARE(rubiesText(d.doc), rubies);
        QVERIFY2(d.doc.rubyProblems.isEmpty(), qPrintable(d.doc.rubyProblems.join(u'\n')));
        const QString out = CellsToFileText(d.doc);
        QCOMPARE(out, written.isEmpty() ? text : written);
        // What was written reads to the same meaning and writes back unchanged.
        Doc again(out);
        QCOMPARE(rubiesText(again.doc), rubies);
        QCOMPARE(again.cells(), d.cells());
        QCOMPARE(CellsToFileText(again.doc), out);
    }

    void brokenRubyLinesStayAsTheyWere_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("no comma") << "@Ruby1=島しま";
        QTest::newRow("bad window tag") << "@Ruby1=島,しま,[0:02:00]";
        QTest::newRow("bad tag in the reading") << "@Ruby1=島,し[00:0x:50]ま";
        QTest::newRow("tag before the first mora") << "@Ruby1=島,[00:00:10]しま";
        QTest::newRow("tag after the last mora") << "@Ruby1=島,しま[00:00:10]";
        QTest::newRow("number out of order") << "@Ruby2=島,しま";
        QTest::newRow("no number") << "@Ruby1島,しま";
        QTest::newRow("base found nowhere") << "@Ruby1=海,うみ";
        QTest::newRow("too many fields") << "@Ruby1=島,しま,,,";
        QTest::newRow("empty reading") << "@Ruby1=島,";
    }
    void brokenRubyLinesStayAsTheyWere() {
        QFETCH(QString, line);
        const QString text = "[00:01:00]島\r\n\r\n@Title=x\r\n" + line + "\r\n@Ruby1=島,しま\r\n";
        Doc d(text);
        QCOMPARE(d.doc.rubyProblems, QStringList{line});
        QCOMPARE(d.doc.metadata, (QStringList{"@Title=x", line}));
        QCOMPARE(d.cells(), QStringLiteral("[00:01:00]島 | ↓"));
        // The line after a broken one keeps its meaning: it takes the number the broken one
        // could not.
        QCOMPARE(rubiesText(d.doc), QStringLiteral("1-1:し[00:01:00] ま"));
        QVERIFY(RubyProblemText(d.doc.rubyProblems).endsWith(u'\n' + line));
        QCOMPARE(CellsToFileText(d.doc), text);
    }

    void timedPointsRunInReadingOrder() {
        Doc d(QStringLiteral("[00:01:00]明日[00:03:00]は[00:04:00]\r\n\r\n@Ruby1=明日,あ[00:00:50]した\r\n"));
        const std::vector<TimedPoint> want{{1, 0, 1000}, {1, 1, 1500}, {3, -1, 3000}, {4, -1, 4000}};
        QCOMPARE(TimedPoints(d.doc), want);
    }

    // The same files from disk: code page 932 and UTF-8, CR LF and LF. Each is saved in the
    // encoding it was read in, with CR LF.
    void filesOnDiskKeepTheirEncoding_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("crlf");
        QTest::newRow("cp932 crlf") << "worked-cp932-crlf.kra" << false << true;
        QTest::newRow("cp932 lf") << "worked-cp932-lf.kra" << false << false;
        QTest::newRow("utf-8 crlf") << "worked-utf8-crlf.kra" << true << true;
        QTest::newRow("utf-8 lf") << "worked-utf8-lf.kra" << true << false;
    }
    void filesOnDiskKeepTheirEncoding() {
        QFETCH(QString, name);
        QFETCH(bool, utf8);
        QFETCH(bool, crlf);
        const QString path = QStringLiteral(UTAMARK_TEST_DATA "/") + name;
        const QByteArray bytes = test::readAll(path);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(bytes.contains("\r\n"), crlf);
        Settings settings = DefaultSettings();
        FixedCellMetrics metrics;
        LyricsDocument doc(metrics, CellLayoutFrom(settings));
        QCOMPARE(LoadLyrics(doc, path).status, FileStatus::Ok);
        QCOMPARE(doc.encoding == TextEncoding::Cp932, !utf8);
        QCOMPARE(rubiesText(doc), QStringLiteral("1-1:し[00:01:00] ま[00:01:50] / "
                                                 "2-2:じ[00:02:00] ま[00:02:50] / "
                                                 "3-3:と[00:03:00] う[00:03:50]"));
        QCOMPARE(doc.metadata, QStringList{QStringLiteral("@Title=島の歌～")});
        QTemporaryDir dir;
        const QString out = dir.filePath("out.kra");
        QVERIFY(WriteTextFile(out, CellsToFileText(doc), doc.encoding).ok);
        const QByteArray saved = test::readAll(out);
        QCOMPARE(saved, crlf ? bytes : QByteArray(bytes).replace("\n", "\r\n"));
    }
};

QTEST_GUILESS_MAIN(RubyTest)
#include "tst_ruby.moc"
