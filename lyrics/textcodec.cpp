#include "lyrics/textcodec.h"

#include "lyrics/lineends.h"
#include "lyrics/plausibility.h"
#include "lyrics/writetarget.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace utamark {

namespace {

QString tooLargeMessage() {
    return QStringLiteral("ファイルが大きすぎます（%1 MiB まで読み込めます）。")
        .arg(kMaxTextFileSize >> 20);
}

bool hasUtf8Bom(QByteArrayView b) {
    return b.size() >= 3 && uchar(b[0]) == 0xEF && uchar(b[1]) == 0xBB && uchar(b[2]) == 0xBF;
}

struct Utf8Scan {
    bool nonAscii = false;
    int invalid = 0; // ill-formed sequences
};

// Well-formedness of UTF-8 as the standard defines it: no overlong forms, no surrogates,
// nothing past U+10FFFF.
Utf8Scan scanUtf8(QByteArrayView bytes, bool stopAtFirstError) {
    Utf8Scan r;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        r.nonAscii = true;
        int n = 0;
        std::uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        }
        bool ok = n > 0 && end - p > n;
        for (int k = 1; ok && k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                ok = false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (ok && ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            ++r.invalid;
            if (stopAtFirstError)
                return r;
            ++p;
            continue;
        }
        p += n + 1;
    }
    return r;
}

int countNul(QByteArrayView bytes) {
    return int(std::count(bytes.begin(), bytes.end(), '\0'));
}

DecodedText fromCp932(QByteArrayView bytes) {
    Cp932Decoded c = DecodeCp932(bytes);
    DecodedText d;
    d.text = std::move(c.text);
    d.encoding = TextEncoding::Cp932;
    d.invalidBytes = c.invalidBytes;
    d.nulBytes = c.nulBytes;
    return d;
}

DecodedText fromUtf8(QByteArrayView bytes, TextEncoding encoding, int invalid) {
    DecodedText d;
    // A U+FEFF after the byte-order mark is text: QString::fromUtf8 would drop it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    d.text = decoder.decode(bytes);
    d.encoding = encoding;
    d.invalidBytes = invalid;
    d.nulBytes = countNul(bytes);
    return d;
}

} // namespace

bool DecodedText::looksBinary() const {
    return nulBytes > 0 || (invalidBytes >= 4 && qsizetype(invalidBytes) * 50 >= text.size());
}

DecodedText DecodeText(QByteArrayView bytes) {
    if (hasUtf8Bom(bytes))
        return fromUtf8(bytes.sliced(3), TextEncoding::Utf8Bom,
                        scanUtf8(bytes.sliced(3), false).invalid);
    const Utf8Scan scan = scanUtf8(bytes, true);
    if (scan.invalid > 0 || !scan.nonAscii)
        return fromCp932(bytes);
    DecodedText cp = fromCp932(bytes);
    if (cp.invalidBytes > 0)
        return fromUtf8(bytes, TextEncoding::Utf8, 0);
    DecodedText utf8 = fromUtf8(bytes, TextEncoding::Utf8, 0);
    return PreferCp932Reading(bytes, utf8.text, cp.text) ? cp : utf8;
}

DecodedText DecodeTextAs(QByteArrayView bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Cp932)
        return fromCp932(bytes);
    const bool bom = hasUtf8Bom(bytes);
    const QByteArrayView body = bom ? bytes.sliced(3) : bytes;
    return fromUtf8(body, bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8,
                    scanUtf8(body, false).invalid);
}

EncodedText EncodeText(QStringView text, TextEncoding encoding, Cp932Mapping mapping) {
    EncodedText out;
    if (encoding != TextEncoding::Cp932) {
        // A U+FEFF at the start of UTF-8 text would read back as a byte-order mark; behind a
        // mark of its own it stays part of the text.
        if (encoding == TextEncoding::Utf8Bom || text.startsWith(QChar(0xFEFF)))
            out.bytes = QByteArray("\xEF\xBB\xBF");
        out.bytes += text.toUtf8();
        // A lone surrogate cannot be written as UTF-8.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (c.isSurrogate() && !out.unencodable.contains(c))
                out.unencodable += c;
        }
        return out;
    }
    Cp932Encoded c = EncodeCp932(text, mapping);
    out.bytes = std::move(c.bytes);
    out.unencodable = std::move(c.unencodable);
    return out;
}

QStringList SplitLines(QStringView text) {
    QStringList lines;
    ForEachLine(text, [&](QStringView line, qsizetype) { lines.append(line.toString()); });
    return lines;
}

