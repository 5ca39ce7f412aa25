/*
 * Checks ruby readings. A reading is split into morae, "@RubyN=base,reading[,from][,to]" lines
 * after the lyrics become rubies over cell ranges, and CellsToFileText writes them back.
 * rubiesText turns rubies into comparable strings, with each mora's time made absolute through
 * MoraMsec. Most cases then require that writing, reading and writing again gives the same text.
 * Lines that give no reading are kept in rubyProblems and metadata, and are written back unread.
 */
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
            // A negative MoraMsec means the mora has no time, so no tag is shown. In
            // "1-1:か[00:01:00] え", for example, え has no time.
            const int ms = MoraMsec(doc, r, k);
            morae << r.morae[std::size_t(k)].kana + (ms < 0 ? QString() : MsecToTag(ms));
        }
        // A ruby over cell 1 with morae し and ま gives "1-1:し[00:01:00] ま[00:01:50]".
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
        // A small kana such as ょ or ゃ joins the kana before it, giving きょ and しゃ.
        QTest::newRow("small kana join the one before") << "きょうしゃ" << "きょ う しゃ";
        QTest::newRow("sokuon, n and long mark stand alone") << "がっこうーん" << "が っ こ う ー ん";
        QTest::newRow("katakana small kana") << "ティーヴァ" << "ティ ー ヴァ";
        QTest::newRow("small wa") << "くゎ" << "くゎ";
        // A small kana at the start has nothing before it to join, so it stays alone.
        QTest::newRow("a small kana first stands alone") << "ゃあ" << "ゃ あ";
        // The combining voiced mark U+3099 belongs to the kana in front of it.
        QTest::newRow("combining sound mark joins") << QString("か\u3099い") << QString("か\u3099 い");
        QTest::newRow("surrogate pair is one") << "𠮷の" << "𠮷 の";
    }
    void moraeFollowTheKanaRules() {
        QFETCH(QString, reading);
        QFETCH(QString, morae);
        QCOMPARE(SplitMorae(reading).join(u' '), morae);
    }

    void typedSplitsOverrideTheRules() {
        // With no bar, the kana rules split the reading. Bars force the splits, and the empty
        // pieces left by a leading, doubled or trailing bar are dropped.
        QCOMPARE(MoraeFromInput(u"あした").join(u' '), QStringLiteral("あ し た"));
        QCOMPARE(MoraeFromInput(u"あ|した").join(u' '), QStringLiteral("あ した"));
        QCOMPARE(MoraeFromInput(u"|あ||した|").join(u' '), QStringLiteral("あ した"));
        const std::vector<Mora> merged{{"あ", ""}, {"した", ""}};
        // Bars are written only where the split differs from the kana rules. The plain split
        // writes back as "あした".
        QCOMPARE(InputFromMorae(merged), QStringLiteral("あ|した"));
        const std::vector<Mora> plain{{"あ", ""}, {"し", ""}, {"た", ""}};
        QCOMPARE(InputFromMorae(plain), QStringLiteral("あした"));
    }

    // The worked example: three occurrences, three readings, each second mora 0.50 s after its
    // base; none of the "@" lines is a cell.
    void workedExampleReadsAndWritesBack() {
        Doc d(kWorked);
        QCOMPARE(d.cells(), QStringLiteral("[00:01:00]島 | [00:02:00]島 | [00:03:00]島 | [00:04:00]↓"));
        // The empty line and the @ lines do not count as lyrics lines, so LineCount stays at 1.
        QCOMPARE(d.doc.state.LineCount, 1);
        QCOMPARE(rubiesText(d.doc), QStringLiteral("1-1:し[00:01:00] ま[00:01:50] / "
                                                   "2-2:じ[00:02:00] ま[00:02:50] / "
                                                   "3-3:と[00:03:00] う[00:03:50]"));
        // @Ruby lines become rubies and never become metadata.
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
        // With no window, the entry fits both 帰 cells. Only the first mora has a time, taken from
        // its base cell's tag.
        QTest::newRow("a ruby applying everywhere, no inner times")
            << "[00:01:00]帰[00:02:00]る[00:03:00]帰\r\n\r\n@Ruby1=帰,かえ\r\n"
            << "1-1:か[00:01:00] え / 3-3:か[00:03:00] え" << "";
        // The base 明日 covers cells 1 and 2. The reading tags 0:30 and 0:60 land at 1:30 and 1:60.
        QTest::newRow("a run of cells as base")
            << "[00:01:00]明日[00:02:00]は\r\n\r\n@Ruby1=明日,あ[00:00:30]し[00:00:60]た\r\n"
            << "1-2:あ[00:01:00] し[00:01:30] た[00:01:60]" << "";
        // A tag inside the reading marks a stop. "あ[00:00:40]した" gives the two morae あ and した, not
        // the kana-rule split.
        QTest::newRow("tags mark the stops: one mora per piece")
            << "[00:01:00]明日\r\n\r\n@Ruby1=明日,あ[00:00:40]した\r\n"
            << "1-2:あ[00:01:00] した[00:01:40]" << "";
        QTest::newRow("window at the first occurrence only")
            << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,しま,,[00:02:00]\r\n"
            << "1-1:し[00:01:00] ま" << "";
        QTest::newRow("window at the last occurrence only")
            << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,しま,[00:02:00]\r\n"
            << "2-2:し[00:02:00] ま" << "";
        // Cell 3 has no tag, so it falls in the window of cell 2's 2:00 and takes Ruby2. Its morae
        // stay untimed.
        QTest::newRow("an untagged occurrence goes by the tag before it")
            << "[00:01:00]島[00:02:00]あ島\r\n\r\n@Ruby1=島,し[00:00:50]ま,,[00:02:00]\r\n"
               "@Ruby2=島,じま,[00:02:00]\r\n"
            << "1-1:し[00:01:00] ま[00:01:50] / 3-3:じ ま" << "";
        // The first 島 comes before any tag, so it takes Ruby1 even though Ruby1's window starts at
        // 6:00. The writer rewrites both windows around 5:00 and renumbers them.
        QTest::newRow("an untagged occurrence before any tag takes the first entry")
            << "島[00:05:00]島\r\n\r\n@Ruby1=島,とう,[00:06:00]\r\n@Ruby2=島,しま,,[00:06:00]\r\n"
            << "1-1:と う / 2-2:し[00:05:00] ま"
            << "島[00:05:00]島\r\n\r\n@Ruby1=島,とう,,[00:05:00]\r\n@Ruby2=島,しま,[00:05:00]\r\n";
        // "島,島" gives the first 島 no ruby. Once it has been read, the writer drops it and
        // renumbers しま as Ruby1.
        QTest::newRow("an entry whose reading is its base is no ruby")
            << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,島,,[00:02:00]\r\n@Ruby2=島,しま,[00:02:00]\r\n"
            << "2-2:し[00:02:00] ま" << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,しま,[00:02:00]\r\n";
        QTest::newRow("a reading that is its base behind a tag is no ruby either")
            << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,[00:05:00]島,,[00:02:00]\r\n@Ruby2=島,しま,[00:02:00]\r\n"
            << "2-2:し[00:02:00] ま" << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,しま,[00:02:00]\r\n";
        // Here the first 島 has no tag. Without "島,島" it would take the first entry, しま, so the
        // writer keeps that entry.
        QTest::newRow("an untagged first occurrence without ruby needs an entry")
            << "島[00:02:00]島\r\n\r\n@Ruby1=島,島,,[00:02:00]\r\n@Ruby2=島,しま,[00:02:00]\r\n"
            << "2-2:し[00:02:00] ま" << "";
        // The base "矢↓" matches cell 1 and the typed arrow in cell 2, giving the range 1-2.
        QTest::newRow("a typed arrow in a base is a character, not a line end")
            << "[00:01:00]矢↓\r\n\r\n@Ruby1=矢↓,やじるし\r\n" << "1-2:や[00:01:00] じ る し" << "";
        QTest::newRow("other @ lines kept in order around the rubies")
            << "[00:01:00]島\r\n\r\n@Title=海　の歌\r\n@Ruby1=島,しま\r\n@Artist=誰か\r\n@Offset=+120\r\n"
            << "1-1:し[00:01:00] ま" << "";
        // The writer numbers entries by the first cell that uses them: 空 in cell 1 becomes Ruby1.
        QTest::newRow("entries in any order are numbered by first use")
            << "[00:01:00]空[00:02:00]海\r\n\r\n@Ruby1=海,うみ\r\n@Ruby2=空,そら\r\n"
            << "1-1:そ[00:01:00] ら / 2-2:う[00:02:00] み"
            << "[00:01:00]空[00:02:00]海\r\n\r\n@Ruby1=空,そら\r\n@Ruby2=海,うみ\r\n";
        QTest::newRow("numbers with gaps, in any order, are read")
            << "[00:01:00]空[00:02:00]海\r\n\r\n@Ruby30=海,うみ\r\n@Ruby2=空,そら\r\n"
            << "1-1:そ[00:01:00] ら / 2-2:う[00:02:00] み"
            << "[00:01:00]空[00:02:00]海\r\n\r\n@Ruby1=空,そら\r\n@Ruby2=海,うみ\r\n";
        // 明日 is matched before 日, so the 日 inside 明日 does not take ひ. Only cell 3 does.
        QTest::newRow("the longer base takes the cells first")
            << "[00:01:00]明日[00:02:00]日\r\n\r\n@Ruby1=日,ひ\r\n@Ruby2=明日,あした\r\n"
            << "1-2:あ[00:01:00] し た / 3-3:ひ[00:02:00]"
            << "[00:01:00]明日[00:02:00]日\r\n\r\n@Ruby1=明日,あした\r\n@Ruby2=日,ひ\r\n";
        // The base is narrowed the same way the lyrics are, so ＡＢ matches the narrowed cell and is
        // written back as AB.
        QTest::newRow("full-width base is read as the lyrics are")
            << "[00:01:00]ＡＢ\r\n\r\n@Ruby1=ＡＢ,えーびー\r\n"
            << "1-1:え[00:01:00] ー び ー" << "[00:01:00]AB\r\n\r\n@Ruby1=AB,えーびー\r\n";
        QTest::newRow("no empty line before the @ lines")
            << "[00:01:00]島\r\n@Ruby1=島,しま\r\n" << "1-1:し[00:01:00] ま"
            << "[00:01:00]島\r\n\r\n@Ruby1=島,しま\r\n";
        // The writer moves the @ lines after the lyrics, puts an empty line before them, and ends
        // every line with CR LF.
        QTest::newRow("@ lines first, LF ends")
            << "@Title=t\n[00:01:00]島\n" << "" << "[00:01:00]島\r\n\r\n@Title=t\r\n";
        // The base sits at 99:59:00, and 1 s later would pass 99:59:99. The mora is clamped there
        // and written as the offset 0:99.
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
        // On failure, the kept problem lines are printed one per line.
        QVERIFY2(d.doc.rubyProblems.isEmpty(), qPrintable(d.doc.rubyProblems.join(u'\n')));
        const QString out = CellsToFileText(d.doc);
        // An empty "written" column means the input must come back byte for byte.
        QCOMPARE(out, written.isEmpty() ? text : written);
        // What was written reads to the same meaning and writes back unchanged.
        Doc again(out);
        QCOMPARE(rubiesText(again.doc), rubies);
        QCOMPARE(again.cells(), d.cells());
        QCOMPARE(CellsToFileText(again.doc), out);
    }

    // One line that gives nothing is set aside alone, kept as it was and named; the lines after
    // it keep their meaning. The entries are written together, before it, and leave its number
    // to it.
    void unreadLinesStayAsTheyWereAlone_data() {
        // Each row places one unreadable Ruby2 line between a good Ruby1 and a good Ruby3.
        QTest::addColumn<QString>("line");
        QTest::newRow("no comma") << "@Ruby2=海うみ";
        QTest::newRow("no reading") << "@Ruby2=海,";
        QTest::newRow("full-width comma") << "@Ruby2=海，うみ";
        QTest::newRow("bad window tag") << "@Ruby2=海,うみ,[0:02:00]";
        QTest::newRow("bad tag in the reading") << "@Ruby2=海,う[00:0x:50]み";
        QTest::newRow("tag after the last mora") << "@Ruby2=海,うみ[00:00:10]";
        QTest::newRow("an empty mora") << "@Ruby2=海,う||み";
        QTest::newRow("no equals sign") << "@Ruby2海,うみ";
        QTest::newRow("too many fields") << "@Ruby2=海,うみ,,,";
        QTest::newRow("lower case key") << "@ruby2=海,うみ";
        QTest::newRow("base found nowhere") << "@Ruby2=夢,ゆめ";
    }
    void unreadLinesStayAsTheyWereAlone() {
        QFETCH(QString, line);
        const QString text = "[00:01:00]島[00:02:00]空[00:03:00]海\r\n\r\n@Title=x\r\n@Ruby1=島,しま\r\n" +
                             line + "\r\n@Ruby3=空,そら\r\n";
        Doc d(text);
        // The bad line is recorded as a problem and also kept as metadata, in its original order
        // after @Title.
        QCOMPARE(d.doc.rubyProblems, QStringList{line});
        QCOMPARE(d.doc.metadata, (QStringList{"@Title=x", line}));
        QCOMPARE(d.cells(), QStringLiteral("[00:01:00]島 | [00:02:00]空 | [00:03:00]海 | ↓"));
        // Ruby3 still gives 空 in cell 2 its reading, so the bad line does not disturb the lines
        // after it.
        QCOMPARE(rubiesText(d.doc), QStringLiteral("1-1:し[00:01:00] ま / 2-2:そ[00:02:00] ら"));
        QVERIFY(RubyProblemText(d.doc.rubyProblems).endsWith(u'\n' + line));
        const QString lyrics = "[00:01:00]島[00:02:00]空[00:03:00]海\r\n\r\n@Title=x\r\n";
        QCOMPARE(CellsToFileText(d.doc), lyrics + "@Ruby1=島,しま\r\n@Ruby3=空,そら\r\n" + line + "\r\n");

        // A reading added afterwards takes a number of its own beside the kept line.
        d.doc.rubies.push_back(Ruby{3, 3, {{"う", ""}, {"み", "[00:03:50]"}}});
        const QString out = CellsToFileText(d.doc);
        // The new entry takes number 4, since 1 and 3 are used by entries and 2 is still the kept
        // line's.
        QCOMPARE(out, lyrics + "@Ruby1=島,しま\r\n@Ruby3=空,そら\r\n@Ruby4=海,う[00:00:50]み\r\n" +
                          line + "\r\n");
        Doc again(out);
        QCOMPARE(again.doc.rubyProblems, QStringList{line});
        QCOMPARE(rubiesText(again.doc),
                 QStringLiteral("1-1:し[00:01:00] ま / 2-2:そ[00:02:00] ら / 3-3:う[00:03:00] み[00:03:50]"));
        QCOMPARE(CellsToFileText(again.doc), out);
    }

    // Lines that can be read but give no occurrence its reading (their window holds none, an
    // entry with a lower number holds them all) are kept and named too. Written again, they
    // must stay unread: the entries of their base cover every occurrence and come before them.
    void readableLinesThatGiveNothingStayUnread_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rubies");
        QTest::addColumn<QString>("kept"); // the kept lines as written, joined by " / "
        QTest::addColumn<QString>("written");
        // Ruby2's window from 9:00 holds no 空. The writer covers cell 2 with an explicit "空,空" as
        // Ruby2, and the kept line becomes Ruby3.
        QTest::newRow("a window that holds no occurrence")
            << "[00:01:00]島[00:02:00]空\r\n\r\n@Ruby1=島,しま\r\n@Ruby2=空,そら,[00:09:00]\r\n"
            << "1-1:し[00:01:00] ま" << "@Ruby3=空,そら,[00:09:00]"
            << "[00:01:00]島[00:02:00]空\r\n\r\n@Ruby1=島,しま\r\n@Ruby2=空,空\r\n"
               "@Ruby3=空,そら,[00:09:00]\r\n";
        // Ruby1 takes every 島, so the しま line gives nothing. It is renumbered to 3, above both
        // entries, and so stays unread.
        QTest::newRow("an entry with a lower number takes every occurrence")
            << "[00:01:00]島[00:02:00]空\r\n\r\n@Ruby2=島,しま\r\n@Ruby1=島,とう\r\n@Ruby3=空,そら\r\n"
            << "1-1:と[00:01:00] う / 2-2:そ[00:02:00] ら" << "@Ruby3=島,しま"
            << "[00:01:00]島[00:02:00]空\r\n\r\n@Ruby3=島,しま\r\n@Ruby1=島,とう\r\n@Ruby2=空,そら\r\n";
        // Ruby2 "島,島" from 2:00 gives the second 島 no reading. Ruby3 therefore finds nothing left
        // to read, and the text comes back unchanged.
        QTest::newRow("a gap without reading is covered before the kept line")
            << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,しま,,[00:02:00]\r\n@Ruby2=島,島,[00:02:00]\r\n"
               "@Ruby3=島,とう\r\n"
            << "1-1:し[00:01:00] ま" << "@Ruby3=島,とう"
            << "[00:01:00]島[00:02:00]島\r\n\r\n@Ruby1=島,しま,,[00:02:00]\r\n@Ruby2=島,島,[00:02:00]\r\n"
               "@Ruby3=島,とう\r\n";
    }
    void readableLinesThatGiveNothingStayUnread() {
        QFETCH(QString, text);
        QFETCH(QString, rubies);
        QFETCH(QString, kept);
        QFETCH(QString, written);
        Doc d(text);
        QCOMPARE(rubiesText(d.doc), rubies);
        // Each row holds exactly one line that gives nothing.
        QCOMPARE(d.doc.rubyProblems.size(), 1);
        const QString out = CellsToFileText(d.doc);
        QCOMPARE(out, written);
        Doc again(out);
        QCOMPARE(rubiesText(again.doc), rubies);
        QCOMPARE(again.doc.rubyProblems.join(QStringLiteral(" / ")), kept);
        QCOMPARE(CellsToFileText(again.doc), out);
    }

    // Stops and times the user set in the editor, written so that they read back as they are:
    // a split by hand before tagging, morae whose base lost its tag, a mora sung before its base.
    void editedRubiesAreWrittenAsTheyAre_data() {
        QTest::addColumn<QString>("lyrics");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("morae"); // kana[tag] separated by spaces
        QTest::addColumn<QString>("line");
        // The bar is needed because the kana rules would split さんぼん into four morae.
        QTest::newRow("a split of one's own, untimed")
            << "[00:01:00]三本" << 1 << 2 << "さん ぼん" << "@Ruby1=三本,さん|ぼん";
        QTest::newRow("a split like the kana rules' needs no bar")
            << "[00:01:00]三本" << 1 << 2 << "さ ん ぼ ん" << "@Ruby1=三本,さんぼん";
        // あ and し have no times, and た is at 1:60. The untimed stop is written as a bar, and the
        // timed one as a tag 0:60 after the base's 1:00.
        QTest::newRow("untimed stops beside timed ones")
            << "[00:01:00]明日" << 1 << 2 << "あ し た[00:01:60]" << "@Ruby1=明日,あ|し[00:00:60]た";
        // 承 in cell 2 has no tag. The writer leads with the earliest mora time, 2:00, and writes
        // け, た and わ as offsets 0:00, 0:50 and 1:00 from it.
        QTest::newRow("a base without its tag keeps its morae's times")
            << "[00:01:00]あ承[00:09:00]" << 2 << 2 << "う け[00:02:00] た[00:02:50] ま わ[00:03:00]"
            << "@Ruby1=承,[00:02:00]う[00:00:00]け[00:00:50]た|ま[00:01:00]わ";
        // え is at 5:72, before 声's tag at 6:38. The writer leads with 5:72 and puts え at offset
        // 0:00.
        QTest::newRow("a mora sung before its base")
            << "[00:05:00]あ[00:06:38]声" << 2 << 2 << "こ え[00:05:72]"
            << "@Ruby1=声,[00:05:72]こ[00:00:00]え";
    }
    void editedRubiesAreWrittenAsTheyAre() {
        QFETCH(QString, lyrics);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, morae);
        QFETCH(QString, line);
        Doc d(lyrics);
        Ruby ruby{first, last, {}};
        for (const QString& m : morae.split(u' ')) {
            // Each item is kana optionally followed by a tag, so it is split at its first '['.
            const qsizetype tag = m.indexOf(u'[');
            ruby.morae.push_back(tag < 0 ? Mora{m, ""} : Mora{m.left(tag), m.mid(tag)});
        }
        d.doc.rubies.push_back(ruby);
        const QString out = CellsToFileText(d.doc);
        // The file ends with CR LF, which leaves an empty last section. Section -2 is therefore
        // the last line, the new entry.
        QCOMPARE(out.section(QStringLiteral("\r\n"), -2, -2), line);
        Doc again(out);
        QVERIFY(again.doc.rubyProblems.isEmpty());
        QCOMPARE(rubiesText(again.doc), rubiesText(d.doc));
        // The morae are compared whole, tags included, so every time must survive the round trip
        // exactly.
        QCOMPARE(again.doc.rubies.front().morae, ruby.morae);
        QCOMPARE(CellsToFileText(again.doc), out);
    }

    // Occurrences that go by one tag read one entry: where they sing the same morae at the same
    // times, the entry counts those times from the earliest, whatever the bases' own tags.
    void occurrencesAtOneTagKeepTheirTimes() {
        // Cell 2 has no tag, so both 声 go by the 5:00 tag on cell 1.
        Doc d(QStringLiteral("[00:05:00]声声"));
        for (int cell : {1, 2})
            d.doc.rubies.push_back(Ruby{cell, cell, {Mora{"こ", ""}, Mora{"え", "[00:05:50]"}}});
        const QString out = CellsToFileText(d.doc);
        QCOMPARE(out.section(QStringLiteral("\r\n"), -2, -2),
                 QStringLiteral("@Ruby1=声,[00:05:50]こ[00:00:00]え"));
        Doc again(out);
        QCOMPARE(rubiesText(again.doc), rubiesText(d.doc));
        QCOMPARE(again.doc.rubies.back().morae, d.doc.rubies.back().morae);
        QCOMPARE(CellsToFileText(again.doc), out);
    }

    void timedPointsRunInReadingOrder() {
        Doc d(QStringLiteral("[00:01:00]明日[00:03:00]は[00:04:00]\r\n\r\n@Ruby1=明日,あ[00:00:50]した\r\n"));
        // Each point is a cell, a mora index (-1 for the cell's own tag) and milliseconds. Cell
        // 1's tag shows up as the time of mora 0, not as a separate point.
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
        // The fixture itself has to match the row's line-end style, or the final comparison would
        // test nothing.
        QCOMPARE(bytes.contains("\r\n"), crlf);
        Settings settings = DefaultSettings();
        FixedCellMetrics metrics;
        // The document is built directly from default settings and fixed cell metrics, so
        // LoadLyrics reads from disk with no test::Doc.
        LyricsDocument doc(metrics, CellLayoutFrom(settings));
        QCOMPARE(LoadLyrics(doc, path).status, FileStatus::Ok);
        QCOMPARE(doc.encoding == TextEncoding::Cp932, !utf8);
        QCOMPARE(rubiesText(doc), QStringLiteral("1-1:し[00:01:00] ま[00:01:50] / "
                                                 "2-2:じ[00:02:00] ま[00:02:50] / "
                                                 "3-3:と[00:03:00] う[00:03:50]"));
        // @Title is the only @ line that is not a ruby, and its ～ must decode in both encodings.
        QCOMPARE(doc.metadata, QStringList{QStringLiteral("@Title=島の歌～")});
        QTemporaryDir dir;
        const QString out = dir.filePath("out.kra");
        QVERIFY(WriteTextFile(out, CellsToFileText(doc), doc.encoding).ok);
        const QByteArray saved = test::readAll(out);
        // Saving always uses CR LF. An LF fixture is therefore expected back with each \n turned
        // into \r\n.
        QCOMPARE(saved, crlf ? bytes : QByteArray(bytes).replace("\n", "\r\n"));
    }
};

QTEST_GUILESS_MAIN(RubyTest)
#include "tst_ruby.moc"
