// The text codec: code page 932 read and written back, Unicode written and read back, and the
// detection on anything.

#include "fuzzcommon.h"
#include "lyrics/textcodec.h"

using namespace utamark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes = fuzzBytes(data, size);
    const DecodedText detected = DecodeText(bytes);
    FUZZ_CHECK(detected.invalidBytes >= 0 && detected.nulBytes >= 0);

    // Every code page 932 text reads back as itself.
    const Cp932Decoded cp = DecodeCp932(bytes);
    const Cp932Encoded back = EncodeCp932(cp.text, Cp932Mapping::Exact);
    if (cp.invalidBytes == 0) {
        FUZZ_CHECK(back.unencodable.isEmpty());
        FUZZ_CHECK(DecodeCp932(back.bytes).text == cp.text);
    }

    // The same bytes as UTF-16: what encodes exactly reads back exactly, the rest is reported.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const Cp932Encoded enc = EncodeCp932(text, Cp932Mapping::Exact);
    if (enc.unencodable.isEmpty())
        FUZZ_CHECK(DecodeCp932(enc.bytes).text == text);
    const Cp932Encoded look = EncodeCp932(text, Cp932Mapping::LookAlikes);
    FUZZ_CHECK(look.unencodable.size() <= enc.unencodable.size());

    // A saved file reads back as the text that was saved.
    TextEncoding encoding = TextEncoding::Cp932;
    const EncodedText file = EncodeForFile(text, encoding);
    if (file.complete() && encoding != TextEncoding::Cp932)
        FUZZ_CHECK(DecodeText(file.bytes).text == text);
    if (file.complete() && encoding == TextEncoding::Cp932)
        FUZZ_CHECK(DecodeText(file.bytes).text == DecodeCp932(file.bytes).text);
    return 0;
}