namespace {

QString withLineEnds(QStringView text, QStringView lineEnd) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (const qsizetype k = LineBreakLength(text, i)) {
            out += lineEnd;
            i += k - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

QString ToCrLf(QStringView text) { return withLineEnds(text, u"\r\n"); }

QString ToLf(QStringView text) { return withLineEnds(text, u"\n"); }

FileBytes ReadFileBytes(const QString& path) {
    FileBytes r;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            r.status = FileStatus::NotFound;
            return r;
        }
        r.error = qt_error_string(errno);
        return r;
    }
    if (S_ISDIR(st.st_mode)) {
        r.error = QStringLiteral("フォルダーです。");
        return r;
    }
    // A FIFO would block the open until a writer comes, a device may never end.
    if (!S_ISREG(st.st_mode)) {
        r.error = QStringLiteral("通常のファイルではありません（パイプやデバイスは開けません）。");
        return r;
    }
    if (st.st_size > kMaxTextFileSize) {
        r.error = tooLargeMessage();
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        return r;
    }
    // The file may have grown since it was looked at: read one byte past the limit to know.
    r.bytes = f.read(kMaxTextFileSize + 1);
    if (f.error() != QFileDevice::NoError) {
        r.error = f.errorString();
        r.bytes.clear();
        return r;
    }
    if (r.bytes.size() > kMaxTextFileSize) {
        r.error = tooLargeMessage();
        r.bytes.clear();
        return r;
    }
    r.status = FileStatus::Ok;
    return r;
}

TextFileRead ReadTextFile(const QString& path) {
    TextFileRead r;
    FileBytes file = ReadFileBytes(path);
    r.status = file.status;
    r.error = file.error;
    if (file.status == FileStatus::Ok)
        r.decoded = DecodeText(file.bytes);
    return r;
}

QString WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    // Unbuffered, so that a full disk fails the write itself: Qt 6.4's commit() renames a file
    // over the target even when flushing its buffer failed.
    // The file written over keeps its mode and, where this process may, its owner. QSaveFile
    // copies the permissions Qt reports, which count what this user may do: as root a 0444 file
    // would come back 0644.
    // The one rule of every file written: a link is written through, a device, a FIFO or a
    // folder is refused.
    const WriteTarget target = CheckWriteTarget(path);
    if (!target.ok())
        return target.refusal;
    QSaveFile f(target.path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return f.errorString();
    if (target.exists) {
        if (::fchown(f.handle(), target.owner, target.group) != 0 &&
            ::fchown(f.handle(), uid_t(-1), target.group) != 0) {
            // Not this process's to give away: the file is its own, as any file it creates.
        }
        if (::fchmod(f.handle(), target.mode) != 0) {
            const QString reason = qt_error_string(errno);
            f.cancelWriting();
            return reason;
        }
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = f.errorString();
            f.cancelWriting();
            return reason;
        }
        done += n;
    }
    // Delayed allocation may report a full disk only here.
    if (f.error() != QFileDevice::NoError || ::fsync(f.handle()) != 0) {
        const QString reason =
            f.error() != QFileDevice::NoError ? f.errorString() : qt_error_string(errno);
        f.cancelWriting();
        return reason;
    }
    if (!f.commit())
        return f.errorString();
    return QString();
}

EncodedText EncodeForFile(QStringView text, TextEncoding& encoding, ReadBack readBack) {
    EncodedText enc = EncodeText(text, encoding);
    if (!enc.complete() || readBack == ReadBack::AsAsked)
        return enc;
    // Look-alikes (U+301C written as 0x8160) read back as their twins by design; what must not
    // happen is the whole file being taken for another encoding.
    const QString expected =
        encoding == TextEncoding::Cp932 ? DecodeCp932(enc.bytes).text : text.toString();
    if (DecodeText(enc.bytes).text != expected) {
        encoding = TextEncoding::Utf8Bom;
        enc = EncodeText(text, encoding);
    }
    return enc;
}

TextFileWrite WriteTextFile(const QString& path, QStringView text, TextEncoding encoding,
                            ReadBack readBack) {
    // The encoding may turn to UTF-8 with a byte-order mark when the bytes would not read back.
    const EncodedText enc = EncodeForFile(ToCrLf(text), encoding, readBack);
    // Past the read limit no command and no editor could open the file again: nothing is
    // written, and the old file stays as it was.
    if (readBack == ReadBack::Same && enc.complete() && enc.bytes.size() > kMaxTextFileSize) {
        TextFileWrite w;
        w.error = QStringLiteral("保存すると %1 バイトになり、読み込める大きさ（%2 MiB）を"
                                 "超えるため、保存しませんでした。")
                      .arg(enc.bytes.size())
                      .arg(kMaxTextFileSize >> 20);
        return w;
    }
    return WriteEncodedFile(path, enc, encoding);
}

TextFileWrite WriteEncodedFile(const QString& path, const EncodedText& enc,
                               TextEncoding encoding) {
    TextFileWrite w;
    if (!enc.complete()) {
        w.unencodable = enc.unencodable;
        return w;
    }
    w.encoding = encoding;
    w.error = WriteFileAtomically(path, enc.bytes);
    w.ok = w.error.isEmpty();
    return w;
}

} // namespace utamark
