/*
 * Turns a typed base and reading into rubies through the document editor. BaseCellsAt cuts the
 * base into captions the way the reader does and checks them against the cells from a given start.
 * ApplyRuby splits the reading into morae and sets one ruby per matching range inside a single
 * beginStep/endStep pair, so one undo takes them all away. A match never crosses a line-end
 * caption.
 */
#include "lyrics/rubyedit.h"

#include "lyrics/reader.h"
#include "lyrics/timetag.h"

namespace utamark {

namespace {

QStringList captionsOf(const LyricsDocument& doc, QStringView text) {
    QStringList out;
    const QString line = NormalizeLine(text, SymbolWidener(doc.layout().WideSymbols));
    for (qsizetype i = 0; i < line.size(); ++i) {
        const TokenSpan t = ScanToken(line, i);
        // ScanToken may cover several characters; setting i to one before its end lets the loop's
        // increment land on the next token's start.
        i = t.end - 1;
        out.push_back(t.caption(line));
    }
    return out;
}

bool spells(const LyricsDocument& doc, int first, const QStringList& captions) {
    if (captions.isEmpty() || first < 1 || first + captions.size() - 1 > doc.state.LastCell)
        return false;
    for (qsizetype k = 0; k < captions.size(); ++k) {
        const int c = first + int(k);
        // A line-end cell stops the match, so a base never spans two lines.
        if (doc.isLineEndCaption(c) || doc.obj[std::size_t(c)].Caption != captions[k])
            return false;
    }
    return true;
}

} // namespace

std::optional<BaseRange> BaseCellsAt(const LyricsDocument& doc, int first, QStringView base) {
    const QStringList captions = captionsOf(doc, base);
    if (!spells(doc, first, captions))
        return std::nullopt;
    return BaseRange{first, first + int(captions.size()) - 1};
}

QString RubyInputError(QStringView base, QStringView reading) {
    QString plain = reading.toString();
    // Stops are dropped before the checks, so "あ|し" is compared with the base as "あし".
    plain.remove(u'|');
    if (plain.trimmed().isEmpty())
        return QStringLiteral("読みを入力してください。");
    for (QChar c : {QChar(u','), QChar(u'['), QChar(u']')})
        if (plain.contains(c))
            return QStringLiteral("読みに「%1」は使えません。").arg(c);
    if (plain == base)
        return QStringLiteral("読みが元の文字と同じです。");
    return QString();
}

int ApplyRuby(DocumentEditor& edits, BaseRange range, QStringView reading, bool everywhere) {
    const LyricsDocument& doc = edits.document();
    const QStringList morae = MoraeFromInput(reading);
    if (morae.isEmpty() || range.first < 1 || range.last > doc.state.LastCell)
        return 0;
    const auto rubyOver = [&](BaseRange r) {
        Ruby ruby{r.first, r.last, {}};
        const Ruby* old = doc.RubyAt(r.first);
        // Times carry over only when the old ruby covers exactly the same cells with as many
        // morae; mora 0 stays empty because its time is the base cell's tag.
        const bool keepTimes = old && old->firstCell == r.first && old->lastCell == r.last &&
                               old->morae.size() == std::size_t(morae.size());
        for (qsizetype k = 0; k < morae.size(); ++k)
            ruby.morae.push_back(
                {morae[k], keepTimes && k > 0 ? old->morae[std::size_t(k)].tag : QString()});
        return ruby;
    };
    edits.beginStep();
    edits.setRuby(rubyOver(range));
    int count = 1;
    if (everywhere) {
        QStringList captions;
        for (int c = range.first; c <= range.last; ++c)
            captions.push_back(doc.obj[std::size_t(c)].Caption);
        const int n = int(captions.size());
        for (int c = 1; c + n - 1 <= doc.state.LastCell; ++c) {
            if (!spells(doc, c, captions))
                continue;
            bool free = true;
            for (int k = c; k < c + n && free; ++k)
                free = doc.RubyAt(k) == nullptr;
            if (!free)
                continue;
            edits.setRuby(rubyOver({c, c + n - 1}));
            ++count;
            // Skipping the placed cells keeps occurrences from overlapping: with n = 2 and c = 5,
            // the next start checked is 7.
            c += n - 1;
        }
    }
    edits.endStep();
    return count;
}

bool RemoveRubyAt(DocumentEditor& edits, int cell) {
    if (!edits.document().RubyAt(cell))
        return false;
    edits.removeRuby(cell);
    return true;
}

} // namespace utamark
