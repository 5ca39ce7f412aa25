// The rules that turn an analyser's words into proposals, on words made by hand, and the
// placing of proposals on a document's cells, with a proposer that answers from a table.

#include "lyrics/reader.h"
#include "readings/documentproposals.h"
#include "readings/readingrules.h"

#include <QTest>

using namespace utamark;

namespace {

// Words as "surface/reading/flag" separated by spaces, found in the line in order; flag n for a
// numeral, c for a counter, an empty reading for none.
std::vector<AnalysedWord> wordsOf(const QString& line, const QString& analysis) {
    std::vector<AnalysedWord> out;
    qsizetype from = 0;
    for (const QString& item : analysis.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList f = item.split(u'/');
        AnalysedWord w;
        // Each surface is searched for from the end of the word before, so a surface that comes
        // twice in a line maps to its next place. For "空の空" with "空/ソラ 空/ソラ", the second word
        // starts at 2, not 0.
        w.start = line.indexOf(f[0], from);
        w.length = f[0].size();
        // QStringList::value gives an empty string past the end, so "Love" and "Love/" both give a
        // word with no reading, and an item with no flag is neither a numeral nor a counter.
        w.reading = f.value(1);
        w.number = f.value(2) == u"n";
        w.counter = f.value(2) == u"c";
        from = w.start + w.length;
        out.push_back(w);
    }
    return out;
}

// Proposals as "base:reading" separated by spaces.
QString shown(const QString& line, const std::vector<ReadingProposal>& proposals) {
    QStringList out;
    // An empty list gives the empty string, which the kana row expects. A proposal with no reading
    // shows as "base:", as in "嗚呼:".
    for (const ReadingProposal& p : proposals)
        out << line.mid(p.start, p.length) + u':' + p.reading;
    return out.join(u' ');
}

// Answers with every run of reading characters, read as the table says (or not at all).
class TableProposer final : public ReadingProposer {
public:
    // Keyed by base; an empty reading still yields a proposal, one with no reading.
    std::map<QString, QString> readings;
    std::vector<ReadingProposal> propose(QStringView line) override {
        std::vector<ReadingProposal> out;
        for (const auto& [base, reading] : readings) {
            // Restarting at the next index finds overlapping places too. Every place a base occurs
            // is proposed, whatever its characters, so a Latin base like "b" is offered as well.
            for (qsizetype at = line.indexOf(base); at >= 0; at = line.indexOf(base, at + 1))
                out.push_back({at, base.size(), reading});
        }
        // The map is walked in key order, so the proposals are sorted to come in line order.
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a.start < b.start; });
        return out;
    }
};

} // namespace

