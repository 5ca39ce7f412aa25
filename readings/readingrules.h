#pragma once
// From the analyser's words to proposals: which characters get a reading and how a word's
// reading is shared out over its kanji runs. Kept apart from the analyser so that the rules can
// be checked on words made by hand.

#include "readings/readingproposer.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace utamark {

// A word as the analyser found it in the line.
struct AnalysedWord {
    qsizetype start = 0;  // UTF-16 index into the line
    qsizetype length = 0; // UTF-16 units
    QString reading;      // katakana or hiragana as the dictionary writes the word; "" for none
    bool number = false;  // a numeral (一, 二, 十, 百…)
    bool counter = false; // a counter word after a numeral (人, 本, 日…)
};

// The code point at text[i] and how many UTF-16 units it takes (a lone surrogate is one).
char32_t CodePointAt(QStringView text, qsizetype i);
qsizetype CodePointWidth(QStringView text, qsizetype i);

// Kanji, the iteration marks 々 and 〻, and the small ヶ/ヵ of 三ヶ月: the characters that get
// a reading.
bool IsReadingRunChar(char32_t c);

// Katakana to hiragana; everything else stays.
QString ToHiragana(QStringView text);

// The proposals for a line from its words: one per run of reading characters inside a word,
// the word's okurigana and other kana kept out of the bases. A numeral joins the numerals and
// the counter after it (二人 ふたり, 三本 さんぼん). A word whose reading cannot be shared out
// over its runs gives each run an empty reading.
std::vector<ReadingProposal> ProposalsFromWords(QStringView line,
                                                const std::vector<AnalysedWord>& words);

} // namespace utamark
