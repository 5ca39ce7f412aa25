/*
 * Turns lyrics text into document cells. Each line is narrowed, then the configured symbols are
 * widened again. ScanToken then cuts the line, and every token that is not a time tag becomes a
 * cell carrying the tag that stood just before it. Every line ends with a line-end cell.
 * Tokenizer::NextToken cuts tokens the same way but keeps state across calls. ReadLyricsFile and
 * LoadLyrics wrap file reading and decoding around LoadLyricsText.
 */
#include "lyrics/reader.h"

#include "lyrics/kana.h"
#include "lyrics/rubyanchor.h"
#include "lyrics/rubylines.h"
#include "lyrics/timetag.h"

#include <algorithm>
#include <array>
#include <memory>

namespace utamark {

namespace {

// Printable ASCII and 0x7F carry a run on. A space (0x20) does not, so a space is always a token
// of its own.
bool isRunContinuation(char16_t c) {
    return c >= 0x21 && c <= 0x7F;
}

// Captions of one character are shared between cells: most tokens are single characters and a
// shared string costs no allocation per cell. Pages of 256 are made as characters turn up, so a
// short text does not pay for all 65,536.
class CaptionPool {
public:
    // The page is chosen by the high byte and the slot by the low byte: U+3042 lands on page 0x30,
    // slot 0x42. A null slot marks a character not yet seen, and each later call returns a copy of
    // the string kept in the slot.
    QString get(QStringView token) {
        if (token.size() != 1)
            return token.toString();
        const char16_t c = token[0].unicode();
        auto& page = pages_[c >> 8];
        if (!page)
            page = std::make_unique<std::array<QString, 256>>();
        QString& slot = (*page)[c & 0xFF];
        if (slot.isNull())
            slot = token.toString();
        return slot;
    }

private:
    std::array<std::unique_ptr<std::array<QString, 256>>, 256> pages_;
};

} // namespace

// ASCII symbols go into a table indexed by code. Any other symbol is kept once in others_, which
// apply searches linearly.
SymbolWidener::SymbolWidener(const QString& symbols) {
    for (QChar s : symbols) {
        const char16_t c = s.unicode();
        if (c < 128)
            ascii_[c] = WidenChar(s).unicode();
        else if (!others_.contains(s))
            others_ += s;
    }
}

void SymbolWidener::apply(QString& line) const {
    // Replaces characters in place, one UTF-16 unit for one, through the string's own buffer, so
    // the line's length never changes.
    char16_t* p = reinterpret_cast<char16_t*>(line.data());
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 128) {
            if (ascii_[c])
                p[i] = ascii_[c];
        } else if (!others_.isEmpty() && others_.contains(QChar(c))) {
            p[i] = WidenChar(QChar(c)).unicode();
        }
    }
}

void WidenSymbols(QString& line, const QString& symbols) {
    SymbolWidener(symbols).apply(line);
}

void NormalizeLineInto(QStringView line, const SymbolWidener& widen, QString& out,
                       std::vector<qsizetype>* origin) {
    NarrowTextInto(line, out, origin);
    widen.apply(out);
}

QString NormalizeLine(QStringView line, const SymbolWidener& widen,
                      std::vector<qsizetype>* origin) {
    QString s;
    NormalizeLineInto(line, widen, s, origin);
    return s;
}

// A run of single-byte characters is built up in TokenBuffer while TokenPending is true, and the
// call returns nothing until the run ends. "ab[" gives nothing at 'a', "ab" at 'b', because a '['
// ends the run without joining it. "[01:02:03]" comes back as one token, because the ']' is taken
// in and closes the run.
std::optional<QString> Tokenizer::NextToken(QStringView line, qsizetype& i) {
    const QChar ch = line[i];
    const char16_t c = ch.unicode();
    const qsizetype n = line.size();
    if (c == u' ') {
        TokenPending = false;
        TokenBuffer = QStringLiteral(" ");
    } else if (isHalfWidthKana(c)) {
        TokenPending = false;
        if (i + 1 < n && isSoundMark(line[i + 1].unicode())) {
            TokenBuffer = WidenKanaPair(ch, line[i + 1]);
            ++i;
        } else {
            TokenBuffer = WidenChar(ch);
        }
    } else if (c < 0x80 || isSoundMark(c)) {
        // A sound mark not taken by a half-width kana before it is handled like a single-byte
        // character.
        if (TokenPending)
            TokenBuffer += ch;
        else
            TokenBuffer = ch;
        if (i + 1 < n && isRunContinuation(line[i + 1].unicode())) {
            const QChar next = line[i + 1];
            if (next == u'[') {
                TokenPending = false;
            } else if (next == u']') {
                TokenBuffer += next;
                ++i;
                TokenPending = false;
            } else {
                TokenPending = true;
            }
        } else {
            TokenPending = false;
        }
    } else {
        // A double-byte character; a surrogate pair is one character.
        TokenPending = false;
        if (ch.isHighSurrogate() && i + 1 < n && line[i + 1].isLowSurrogate()) {
            TokenBuffer = line.mid(i, 2).toString();
            ++i;
        } else {
            TokenBuffer = ch;
        }
    }
    if (TokenPending)
        return std::nullopt;
    // The buffer is moved into the result, and clear() leaves it empty for the next token.
    std::optional<QString> token(std::move(TokenBuffer));
    TokenBuffer.clear();
    return token;
}