class TestReadingRules : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a line, its words in wordsOf's form and the proposals in shown's form.
    void wordsBecomeProposals_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("expected");
        QTest::newRow("okurigana stays outside")
            << "帰り道" << "帰り/カエリ 道/ミチ" << "帰:かえ 道:みち";
        QTest::newRow("adjective") << "美しい" << "美しい/ウツクシイ" << "美:うつく";
        QTest::newRow("kana inside a word splits it")
            << "思い出" << "思い出/オモイデ" << "思:おも 出:で";
        QTest::newRow("hiragana reading taken as it is") << "夜空" << "夜空/よぞら" << "夜空:よぞら";
        QTest::newRow("kana, Latin, digits and symbols get none")
            << "ありがとう Love 123!" << "ありがとう/アリガトウ Love/ 123/ !/" << "";
        QTest::newRow("no reading is listed as such") << "嗚呼よ" << "嗚呼/ よ/ヨ" << "嗚呼:";
        QTest::newRow("a reading that does not fit the spelling gives none")
            << "思い出" << "思い出/オモデ" << "思: 出:";
        QTest::newRow("々 cut off joins the kanji before")
            << "人々が" << "人/ヒト 々/ビト が/ガ" << "人々:ひとびと";
        QTest::newRow("々 after kana stays alone") << "あ々" << "あ/ア 々/ノマ" << "々:のま";
        QTest::newRow("一人") << "一人で" << "一/イチ/n 人/ニン/c で/デ" << "一人:ひとり";
        QTest::newRow("二人") << "二人" << "二/ニ/n 人/ニン/c" << "二人:ふたり";
        QTest::newRow("三人 regular") << "三人" << "三/サン/n 人/ニン/c" << "三人:さんにん";
        QTest::newRow("四人") << "四人" << "四/ヨン/n 人/ニン/c" << "四人:よにん";
        QTest::newRow("九時") << "九時" << "九/キュウ/n 時/ジ/c" << "九時:くじ";
        QTest::newRow("一本") << "一本" << "一/イチ/n 本/ホン/c" << "一本:いっぽん";
        QTest::newRow("三本") << "三本" << "三/サン/n 本/ホン/c" << "三本:さんぼん";
        QTest::newRow("四本") << "四本" << "四/ヨン/n 本/ホン/c" << "四本:よんほん";
        QTest::newRow("六匹") << "六匹" << "六/ロク/n 匹/ヒキ/c" << "六匹:ろっぴき";
        QTest::newRow("十回") << "十回" << "十/ジュウ/n 回/カイ/c" << "十回:じゅっかい";
        QTest::newRow("三階") << "三階" << "三/サン/n 階/カイ/c" << "三階:さんがい";
        QTest::newRow("六歳 keeps ろく") << "六歳" << "六/ロク/n 歳/サイ/c" << "六歳:ろくさい";
        QTest::newRow("八歳") << "八歳" << "八/ハチ/n 歳/サイ/c" << "八歳:はっさい";
        QTest::newRow("三日") << "三日" << "三/サン/n 日/ニチ/c" << "三日:みっか";
        QTest::newRow("二十日")
            << "二十日" << "二/ニ/n 十/ジュウ/n 日/ニチ/c" << "二十日:はつか";
        QTest::newRow("numerals alone join") << "八百" << "八/ハチ/n 百/ヒャク/n" << "八百:はっぴゃく";
        QTest::newRow("三千") << "三千" << "三/サン/n 千/セン/n" << "三千:さんぜん";
        QTest::newRow("a counter spelt with kana splits")
            << "三か月" << "三/サン/n か月/カゲツ/c" << "三:さん 月:げつ";
        QTest::newRow("digits get none, their counter is read after them")
            << "3人" << "3//n 人/ニン/c" << "人:にん";
        // The reading of 本 after digits follows their value: 1 and 300 give ぽん, 3 gives ぼん, with
        // the same words apart from the digits.
        QTest::newRow("1本") << "1本" << "1//n 本/ホン/c" << "本:ぽん";
        QTest::newRow("3本") << "3本" << "3//n 本/ホン/c" << "本:ぼん";
        QTest::newRow("300本") << "300本" << "300//n 本/ホン/c" << "本:ぽん";
        QTest::newRow("三百本") << "三百本" << "三/サン/n 百/ヒャク/n 本/ホン/c" << "三百本:さんびゃっぽん";
        QTest::newRow("10回") << "10回" << "10//n 回/カイ/c" << "回:かい";
        QTest::newRow("full-width 4人") << "４人" << "４//n 人/ニン/c" << "人:にん";
        // The words match the 3人 row apart from the digit, yet the counter here gets no reading.
        QTest::newRow("2人 is one word: the counter gets none")
            << "2人" << "2//n 人/ニン/c" << "人:";
        QTest::newRow("a numeral before a word that counts nothing")
            << "一番星" << "一番/イチバン 星/ホシ" << "一番:いちばん 星:ほし";
    }
    // Words made by hand are turned into proposals and compared as text, so a wrong start or
    // length shows up as a wrong base.
    void wordsBecomeProposals() {
        QFETCH(QString, line);
        QFETCH(QString, words);
        QFETCH(QString, expected);
        QCOMPARE(shown(line, ProposalsFromWords(line, wordsOf(line, words))), expected);
    }

    void katakanaTurnsToHiraganaAndTheRestStays() {
        // ヴ becomes ゔ and ヶ becomes ゖ, while the middle dot, the long mark, Latin and kanji pass
        // unchanged.
        QCOMPARE(ToHiragana(u"ヴァイオリン・ヶ月ー abc 漢"), QStringLiteral("ゔぁいおりん・ゖ月ー abc 漢"));
    }

    void surrogatePairKanjiIsARun() {
        const QString line = QStringLiteral("𠮷野家");
        // toUcs4 yields the whole code point, so the check sees one kanji outside the BMP rather
        // than a surrogate half. The base then shows whole only if the proposal's start and length
        // count UTF-16 units.
        QVERIFY(IsReadingRunChar(line.toUcs4().at(0)));
        QCOMPARE(shown(line, ProposalsFromWords(line, wordsOf(line, QStringLiteral("𠮷野家/ヨシノヤ")))),
                 QStringLiteral("𠮷野家:よしのや"));
    }

    void proposalsLandOnTheCellsOfTheirLines() {
        FixedCellMetrics metrics;
        LyricsDocument doc(metrics);
        // The time tag is dropped from the text, and the empty third line still counts, so the
        // last line is numbered 4.
        LoadLyricsText(doc, QStringLiteral("[00:01:00]夜空ab光る\r\nxyz\r\n\r\n君の星\r\n"));
        const std::vector<LineText> lines = DocumentLines(doc);
        QCOMPARE(lines.size(), std::size_t(4));
        QCOMPARE(lines[0].text, QStringLiteral("夜空ab光る"));
        QCOMPARE(lines[3].text, QStringLiteral("君の星"));
        QCOMPARE(lines[3].line, 4);

        TableProposer proposer;
        proposer.readings = {{QStringLiteral("夜空"), QStringLiteral("よぞら")},
                             {QStringLiteral("光"), QStringLiteral("ひか")},
                             {QStringLiteral("b"), QStringLiteral("び")}, // inside the cell "ab"
                             {QStringLiteral("星"), QString()}};
        const std::vector<CellReading> got = ProposeReadings(lines, proposer);
        // Cell numbers run on across lines: 夜 and 空 are cells 1 and 2, "ab" is 3 and 光 is 4, while
        // 星 on the fourth line is cell 12.
        const std::vector<CellReading> expected = {
            {1, 1, 2, QStringLiteral("夜空"), QStringLiteral("よぞら")},
            {1, 4, 4, QStringLiteral("光"), QStringLiteral("ひか")},
            {4, 12, 12, QStringLiteral("星"), QString()},
        };
        QCOMPARE(got, expected);
        // Each reading's first cell holds the first character of its base, since here every kanji
        // is a cell of its own.
        for (const CellReading& r : got)
            QCOMPARE(doc.obj[r.firstCell].Caption, r.base.left(1));

        // With 2 and 2, only the second line, "xyz", comes back.
        const std::vector<LineText> second = DocumentLines(doc, 2, 2);
        QCOMPARE(second.size(), std::size_t(1));
        QCOMPARE(second[0].text, QStringLiteral("xyz"));
    }
};

QTEST_GUILESS_MAIN(TestReadingRules)
#include "tst_readingrules.moc"
