#include "lyrics/caretmapping.h"

#include "lyrics/kana.h"
#include "lyrics/reader.h"
#include "lyrics/timetag.h"

#include <vector>

namespace utamark {

namespace {

// Text compared without regard to case and width: narrowed, ASCII letters in lower case.
QString folded(QStringView s, std::vector<qsizetype>* origin = nullptr) {
    QString n = NarrowText(s, origin);
    for (QChar& c : n)
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return n;
}

qsizetype lineStart(QStringView text, int line) {
    qsizetype pos = 0;
    for (int l = 1; l < line; ++l) {
        const qsizetype nl = text.indexOf(u'\n', pos);
        if (nl < 0)
            return text.size();
        pos = nl + 1;
    }
    return pos;
}

qsizetype lineEnd(QStringView text, qsizetype from) {
    const qsizetype nl = text.indexOf(u'\n', from);
    return nl < 0 ? text.size() : nl;
}

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// The caption the reader would make of the first token of a piece of text.
QString firstCaption(QStringView piece, const SymbolWidener& widen) {
    const QString normal = NormalizeLine(piece, widen);
    if (normal.isEmpty())
        return QString();
    return ScanToken(normal, 0).caption(normal);
}

} // namespace

std::optional<TextSelection> CellToCaret(const LyricsDocument& doc, QStringView text, int line,
                                         int cell) {
    if (line > doc.state.LineCount)
        return std::nullopt;
    const qsizetype caret = lineStart(text, std::max(line, 1));
    if (cell < 1 || cell > doc.state.LastCell)
        return TextSelection{caret, 0};
    const Cell& c = doc.obj[cell];
    const bool lineEnd = cell == doc.state.LastCell || doc.IsLineEnd(cell);
    const QString key = lineEnd ? c.ToolTipText : c.ToolTipText + c.Caption;
    if (key.isEmpty()) {
        // A line end without a tag: the caret goes to the end of its line.
        return TextSelection{utamark::lineEnd(text, caret), 0};
    }
    std::vector<qsizetype> origin;
    const QString hay = folded(text.mid(caret), &origin);
    const QString needle = folded(key);
    const qsizetype at = hay.indexOf(needle);
    if (at < 0)
        return TextSelection{caret, 0};
    const qsizetype tagChars = c.ToolTipText.size(); // a tag narrows to itself
    const qsizetype last = at + (tagChars > 0 ? tagChars : needle.size()) - 1;
    const qsizetype start = caret + origin[at];
    return TextSelection{start, caret + origin[last] + 1 - start};
}

int CaretToCell(const LyricsDocument& doc, QStringView text, TextSelection selection) {
    if (doc.state.LastCell < 1)
        return 0;
    const qsizetype a = std::clamp<qsizetype>(selection.start, 0, text.size());
    const int line = 1 + int(text.left(a).count(u'\n'));
    // Cells are searched back from the first cell of the next line.
    const int u = line < doc.lineCount() ? doc.lineCells(line + 1).first : doc.state.LastCell;
    const QStringView selected = text.mid(a, selection.length);
    const SymbolWidener widen(doc.layout().WideSymbols);

    if (IsTimeTag(selected)) {
        // The text after the tag up to the next tag tells which cell carries it: the character
        // it stands before, or the line end when a line break (or nothing) follows.
        const qsizetype after = a + selected.size();
        qsizetype stop = text.indexOf(u'[', after);
        if (stop < 0)
            stop = text.size();
        const QStringView f = text.mid(after, stop - after);
        const bool lineEndTag = f.isEmpty() || isLineBreak(f[0]);
        const QString next = lineEndTag ? QString() : firstCaption(f.left(lineEnd(f, 0)), widen);
        for (int i = u; i >= 1; --i) {
            const Cell& c = doc.obj[i];
            if (c.ToolTipText != selected)
                continue;
            if (lineEndTag ? doc.isLineEndCaption(i)
                           : !doc.isLineEndCaption(i) && c.Caption == next)
                return i;
        }
        return 0;
    }
    if (selected.isEmpty())
        return line <= doc.lineCount() ? doc.lineCells(line).first : 0;

    // A line break is the line's line-end cell; a character is a cell holding it, never a
    // line-end cell (a typed "↓" is not one).
    const bool lineBreak = isLineBreak(selected[0]);
    const QString key =
        lineBreak ? QString()
                  : firstCaption(selected.left(selected[0].isHighSurrogate() ? 2 : 1), widen);
    if (!lineBreak && key.isEmpty())
        return 0;
    for (int i = u; i >= 1; --i)
        if (lineBreak ? doc.isLineEndCaption(i)
                      : !doc.isLineEndCaption(i) && doc.obj[i].Caption.contains(key))
            return i;
    return 0;
}

std::optional<TextSelection> TagAtClick(QStringView text, qsizetype p) {
    for (qsizetype k = p; k < p + 9 && k < text.size(); ++k) {
        if (text[k] != u']')
            continue;
        if (k >= 9 && IsTimeTag(text.mid(k - 9, 10)))
            return TextSelection{k - 9, 10};
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace utamark
