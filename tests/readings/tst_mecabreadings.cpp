// Proposals from MeCab with the installed IPA dictionary: how many runs of kanji of a table of
// lyric-style lines get the reading written by hand, and what happens without a dictionary.

#include "readings/mecabproposer.h"
#include "readings/readingrules.h"

#include <QFile>
#include <algorithm>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace utamark;

namespace {

struct HandRun {
    qsizetype start;
    qsizetype length;
    QString reading;
};

struct HandLine {
    QString text;
    std::vector<HandRun> runs;
};

// "{夜空|よぞら}に…" to the plain line and its hand readings.
HandLine parseHandLine(const QString& annotated) {
    static const QRegularExpression ruby(QStringLiteral("\\{([^|}]*)\\|([^}]*)\\}"));
    HandLine out;
    qsizetype from = 0;
    for (auto it = ruby.globalMatch(annotated); it.hasNext();) {
        const auto m = it.next();
        out.text += annotated.mid(from, m.capturedStart() - from);
        out.runs.push_back({out.text.size(), m.capturedLength(1), m.captured(2)});
        out.text += m.captured(1);
        from = m.capturedEnd();
    }
    out.text += annotated.mid(from);
    return out;
}

// The line's maximal runs of reading characters, as [start, end).
std::vector<std::pair<qsizetype, qsizetype>> runsOf(const QString& line) {
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    const QList<uint> ucs = line.toUcs4();
    qsizetype at = 0;
    for (uint c : ucs) {
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        if (IsReadingRunChar(c)) {
            if (!runs.empty() && runs.back().second == at)
                runs.back().second += width;
            else
                runs.push_back({at, at + width});
        }
        at += width;
    }
    return runs;
}

std::unique_ptr<ReadingProposer> realProposer() {
    ProposerLoad load = LoadMecabProposer();
    if (!load.proposer)
        qFatal("the IPA dictionary in UTF-8 (mecab-ipadic-utf8) is not installed");
    return std::move(load.proposer);
}

} // namespace

