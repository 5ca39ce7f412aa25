#include "lyrics/cp932.h"

#include <memory>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace utamark {

namespace {

constexpr std::uint16_t kNoCode = 0xFFFF;

bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The single bytes as Windows maps them; -1 for the lead bytes of double-byte codes.
int singleByte(unsigned char b) {
    if (b < 0x80)
        return b;
    if (b == 0x80)
        return 0x80;
    if (b == 0xA0)
        return 0xF8F0;
    if (b >= 0xA1 && b <= 0xDF)
        return 0xFF61 + (b - 0xA1);
    if (b >= 0xFD)
        return 0xF8F1 + (b - 0xFD);
    return -1;
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

struct Tables {
    std::vector<char16_t> decode = std::vector<char16_t>(0x10000, 0); // (lead << 8) | trail
    std::vector<std::uint16_t> exact = std::vector<std::uint16_t>(0x10000, kNoCode);
    std::vector<std::uint16_t> lookAlike = std::vector<std::uint16_t>(0x10000, kNoCode);
};

// Every BMP character at once through ICU's encoder; the offsets tell which character each
// output byte came from, and the skip callback leaves characters without a code out.
void fillEncodeTable(UConverter* conv, bool fallback, std::vector<std::uint16_t>& table) {
    std::vector<UChar> source;
    source.reserve(0x10000);
    for (char32_t c = 0x80; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            source.push_back(UChar(c));
    std::vector<char> out(source.size() * 2 + 16);
    std::vector<int32_t> offsets(out.size());
    ucnv_reset(conv);
    ucnv_setFallback(conv, fallback);
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &err);
    char* target = out.data();
    const UChar* src = source.data();
    ucnv_fromUnicode(conv, &target, out.data() + out.size(), &src, source.data() + source.size(),
                     offsets.data(), true, &err);
    if (U_FAILURE(err))
        return;
    const std::size_t n = target - out.data();
    for (std::size_t k = 0; k < n;) {
        std::size_t len = 1;
        while (k + len < n && offsets[k + len] == offsets[k])
            ++len;
        const char16_t c = source[offsets[k]];
        const auto b0 = static_cast<unsigned char>(out[k]);
        if (len == 1 && b0 >= 0x80)
            table[c] = b0;
        else if (len == 2)
            table[c] = std::uint16_t((b0 << 8) | static_cast<unsigned char>(out[k + 1]));
        // A non-ASCII character never becomes an ASCII byte (U+00A5 as a backslash would change
        // what a line says).
        k += len;
    }
}

Tables buildTables() {
    Tables t;
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open("windows-31j", &err));
    if (U_SUCCESS(err)) {
        ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                UChar u[4];
                UErrorCode e = U_ZERO_ERROR;
                ucnv_reset(conv.get());
                const int32_t n = ucnv_toUChars(conv.get(), u, 4, pair, 2, &e);
                if (U_SUCCESS(e) && n == 1 && u[0] >= 0x80 && u[0] != 0xFFFD)
                    t.decode[(lead << 8) | trail] = u[0];
            }
        }
        fillEncodeTable(conv.get(), true, t.lookAlike);
    }
    // Where several codes read as one character (NEC and IBM extensions), the one Windows
    // writes: ICU's choice, which agrees with it (an IBM code FA-FC rather than an NEC-selected
    // ED/EE one: U+FF07 as FA 56). Only for a character ICU has no code for, the lowest.
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        const std::uint16_t code = t.lookAlike[c];
        if (code != kNoCode && code > 0xFF && t.decode[code] == c)
            t.exact[c] = code;
    }
    for (int code = 0x8140; code <= 0xFCFC; ++code) {
        const char16_t c = t.decode[code];
        if (c && t.exact[c] == kNoCode)
            t.exact[c] = std::uint16_t(code);
    }
    for (char32_t c = 0x80; c < 0x10000; ++c)
        if (t.exact[c] != kNoCode)
            t.lookAlike[c] = t.exact[c];
    // The look-alikes Windows itself writes (its best-fit table), over ICU's choice.
    const std::pair<char16_t, std::uint16_t> bestFit[] = {{0x00A2, 0x8191}, {0x00A3, 0x8192},
                                                          {0x00AC, 0x81CA}, {0x2016, 0x8161},
                                                          {0x2212, 0x817C}, {0x301C, 0x8160}};
    for (const auto& [c, code] : bestFit)
        t.lookAlike[c] = code;
    for (int b = 0; b < 0x100; ++b) {
        const int c = singleByte(static_cast<unsigned char>(b));
        if (c >= 0) {
            t.exact[c] = std::uint16_t(b);
            t.lookAlike[c] = std::uint16_t(b);
        }
    }
    return t;
}

const Tables& tables() {
    static const Tables t = buildTables();
    return t;
}

} // namespace

Cp932Decoded DecodeCp932(QByteArrayView bytes) {
    const Tables& t = tables();
    Cp932Decoded out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    out.text.resize(n);
    char16_t* o = reinterpret_cast<char16_t*>(out.text.data());
    char16_t* const begin = o;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        const int single = singleByte(b);
        if (single >= 0) {
            *o++ = char16_t(single);
            out.nulBytes += b == 0;
            continue;
        }
        const char16_t c = i + 1 < n ? t.decode[(b << 8) | p[i + 1]] : 0;
        if (c) {
            *o++ = c;
            ++i;
        } else {
            // The byte after a bad lead byte is read again on its own: it may be a character.
            *o++ = 0xFFFD;
            ++out.invalidBytes;
        }
    }
    out.text.truncate(o - begin);
    return out;
}

Cp932Encoded EncodeCp932(QStringView text, Cp932Mapping mapping) {
    const std::vector<std::uint16_t>& table =
        mapping == Cp932Mapping::Exact ? tables().exact : tables().lookAlike;
    Cp932Encoded out;
    out.bytes.reserve(text.size() * 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        std::uint16_t code = kNoCode;
        qsizetype len = 1;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            len = 2;
        else if (!c.isSurrogate())
            code = table[c.unicode()];
        if (code == kNoCode) {
            const QStringView ch = text.mid(i, len);
            if (!out.unencodable.contains(ch))
                out.unencodable += ch;
            out.bytes += '?';
        } else if (code < 0x100) {
            out.bytes += char(code);
        } else {
            out.bytes += char(code >> 8);
            out.bytes += char(code & 0xFF);
        }
        i += len - 1;
    }
    return out;
}

bool IsCp932Char(char32_t c) {
    return c < 0x10000 && (c < 0xD800 || c > 0xDFFF) && tables().exact[c] != kNoCode;
}

} // namespace utamark
