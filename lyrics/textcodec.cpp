#include "lyrics/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace utamark {

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// "windows-31j" is code page 932 with the Windows mapping: 0x5C is a backslash and 0x8160 is
// U+FF5E, so files made on Windows round-trip byte for byte.
Converter openCp932() {
    UErrorCode err = U_ZERO_ERROR;
    Converter c(ucnv_open("windows-31j", &err));
    if (U_FAILURE(err))
        return nullptr;
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    return c;
}

bool hasUtf8Bom(const QByteArray& b) {
    return b.size() >= 3 && uchar(b[0]) == 0xEF && uchar(b[1]) == 0xBB && uchar(b[2]) == 0xBF;
}

// True when the bytes are well-formed UTF-8 and not all ASCII.
bool isNonAsciiUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    bool nonAscii = false;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        nonAscii = true;
        int n;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= n)
            return false;
        for (int k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return nonAscii;
}

DecodedText decodeCp932(const QByteArray& bytes) {
    DecodedText out;
    Converter conv = openCp932();
    if (!conv) {
        out.text = QString::fromLatin1(bytes);
        return out;
    }
    out.text.resize(bytes.size() + 1);
    auto* target = reinterpret_cast<UChar*>(out.text.data());
    UChar* const targetStart = target;
    const UChar* const targetLimit = targetStart + out.text.size();
    const char* source = bytes.constData();
    const char* const sourceLimit = source + bytes.size();
    // With the stop callback, ICU halts after each byte sequence that maps to nothing; it is
    // read as U+FFFD and decoding goes on.
    while (true) {
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(conv.get(), &target, targetLimit, &source, sourceLimit, nullptr, true, &err);
        if (err == U_ILLEGAL_CHAR_FOUND || err == U_INVALID_CHAR_FOUND ||
            err == U_TRUNCATED_CHAR_FOUND) {
            *target++ = 0xFFFD;
            ++out.invalidBytes;
            continue;
        }
        break;
    }
    out.text.truncate(target - targetStart);
    return out;
}

} // namespace

DecodedText DecodeText(const QByteArray& bytes) {
    if (hasUtf8Bom(bytes)) {
        DecodedText d;
        d.text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
        d.encoding = TextEncoding::Utf8Bom;
        return d;
    }
    if (isNonAsciiUtf8(bytes)) {
        DecodedText d;
        d.text = QString::fromUtf8(bytes);
        d.encoding = TextEncoding::Utf8;
        return d;
    }
    return decodeCp932(bytes);
}

EncodedText EncodeText(QStringView text, TextEncoding encoding) {
    EncodedText out;
    if (encoding != TextEncoding::Cp932) {
        if (encoding == TextEncoding::Utf8Bom)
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
    Converter conv = openCp932();
    if (!conv) {
        out.unencodable = text.toString();
        return out;
    }
    ucnv_setFallback(conv.get(), true);
    out.bytes.resize(text.size() * 2 + 16);
    char* target = out.bytes.data();
    char* const targetStart = target;
    const char* const targetLimit = targetStart + out.bytes.size();
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    const UChar* const sourceLimit = source + text.size();
    while (true) {
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(conv.get(), &target, targetLimit, &source, sourceLimit, nullptr, true,
                         &err);
        if (err == U_INVALID_CHAR_FOUND || err == U_ILLEGAL_CHAR_FOUND ||
            err == U_TRUNCATED_CHAR_FOUND) {
            UChar bad[4];
            int8_t len = 4;
            UErrorCode e2 = U_ZERO_ERROR;
            ucnv_getInvalidUChars(conv.get(), bad, &len, &e2);
            const QString ch = QString::fromUtf16(reinterpret_cast<const char16_t*>(bad), len);
            if (!out.unencodable.contains(ch))
                out.unencodable += ch;
            *target++ = '?';
            continue;
        }
        break;
    }
    out.bytes.truncate(target - targetStart);
    return out;
}

QStringList SplitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n' || c == 0x2029) {
            lines.append(text.mid(start, i - start).toString());
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

QString ToCrLf(QStringView text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n' || c == 0x2029) {
            out += u"\r\n";
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

TextFileRead ReadTextFile(const QString& path) {
    TextFileRead r;
    const QFileInfo info(path);
    if (!info.exists()) {
        r.status = FileStatus::NotFound;
        return r;
    }
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
        r.error = info.isDir() ? QStringLiteral("フォルダーです") : f.errorString();
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.error = f.errorString();
        return r;
    }
    r.decoded = DecodeText(bytes);
    r.status = FileStatus::Ok;
    return r;
}

TextFileWrite WriteTextFile(const QString& path, QStringView text, TextEncoding encoding) {
    TextFileWrite w;
    EncodedText enc = EncodeText(ToCrLf(text), encoding);
    if (!enc.complete()) {
        w.unencodable = enc.unencodable;
        return w;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        w.error = f.errorString();
        return w;
    }
    if (f.write(enc.bytes) != enc.bytes.size()) {
        w.error = f.errorString();
        f.cancelWriting();
        return w;
    }
    if (!f.commit()) {
        w.error = f.errorString();
        return w;
    }
    w.ok = true;
    return w;
}

} // namespace utamark
