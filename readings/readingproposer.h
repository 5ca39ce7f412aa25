#pragma once
// Readings proposed for the kanji of a line of lyrics, by whatever analyser stands behind this
// interface. Nothing of the analyser shows here: the editor and the command-line tool see a line
// of text go in and spans with their readings come out.

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace utamark {

// One run of kanji of a line and its reading.
struct ReadingProposal {
    qsizetype start = 0;  // UTF-16 index into the line
    qsizetype length = 0; // UTF-16 units
    QString reading;      // hiragana; empty when the analyser knows no reading for the run

    friend bool operator==(const ReadingProposal&, const ReadingProposal&) = default;
};

class ReadingProposer {
public:
    virtual ~ReadingProposer() = default;
    // The runs of the line that hold kanji, in order, each with its reading in this context.
    // Kana, Latin letters, digits and symbols get none. One proposer is used by one thread at a
    // time.
    virtual std::vector<ReadingProposal> propose(QStringView line) = 0;
};

inline const QString kReadingDictionaryMissing = QStringLiteral("読みの辞書が見つかりません…");
// A dictionary is there but MeCab cannot use it (damaged, or not a UTF-8 one); %1: its folder.
inline const QString kReadingDictionaryUnusable =
    QStringLiteral("読みの辞書を読み込めません。壊れているか、UTF-8の辞書ではありません。\n%1");

// A proposer, or why there is none (for the user: kReadingDictionaryMissing when the dictionary
// is not installed, kReadingDictionaryUnusable when it is but cannot be read).
struct ProposerLoad {
    std::unique_ptr<ReadingProposer> proposer;
    QString error;
};

} // namespace utamark