QString TokenSpan::caption(QStringView line) const {
    if (!widenKana)
        return text(line).toString();
    // A two-unit kana token is a half-width kana followed by its sound mark, widened together.
    if (end - start == 2)
        return WidenKanaPair(line[start], line[start + 1]);
    return QString(WidenChar(line[start]));
}

// Cuts the same tokens as Tokenizer::NextToken in one step and without state, by scanning ahead to
// the run's end.
TokenSpan ScanToken(QStringView line, qsizetype i) {
    const qsizetype n = line.size();
    const char16_t c = line[i].unicode();
    TokenSpan t{i, i + 1, false};
    if (c == u' ')
        return t;
    if (isHalfWidthKana(c)) {
        t.widenKana = true;
        if (i + 1 < n && isSoundMark(line[i + 1].unicode()))
            t.end = i + 2;
        return t;
    }
    if (c < 0x80 || isSoundMark(c)) {
        // A run goes on over 0x21–0x7F, stops before "[" and takes a "]" as its last character.
        qsizetype k = i;
        // For "[00:12:34]x" the run goes from '[' to ']' and stops there, so the tag is one token
        // and 'x' starts the next.
        while (k + 1 < n && isRunContinuation(line[k + 1].unicode())) {
            const char16_t next = line[k + 1].unicode();
            if (next == u'[')
                break;
            ++k;
            if (next == u']')
                break;
        }
        t.end = k + 1;
        return t;
    }
    if (line[i].isHighSurrogate() && i + 1 < n && line[i + 1].isLowSurrogate())
        t.end = i + 2;
    return t;
}

void LoadLyricsText(LyricsDocument& doc, QStringView text) {
    const SymbolWidener widen(doc.layout().WideSymbols);

    // "@" lines are no lyrics, nor the empty line that sets them apart.
    QStringList metadata;
    // skip holds the start offsets of lines to drop, in ascending order. nextSkip walks through
    // them in step with the lines from ForEachLine.
    const std::vector<qsizetype> skip = NonLyricsLines(text, &metadata);

    doc.ClearCells();
    // Room for readings is set aside whenever the metadata has "@Ruby" lines. It is taken back at
    // the end if no reading was read.
    const bool rubyLines = std::any_of(metadata.begin(), metadata.end(), [](const QString& l) {
        return l.startsWith(QLatin1String("@Ruby"));
    });
    doc.setRubyRoom(rubyLines);
    // A cell per character is a close upper bound for CJK lyrics and avoids regrowth.
    doc.reserveCells(std::min<qsizetype>(text.size(), 1 << 22));
    CaptionPool captions;
    int row = 0;
    int count = 0;
    const int spacing = doc.layout().LineSpacing;
    QString tag;
    QString line;
    std::size_t nextSkip = 0;
    ForEachLine(text, [&](QStringView raw, qsizetype start) {
        if (nextSkip < skip.size() && skip[nextSkip] == start) {
            ++nextSkip;
            return;
        }
        NormalizeLineInto(raw, widen, line);
        int x = 2;
        tag.clear();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const TokenSpan t = ScanToken(line, i);
            i = t.end - 1;
            const QStringView token = t.text(line);
            // A half-width kana is never taken as a tag. Of two tags in a row, only the later one
            // reaches the next cell.
            if (!t.widenKana && IsTimeTag(token)) {
                tag = token.toString();
            } else {
                ++count;
                // count numbers cells from 1, across lines.
                doc.AddCell(t.widenKana ? t.caption(line) : captions.get(token), x, row, count,
                            spacing, tag);
                tag.clear();
            }
        }
        // Each line ends with a line-end cell, which takes any tag left after the line's last
        // character, so that tag times the line's end.
        ++count;
        doc.AddCell(kLineEndCaption, x, row, count, spacing, tag, true);
        ++row;
    });
    // LastCell counts every cell, line ends included; the cursor and the current line go back to
    // the start.
    doc.state.LastCell = count;
    doc.state.CursorIndex = 1;
    doc.state.LineCount = row;
    doc.state.CurrentLine = 1;
    ReadRubyLines(doc, metadata);
    if (rubyLines && doc.rubies.empty())
        doc.setRubyRoom(false);
}

// With an encoding forced, the bytes are decoded only when they were read; on failure decoded
// stays as constructed.
TextFileRead ReadLyricsFile(const QString& path, std::optional<TextEncoding> as) {
    if (!as)
        return ReadTextFile(path);
    TextFileRead r;
    FileBytes file = ReadFileBytes(path);
    r.status = file.status;
    r.error = file.error;
    if (file.status == FileStatus::Ok)
        r.decoded = DecodeTextAs(file.bytes, *as);
    return r;
}

// The document is touched only after a successful read. LoadLyricsText clears the old cells, and
// the encoding is set after the text is loaded.
LoadResult LoadLyrics(LyricsDocument& doc, const QString& path) {
    TextFileRead file = ReadTextFile(path);
    LoadResult r;
    r.status = file.status;
    r.error = file.error;
    if (file.status != FileStatus::Ok)
        return r;
    r.invalidBytes = file.decoded.invalidBytes;
    r.nulBytes = file.decoded.nulBytes;
    r.looksBinary = file.decoded.looksBinary();
    LoadLyricsText(doc, file.decoded.text);
    doc.encoding = file.decoded.encoding;
    return r;
}

} // namespace utamark
