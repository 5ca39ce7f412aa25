#pragma once
// Text at the file boundary: code page 932 (the Windows mapping) or UTF-8 in, Unicode inside,
// lines ended by CR LF out. Nothing here shows a message; callers decide what to tell the user.

#include "lyrics/document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace utamark {

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Cp932;
    int invalidBytes = 0; // code page 932 bytes that map to nothing, read as U+FFFD
};

// A byte-order mark, or valid UTF-8 holding non-ASCII text, reads as UTF-8; anything else as
// code page 932.
DecodedText DecodeText(const QByteArray& bytes);

struct EncodedText {
    QByteArray bytes;
    // Each character the encoding cannot hold, once, in order of appearance. Never silently
    // replaced: a caller that gets any must not write `bytes` without asking the user.
    QString unencodable;
    bool complete() const { return unencodable.isEmpty(); }
};

// Encodes text as it stands (line ends are the caller's). Code page 932 takes the usual
// look-alike fallbacks (U+301C WAVE DASH as 0x8160 and the like).
EncodedText EncodeText(QStringView text, TextEncoding encoding);

// CR LF, a lone CR and a lone LF each end a line. A line end at the very end starts no further
// line, so "a\r\nb\r\n" and "a\r\nb" are both two lines, and "" is none.
QStringList SplitLines(QStringView text);

// Every line end of the text (CR LF, CR, LF, U+2029) as CR LF.
QString ToCrLf(QStringView text);

enum class FileStatus { Ok, NotFound, Failed };

struct TextFileRead {
    FileStatus status = FileStatus::Failed;
    DecodedText decoded;
    QString error; // the system's reason, when status is Failed
};

TextFileRead ReadTextFile(const QString& path);

struct TextFileWrite {
    bool ok = false;
    QString error;       // the reason, when the file could not be written
    QString unencodable; // characters the encoding cannot hold; nothing was written then
};

// Writes atomically (a temporary file in the target folder, renamed over the target): a failed
// write leaves the old file as it was. Line ends become CR LF. Refuses, writing nothing, when
// the text holds characters the encoding cannot hold.
TextFileWrite WriteTextFile(const QString& path, QStringView text, TextEncoding encoding);

} // namespace utamark
