#include "lyrics/cp932.h"

#include <array>
#include <bitset>
#include <memory>
#include <mutex>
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

// The double-byte codes, read through ICU one lead byte at a time when a text first has that lead
// byte: a settings file or a short lyric uses a few of the sixty, and reading all of them takes
// longer than starting the editor's window.
class DecodeTable {
public:
    // The character of the code (lead << 8) | trail, or 0 for a code that reads as nothing.
    // `lead` must have been made ready.
    char16_t at(unsigned char lead, unsigned char trail) const {
        return codes_[(lead << 8) | trail];
    }

    void ready(unsigned char lead) {
        std::call_once(rows_[lead], [this, lead] { fillRow(lead); });
    }

    const std::vector<char16_t>& all() {
        for (int lead = 0x81; lead <= 0xFC; ++lead)
            if (isLeadByte(static_cast<unsigned char>(lead)))
                ready(static_cast<unsigned char>(lead));
        return codes_;
    }

private:
    void fillRow(unsigned char lead) {
        UErrorCode err = U_ZERO_ERROR;
        std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open("windows-31j", &err));
        if (U_FAILURE(err))
            return;
        ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[2] = {char(lead), char(trail)};
            UChar u[4];
            UErrorCode e = U_ZERO_ERROR;
            ucnv_reset(conv.get());
            const int32_t n = ucnv_toUChars(conv.get(), u, 4, pair, 2, &e);
            if (U_SUCCESS(e) && n == 1 && u[0] >= 0x80 && u[0] != 0xFFFD)
                codes_[(lead << 8) | trail] = u[0];
        }
    }

    std::vector<char16_t> codes_ = std::vector<char16_t>(0x10000, 0);
    std::array<std::once_flag, 256> rows_;
};

DecodeTable& decodeTable() {
    static DecodeTable t;
    return t;
}

struct EncodeTables {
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

EncodeTables buildEncodeTables() {
    EncodeTables t;
    const std::vector<char16_t>& decode = decodeTable().all();
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open("windows-31j", &err));
    if (U_SUCCESS(err))
        fillEncodeTable(conv.get(), true, t.lookAlike);
    // Where several codes read as one character (NEC and IBM extensions), the one Windows
    // writes: ICU's choice, which agrees with it (an IBM code FA-FC rather than an NEC-selected
    // ED/EE one: U+FF07 as FA 56). Only for a character ICU has no code for, the lowest.
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        const std::uint16_t code = t.lookAlike[c];
        if (code != kNoCode && code > 0xFF && decode[code] == c)
            t.exact[c] = code;
    }
    for (int code = 0x8140; code <= 0xFCFC; ++code) {
        const char16_t c = decode[code];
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

const EncodeTables& encodeTables() {
    static const EncodeTables t = buildEncodeTables();
    return t;
}

} // namespace

Cp932Decoded DecodeCp932(QByteArrayView bytes) {
    DecodeTable& t = decodeTable();
    std::bitset<256> ready;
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
        if (!ready[b]) {
            t.ready(b);
            ready.set(b);
        }
        const char16_t c = i + 1 < n ? t.at(b, p[i + 1]) : 0;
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
        mapping == Cp932Mapping::Exact ? encodeTables().exact : encodeTables().lookAlike;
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
    return c < 0x10000 && (c < 0xD800 || c > 0xDFFF) && encodeTables().exact[c] != kNoCode;
}

} // namespace utamark
