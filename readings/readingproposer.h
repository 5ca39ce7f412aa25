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

// A proposer, or why there is none (for the user: kReadingDictionaryMissing when the dictionary
// is not installed).
struct ProposerLoad {
    std::unique_ptr<ReadingProposer> proposer;
    QString error;
};

} // namespace utamark
