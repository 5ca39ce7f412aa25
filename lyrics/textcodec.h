#pragma once
// Text at the file boundary: code page 932 (the Windows mapping) or UTF-8 in, Unicode inside,
// lines ended by CR LF out. Nothing here shows a message; callers decide what to tell the user.

#include "lyrics/cp932.h"
#include "lyrics/document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace utamark {

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Cp932;
    int invalidBytes = 0; // byte sequences that map to nothing, read as U+FFFD
    int nulBytes = 0;
    // NUL bytes, or many bytes that are no text in the encoding: a program or an image rather
    // than lyrics. The caller asks before showing it.
    bool looksBinary() const;
};

// A byte-order mark reads as UTF-8. Bytes that are not valid UTF-8, or plain ASCII, read as
// code page 932. Bytes valid in both are read the way that gives the more plausible Japanese
// text: a reading that yields characters lyrics never hold (C1 controls, private use, Thaana,
// Roman-numeral forms, accented letters away from any Latin word) loses; when neither does,
// ICU's charset detector decides, and UTF-8 is taken on a tie.
DecodedText DecodeText(QByteArrayView bytes);

// Reads the bytes in the given encoding, whatever they look like (a leading byte-order mark is
// skipped for UTF-8); for the user who knows better than the detection.
DecodedText DecodeTextAs(QByteArrayView bytes, TextEncoding encoding);

struct EncodedText {
    QByteArray bytes;
    // Each character the encoding cannot hold, once, in order of appearance. Never silently
    // replaced: a caller that gets any must not write `bytes` without asking the user.
    QString unencodable;
    bool complete() const { return unencodable.isEmpty(); }
};

// Encodes text as it stands (line ends are the caller's). Code page 932 takes the usual
// look-alike fallbacks (U+301C WAVE DASH as 0x8160 and the like) unless `mapping` says Exact.
// UTF-8 text that starts with U+FEFF gets a byte-order mark, so that the U+FEFF survives.
EncodedText EncodeText(QStringView text, TextEncoding encoding,
                       Cp932Mapping mapping = Cp932Mapping::LookAlikes);

// CR LF, a lone CR and a lone LF each end a line. A line end at the very end starts no further
// line, so "a\r\nb\r\n" and "a\r\nb" are both two lines, and "" is none.
QStringList SplitLines(QStringView text);

// Every line end of the text (CR LF, CR, LF, U+2029) as CR LF.
QString ToCrLf(QStringView text);
// Every line end as "\n", as a text control holds it.
QString ToLf(QStringView text);

enum class FileStatus { Ok, NotFound, Failed };

// Files larger than this are not read: no lyrics come near it (a song's tagged lyrics are tens
// of kilobytes), reading /dev/zero-like files must end, and the editor must stay within a
// few seconds and 1 GB. Memory goes with the cells, up to one per byte (80 bytes each, a tag
// 48 more): read into cells, 63 MiB of tagged lyrics took 959 MiB and 16 MiB of untagged
// Japanese 668 MiB, and the editor holds the text view and the undo text besides.
constexpr qint64 kMaxTextFileSize = 4 * 1024 * 1024;

struct TextFileRead {
    FileStatus status = FileStatus::Failed;
    DecodedText decoded;
    QString error; // the system's reason, when status is Failed
};

// Reads a regular file of at most kMaxTextFileSize bytes; a FIFO, a device, a folder or a
// larger file is refused with a reason (so reading never blocks or runs without end).
TextFileRead ReadTextFile(const QString& path);
// The same without decoding.
struct FileBytes {
    FileStatus status = FileStatus::Failed;
    QByteArray bytes;
    QString error;
};
FileBytes ReadFileBytes(const QString& path);

// Writes bytes to a temporary file beside `path` and renames it over `path` only when every
// byte reached the disk (each write checked, then fsync): a full disk leaves the old file byte
// for byte. A file written over keeps its mode and, where the process may, its owner and group.
// Returns "" on success, else the system's reason.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes);

struct TextFileWrite {
    bool ok = false;
    // The encoding written: the one asked for, or UTF-8 with a byte-order mark when the bytes
    // in the asked encoding would not read back as the same text (see WriteTextFile).
    QString error;       // the reason, when the file could not be written
    QString unencodable; // characters the encoding cannot hold; nothing was written then
    TextEncoding encoding = TextEncoding::Cp932;
};

// Whether a save makes sure the editor reads the file back as the same text. Files for other
// programs (SAMI) are written in the encoding asked for, whatever our reader would make of them.
enum class ReadBack { Same, AsAsked };

// The bytes WriteTextFile writes for text whose line ends are already CR LF; `encoding` becomes
// the encoding actually used.
EncodedText EncodeForFile(QStringView text, TextEncoding& encoding,
                          ReadBack readBack = ReadBack::Same);

// Writes atomically (a temporary file in the target folder, renamed over the target): a failed
// write leaves the old file as it was. Line ends become CR LF. Refuses, writing nothing, when
// the text holds characters the encoding cannot hold. A file the editor wrote must read back as
// the text it holds: when the detection would take the bytes for another text (a short code
// page 932 text can be valid UTF-8), the file is written as UTF-8 with a byte-order mark; and
// bytes past kMaxTextFileSize, which no read would take, are refused with a reason.
TextFileWrite WriteTextFile(const QString& path, QStringView text, TextEncoding encoding,
                            ReadBack readBack = ReadBack::Same);

// Writes bytes already encoded in `encoding` atomically; refuses, writing nothing, when the
// encoding left characters out. The common end of every text save.
TextFileWrite WriteEncodedFile(const QString& path, const EncodedText& enc, TextEncoding encoding);

} // namespace utamark
