/*
 * Writes a LyricsDocument as indented JSON, streamed through JsonOut in chunks instead of built as
 * a tree. WriteDocumentJson writes its top-level members in sorted key order: encoding, then lines
 * (cells grouped into lines, a line that has one followed by its sung form from writeSung), then
 * metadata, then rubies. Each member is written as key, value, then next(last), which adds the
 * comma or leaves it out and flushes once the buffer passes kChunk, so every caller must pass
 * `last` correctly for the JSON to be valid. DocumentJson runs the same writer into a QBuffer to
 * get the bytes in memory.
 */
#include "lyrics/formats/jsondocument.h"

#include "lyrics/rubylines.h"
#include "lyrics/sunglines.h"
#include "lyrics/timetag.h"

#include <QBuffer>
#include <QIODevice>

namespace utamark {

namespace {

// A value outside the switch yields an empty name, which is then written as "".
QByteArray encodingName(TextEncoding e) {
    switch (e) {
    case TextEncoding::Cp932:
        return QByteArrayLiteral("cp932");
    case TextEncoding::Utf8:
        return QByteArrayLiteral("utf-8");
    case TextEncoding::Utf8Bom:
        return QByteArrayLiteral("utf-8-bom");
    }
    return QByteArray();
}

// Writes the document as QJsonDocument's indented form would (keys in sorted order, four
// spaces a level, the same escapes) but straight out, in pieces: a document of a million cells
// would otherwise be built as a million JSON objects before a byte is written.
class JsonOut {
public:
    // Reserves a chunk plus slack, because next() flushes only after the buffer has reached
    // kChunk, so the last member written can carry it past that size.
    explicit JsonOut(QIODevice& to) : to_(to) { buf_.reserve(kChunk + 4096); }
    // Flushes what is left, but the result is lost here; WriteDocumentJson calls flush() itself to
    // learn of a short write.
    ~JsonOut() { flush(); }

    bool flush() {
        if (!buf_.isEmpty()) {
            // Once a write comes up short, ok_ stays false and the && skips the write of every
            // later chunk, though each buffer is still cleared.
            ok_ = ok_ && to_.write(buf_) == buf_.size();
            buf_.clear();
        }
        return ok_;
    }

    // `"key": ` at `level`.
    void key(int level, const char* name) {
        // The name goes out unescaped, so only names that need no JSON escaping may be passed.
        indent(level);
        buf_ += '"';
        buf_ += name;
        buf_ += "\": ";
    }
    void text(const QString& s) {
        buf_ += '"';
        escape(s);
        buf_ += '"';
    }
    void number(int n) { buf_ += QByteArray::number(n); }
    // A negative time means none and is written as null; 0 is a real time.
    void ms(int n) {
        if (n < 0)
            buf_ += "null";
        else
            number(n);
    }
    void raw(const char* s) { buf_ += s; }
    void raw(const QByteArray& s) { buf_ += s; }
    // What follows a member: a comma unless it was the last, then the line's end.
    void next(bool last) {
        buf_ += last ? "\n" : ",\n";
        // The size is checked only at member ends, so the buffer grows past kChunk by at most one
        // member before it is written.
        if (buf_.size() >= kChunk)
            flush();
    }
    void indent(int level) { buf_.append(4 * level, ' '); }

private:
    static constexpr qsizetype kChunk = 1 << 16;

