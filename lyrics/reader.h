#pragma once
// The tagged lyrics text and its reader: text in, cells out.
//
// A line is time tags [mm:ss:cc] and lyrics. Each line is narrowed to half-width forms, the
// configured symbols are widened again, and the tokenizer cuts it into tokens; every token that
// is not a tag becomes a cell, and a tag attaches to the next cell (or to the line end).

#include "lyrics/document.h"
#include "lyrics/lineends.h"
#include "lyrics/textcodec.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace utamark {

// Replaces every character of `symbols` in `line` by its full-width form.
void WidenSymbols(QString& line, const QString& symbols);

// The same, with the set prepared once for many lines.
class SymbolWidener {
public:
    explicit SymbolWidener(const QString& symbols);
    void apply(QString& line) const;

private:
    std::array<char16_t, 128> ascii_{}; // full-width form, or 0 when not widened
    QString others_;                     // symbols outside ASCII, in setting order
};

// Narrowing and widening as the reader does them before it tokenises a line.
QString NormalizeLine(QStringView line, const SymbolWidener& widen,
                      std::vector<qsizetype>* origin = nullptr);
void NormalizeLineInto(QStringView line, const SymbolWidener& widen, QString& out,
                       std::vector<qsizetype>* origin = nullptr);

// Cuts a normalised line into tokens. State passes between calls while a run of single-byte
// characters is being collected; at the end of a line it is always clear.
struct Tokenizer {
    bool TokenPending = false;
    QString TokenBuffer;

    // The token that starts at line[i] (0-based), or nothing while a run goes on. May advance i
    // by one when it consumes a second character (a sound mark, a closing "]", or the low half
    // of a surrogate pair); the caller advances i by one after every call.
    std::optional<QString> NextToken(QStringView line, qsizetype& i);
};

// One token of a normalised line, found in one step: line[start..end) in the line. A half-width
// kana (with its sound mark) becomes its full-width form; every other token is the text itself.
struct TokenSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    bool widenKana = false;
    QStringView text(QStringView line) const { return line.mid(start, end - start); }
    QString caption(QStringView line) const;
};

// The token that starts at line[i]; cuts exactly as Tokenizer::NextToken does.
TokenSpan ScanToken(QStringView line, qsizetype i);


inline const QString kOpenFailedText =
    QStringLiteral("ファイルが存在しないか、対応していないファイル形式です。");
inline const QString kOpenFailedTitle = QStringLiteral("ファイルを開けませんでした");
// What a "cannot open" box says: the file on a line of its own, then why.
inline QString OpenFailedMessage(const QString& path, const QString& reason = kOpenFailedText) {
    return path + u'\n' + reason;
}

struct LoadResult {
    FileStatus status = FileStatus::Ok;
    QString error; // the system's reason when status is Failed
    int invalidBytes = 0; // characters that could not be read (each shown as U+FFFD)
    int nulBytes = 0;
    bool looksBinary = false; // see DecodedText::looksBinary
};

// Reads a lyrics file into the cells and the edit state. A missing file, or any other failure to
// read, leaves the document as it was; the caller tells the user (kOpenFailedText for NotFound).
// On success the document remembers the file's encoding.
LoadResult LoadLyrics(LyricsDocument& doc, const QString& path);

// Reads a file into a decoded text without touching any document, so that the caller can ask
// about a binary-looking file first; `as` forces an encoding instead of the detection.
TextFileRead ReadLyricsFile(const QString& path, std::optional<TextEncoding> as = std::nullopt);

// Reads text held in memory, as if it were a file's content.
void LoadLyricsText(LyricsDocument& doc, QStringView text);

} // namespace utamark
