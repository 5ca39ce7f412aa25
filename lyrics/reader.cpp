#include "lyrics/reader.h"

#include "lyrics/kana.h"
#include "lyrics/timetag.h"

namespace utamark {

namespace {

bool isRunContinuation(char16_t c) { return c >= 0x21 && c <= 0x7F; }

// Captions of one character are shared between cells: most tokens are single characters and a
// shared string costs no allocation per cell.
class CaptionPool {
public:
    const QString& get(const QString& token) {
        if (token.size() != 1)
            return token;
        QString& slot = pool_[token[0].unicode()];
        if (slot.isNull())
            slot = token;
        return slot;
    }

private:
    std::vector<QString> pool_ = std::vector<QString>(0x10000);
};

} // namespace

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
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c < 128) {
            if (ascii_[c])
                line[i] = QChar(ascii_[c]);
        } else if (!others_.isEmpty() && others_.contains(line[i])) {
            line[i] = WidenChar(line[i]);
        }
    }
}

void WidenSymbols(QString& line, const QString& symbols) { SymbolWidener(symbols).apply(line); }

QString NormalizeLine(QStringView line, const SymbolWidener& widen,
                      std::vector<qsizetype>* origin) {
    QString s = NarrowText(line, origin);
    widen.apply(s);
    return s;
}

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
    std::optional<QString> token(std::move(TokenBuffer));
    TokenBuffer.clear();
    return token;
}

void LoadLyricsText(LyricsDocument& doc, QStringView text) {
    const Settings& settings = doc.settings();
    const SymbolWidener widen(settings.WideSymbols);
    const QStringList lines = SplitLines(text);

    doc.ClearCells();
    // A cell per character is a close upper bound for CJK lyrics and avoids regrowth.
    doc.reserveCells(std::min<qsizetype>(text.size(), 1 << 22) + lines.size());
    CaptionPool captions;
    Tokenizer tokenizer;
    int row = 0;
    int count = 0;
    const int spacing = settings.LineSpacing;
    for (const QString& raw : lines) {
        const QString line = NormalizeLine(raw, widen);
        int x = 2;
        QString tag;
        for (qsizetype i = 0; i < line.size(); ++i) {
            std::optional<QString> t = tokenizer.NextToken(line, i);
            if (!t)
                continue;
            if (IsTimeTag(*t)) {
                tag = std::move(*t);
            } else {
                ++count;
                doc.AddCell(captions.get(*t), x, row, count, spacing, tag);
                tag.clear();
            }
        }
        ++count;
        doc.AddCell(kLineEndCaption, x, row, count, spacing, tag);
        ++row;
    }
    doc.state.LastCell = count;
    doc.state.CursorIndex = 1;
    doc.state.LineCount = row;
    doc.state.CurrentLine = 1;
}

LoadResult LoadLyrics(LyricsDocument& doc, const QString& path) {
    TextFileRead file = ReadTextFile(path);
    LoadResult r;
    r.status = file.status;
    r.error = file.error;
    if (file.status != FileStatus::Ok)
        return r;
    r.invalidBytes = file.decoded.invalidBytes;
    LoadLyricsText(doc, file.decoded.text);
    doc.encoding = file.decoded.encoding;
    return r;
}

} // namespace utamark