    static char hex(unsigned u) { return char(u < 10 ? '0' + u : 'a' + u - 10); }
    void escapeUnit(char16_t u) {
        buf_ += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            buf_ += hex((u >> shift) & 0xf);
    }
    void escape(const QString& s) {
        const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
        const char16_t* end = p + s.size();
        while (p != end) {
            const char16_t u = *p++;
            if (u < 0x80) {
                if (u >= 0x20 && u != u'"' && u != u'\\') {
                    buf_ += char(u);
                    continue;
                }
                buf_ += '\\';
                switch (u) {
                case u'"':
                    buf_ += '"';
                    break;
                case u'\\':
                    buf_ += '\\';
                    break;
                case u'\b':
                    buf_ += 'b';
                    break;
                case u'\f':
                    buf_ += 'f';
                    break;
                case u'\n':
                    buf_ += 'n';
                    break;
                case u'\r':
                    buf_ += 'r';
                    break;
                case u'\t':
                    buf_ += 't';
                    break;
                default:
                    buf_ += "u00";
                    buf_ += hex(u >> 4);
                    buf_ += hex(u & 0xf);
                }
            } else if (u < 0x800) {
                buf_ += char(0xc0 | (u >> 6));
                buf_ += char(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
                const char32_t c = QChar::surrogateToUcs4(u, *p++);
                buf_ += char(0xf0 | (c >> 18));
                buf_ += char(0x80 | ((c >> 12) & 0x3f));
                buf_ += char(0x80 | ((c >> 6) & 0x3f));
                buf_ += char(0x80 | (c & 0x3f));
            } else if (QChar::isSurrogate(u)) {
                // Half a pair is no character: its code unit is written as an escape.
                escapeUnit(u);
            } else {
                // What remains is a non-surrogate unit from U+0800 up, written as three bytes.
                buf_ += char(0xe0 | (u >> 12));
                buf_ += char(0x80 | ((u >> 6) & 0x3f));
                buf_ += char(0x80 | (u & 0x3f));
            }
        }
    }

    QIODevice& to_;
    QByteArray buf_;
    bool ok_ = true;
};

// A line as it is sung: its pieces and the morae of their readings, each timed by its own tag
// or derived from the tags around it.
void writeSung(JsonOut& out, const SungLine& line) {
    // Keys go in sorted order at each level. The `times` helper writes begin and end, each
    // followed by a comma, and `timed` closes its object because it is always the last key.
    out.key(3, "sung");
    out.raw("{\n");
    out.key(4, "begin");
    out.ms(line.begin);
    out.next(false);
    out.key(4, "end");
    out.ms(line.end);
    out.next(false);
    out.key(4, "pieces");
    out.raw("[\n");
    const auto times = [&out](int level, int begin, int end) {
        out.key(level, "begin");
        out.ms(begin);
        out.next(false);
        out.key(level, "end");
        out.ms(end);
        out.next(false);
    };
    const auto timed = [&out](int level, bool timed) {
        out.key(level, "timed");
        out.raw(timed ? "true" : "false");
        out.next(true);
    };
    for (std::size_t k = 0; k < line.pieces.size(); ++k) {
        const SungPiece& p = line.pieces[k];
        out.indent(5);
        out.raw("{\n");
        times(6, p.begin, p.end);
        out.key(6, "firstCell");
        out.number(p.firstCell);
        out.next(false);
        out.key(6, "lastCell");
        out.number(p.lastCell);
        out.next(false);
        // A piece without a reading gets no "morae" key at all rather than an empty array.
        if (!p.reading.empty()) {
            out.key(6, "morae");
            out.raw("[\n");
            for (std::size_t m = 0; m < p.reading.size(); ++m) {
                const SungMora& mora = p.reading[m];
                out.indent(7);
                out.raw("{\n");
                times(8, mora.begin, mora.end);
                out.key(8, "kana");
                out.text(mora.text);
                out.next(false);
                timed(8, mora.timed);
                out.indent(7);
                out.raw("}");
                out.next(m + 1 == p.reading.size());
            }
            out.indent(6);
            out.raw("]");
            out.next(false);
        }
        out.key(6, "text");
        out.text(p.text);
        out.next(false);
        timed(6, p.timed);
        out.indent(5);
        out.raw("}");
        out.next(k + 1 == line.pieces.size());
    }
    out.indent(4);
    // "sung" is the last member of its line object, so no comma follows the closing brace.
    out.raw("]\n");
    out.indent(3);
    out.raw("}\n");
}

} // namespace

bool WriteDocumentJson(const LyricsDocument& doc, QIODevice& to) {
    JsonOut out(to);
    out.raw("{\n");
    out.key(1, "encoding");
    out.text(QString::fromLatin1(encodingName(doc.encoding)));
    out.next(false);

    out.key(1, "lines");
    out.raw("[\n");
    // The iterator only moves forward, so a sung line is matched only when its number comes up in
    // order among the closed lines.
    const std::vector<SungLine> sung = SungLinesOf(doc);
    auto sungLine = sung.begin();
    int number = 1;
    bool lineOpen = false;
    // Cells run from 1 to LastCell and index 0 of obj is never written; with a LastCell of 0 the
    // lines array stays empty.
    for (int i = 1; i <= doc.state.LastCell; ++i) {
        const Cell& c = doc.obj[std::size_t(i)];
        if (!lineOpen) {
            out.indent(2);
            out.raw("{\n");
            out.key(3, "cells");
            out.raw("[\n");
            lineOpen = true;
        }
        // A line-end cell closes the open line; the last cell closes it too when it is no line
        // end.
        const bool end = doc.isLineEndCaption(i);
        out.indent(4);
        out.raw("{\n");
        out.key(5, "cell");
        out.number(i);
        out.next(false);
        if (end) {
            out.key(5, "lineEnd");
            out.raw("true");
            out.next(false);
        }
        out.key(5, "ms");
        // An empty ToolTipText means no tag and is written as null; otherwise TagToMsec gives the
        // milliseconds.
        out.ms(c.ToolTipText.isEmpty() ? -1 : TagToMsec(c.ToolTipText));
        out.next(false);
        out.key(5, "text");
        out.text(c.Caption);
        out.next(true);
        out.indent(4);
        out.raw("}");
        const bool lineDone = end || i == doc.state.LastCell;
        out.next(lineDone);
        if (lineDone) {
            out.indent(3);
            // With a matching sung line, the cells array gets a comma and "sung" follows as the
            // line's last member; otherwise the array is the last member.
            if (sungLine != sung.end() && sungLine->number == number) {
                out.raw("],\n");
                writeSung(out, *sungLine++);
            } else {
                out.raw("]\n");
            }
            // Lines are numbered from 1, counted once per closed line.
            ++number;
            out.indent(2);
            out.raw("}");
            out.next(i == doc.state.LastCell);
            lineOpen = false;
        }
    }
    out.indent(1);
    out.raw("]");
    out.next(false);

    out.key(1, "metadata");
    out.raw("[\n");
    for (qsizetype m = 0; m < doc.metadata.size(); ++m) {
        out.indent(2);
        out.text(doc.metadata[m]);
        out.next(m + 1 == doc.metadata.size());
    }
    out.indent(1);
    out.raw("]");
    out.next(false);

    out.key(1, "rubies");
    out.raw("[\n");
    for (std::size_t n = 0; n < doc.rubies.size(); ++n) {
        const Ruby& r = doc.rubies[n];
        QString base;
        // The base is the captions of firstCell through lastCell inclusive, joined without
        // separators.
        for (int c = r.firstCell; c <= r.lastCell; ++c)
            base += doc.obj[std::size_t(c)].Caption;
        out.indent(2);
        out.raw("{\n");
        out.key(3, "base");
        out.text(base);
        out.next(false);
        out.key(3, "firstCell");
        out.number(r.firstCell);
        out.next(false);
        out.key(3, "lastCell");
        out.number(r.lastCell);
        out.next(false);
        out.key(3, "morae");
        out.raw("[\n");
        for (int k = 0; k < int(r.morae.size()); ++k) {
            out.indent(4);
            out.raw("{\n");
            out.key(5, "kana");
            out.text(r.morae[std::size_t(k)].kana);
            out.next(false);
            out.key(5, "ms");
            // MoraMsec gives the mora's absolute time; a negative result becomes null.
            out.ms(MoraMsec(doc, r, k));
            out.next(true);
            out.indent(4);
            out.raw("}");
            out.next(k + 1 == int(r.morae.size()));
        }
        out.indent(3);
        out.raw("]");
        out.next(false);
        out.key(3, "reading");
        out.text(r.reading());
        out.next(true);
        out.indent(2);
        out.raw("}");
        out.next(n + 1 == doc.rubies.size());
    }
    out.indent(1);
    out.raw("]");
    // "rubies" is the last top-level member, so it takes no comma.
    out.next(true);
    out.raw("}\n");
    // The final flush reports whether `to` took every chunk.
    return out.flush();
}

QByteArray DocumentJson(const LyricsDocument& doc) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The writer's result is not checked; whatever reached `bytes` is returned.
    WriteDocumentJson(doc, buffer);
    return bytes;
}

} // namespace utamark