class TestMecabReadings : public QObject {
    Q_OBJECT
private slots:
    // The proposals of a hand run tile it exactly and their readings, joined, are the hand's.
    void mostRunsOfLyricsGetTheHandReading() {
        QFile f(QStringLiteral(UTAMARK_TEST_DATA "/lyric-readings.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        auto proposer = realProposer();
        int lines = 0, runs = 0, right = 0;
        QStringList misses;
        for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (raw.isEmpty() || raw.startsWith(u'#'))
                continue;
            ++lines;
            const HandLine hand = parseHandLine(raw);
            // The table itself: every maximal run of kanji has its hand reading, and only those.
            const auto kanjiRuns = runsOf(hand.text);
            bool marked = kanjiRuns.size() == hand.runs.size();
            for (std::size_t i = 0; marked && i < kanjiRuns.size(); ++i)
                marked = hand.runs[i].start == kanjiRuns[i].first &&
                         hand.runs[i].start + hand.runs[i].length == kanjiRuns[i].second;
            QVERIFY2(marked, qPrintable(raw));

            const std::vector<ReadingProposal> got = proposer->propose(hand.text);
            for (const HandRun& run : hand.runs) {
                ++runs;
                QString reading;
                qsizetype covered = run.start;
                bool tiles = true;
                for (const ReadingProposal& p : got) {
                    if (p.start + p.length <= run.start || p.start >= run.start + run.length)
                        continue;
                    tiles = tiles && p.start == covered && !p.reading.isEmpty();
                    covered = p.start + p.length;
                    reading += p.reading;
                }
                tiles = tiles && covered == run.start + run.length;
                if (tiles && reading == run.reading) {
                    ++right;
                } else {
                    misses << QStringLiteral("%1: %2 %3 (proposed %4)")
                                  .arg(hand.text, hand.text.mid(run.start, run.length),
                                       run.reading, tiles ? reading : QStringLiteral("none"));
                }
            }
        }
        QVERIFY(lines >= 60);
        const double share = double(right) / runs;
        qInfo().noquote() << QStringLiteral("%1 of %2 runs of kanji on %3 lines proposed right: "
                                            "%4 %")
                                 .arg(right)
                                 .arg(runs)
                                 .arg(lines)
                                 .arg(share * 100, 0, 'f', 1);
        for (const QString& miss : misses)
            qInfo().noquote() << "miss:" << miss;
        QVERIFY2(share >= 0.95, qPrintable(misses.join(u'\n')));
    }

    void spansCountUtf16UnitsWhateverTheBytes() {
        auto proposer = realProposer();
        // Emoji outside the BMP, half-width kana and Latin before the kanji shift MeCab's byte
        // offsets differently from the line's UTF-16 indices.
        const QString line = QStringLiteral("😀ｱabc 東京の𠮷野家へ帰る");
        const std::vector<ReadingProposal> got = proposer->propose(line);
        QStringList shown;
        for (const ReadingProposal& p : got)
            shown << line.mid(p.start, p.length) + u':' + p.reading;
        QCOMPARE(shown.first(), QStringLiteral("東京:とうきょう"));
        QCOMPARE(shown.last(), QStringLiteral("帰:かえ"));
        QVERIFY2(shown.size() >= 3, qPrintable(shown.join(u' ')));
    }

    void theWrittenReadingNotThePronunciation() {
        auto proposer = realProposer();
        // The dictionary pronounces these with ー; their readings are spelt out.
        const QString line = QStringLiteral("東京で先生に会う");
        QStringList shown;
        for (const ReadingProposal& p : proposer->propose(line))
            shown << line.mid(p.start, p.length) + u':' + p.reading;
        QCOMPARE(shown.join(u' '), QStringLiteral("東京:とうきょう 先生:せんせい 会:あ"));
    }

    // MeCab refuses a sentence this long outright; the line is analysed in pieces instead, and
    // a piece cut after punctuation gives what the sentence alone gives.
    void aVeryLongLineStillGetsItsReadings() {
        auto proposer = realProposer();
        const QString line = QStringLiteral("東京の") + QString(370000, u'島') + QStringLiteral("へ帰る");
        const std::vector<ReadingProposal> got = proposer->propose(line);
        QVERIFY(got.size() >= 370000);
        QCOMPARE(line.mid(got.front().start, got.front().length) + got.front().reading,
                 QStringLiteral("東京とうきょう"));
        QCOMPARE(line.mid(got.back().start, got.back().length) + got.back().reading,
                 QStringLiteral("帰かえ"));
        const auto unread = std::count_if(got.begin(), got.end(), [](const ReadingProposal& p) {
            return p.reading.isEmpty();
        });
        QCOMPARE(unread, 0);

        const QString sentence = QStringLiteral("東京の空、");
        const std::vector<ReadingProposal> one = proposer->propose(sentence);
        QCOMPARE(one.size(), std::size_t(2));
        const std::vector<ReadingProposal> many = proposer->propose(sentence.repeated(2000));
        QCOMPARE(many.size(), one.size() * 2000);
        for (std::size_t i = 0; i < many.size(); ++i) {
            ReadingProposal expected = one[i % one.size()];
            expected.start += qsizetype(i / one.size()) * sentence.size();
            QCOMPARE(many[i], expected);
        }
    }

    void noDictionaryGivesOneMessage() {
        QTemporaryDir empty;
        const ProposerLoad load = LoadMecabProposer({empty.path(), empty.path() + "/missing"});
        QVERIFY(!load.proposer);
        QCOMPARE(load.error, QStringLiteral("読みの辞書が見つかりません…"));
    }

    // A dictionary that is there but cannot be read is named as such, not as missing.
    void aDamagedDictionaryIsNotCalledMissing() {
        QTemporaryDir damaged;
        for (const char* name : {"sys.dic", "dicrc", "matrix.bin", "char.bin", "unk.dic"}) {
            QFile f(damaged.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, '\x5a'));
        }
        QTemporaryDir empty;
        const ProposerLoad load = LoadMecabProposer({empty.path(), damaged.path()});
        QVERIFY(!load.proposer);
        QCOMPARE(load.error, QStringLiteral("読みの辞書を読み込めません。壊れているか、UTF-8の辞書ではありません。\n") +
                                 damaged.path());
    }
};

QTEST_GUILESS_MAIN(TestMecabReadings)
#include "tst_mecabreadings.moc"
