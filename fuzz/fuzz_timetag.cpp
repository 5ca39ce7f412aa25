// Time tags: any text parses without trouble, and every time in range prints and parses back.

#include "fuzzcommon.h"
#include "lyrics/timetag.h"

#include <cstring>

using namespace utamark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    if (IsTimeTag(text))
        FUZZ_CHECK(TagToMsec(text) >= 0);
    (void)TagToMsec(text);
    std::int64_t ms = 0;
    std::memcpy(&ms, data, std::min(size, sizeof ms));
    const int clamped = ClampTagMsec(ms);
    const QString tag = MsecToTag(clamped);
    FUZZ_CHECK(IsTimeTag(tag));
    FUZZ_CHECK(TagToMsec(tag) == clamped / 10 * 10);
    (void)MsecToTimeText(ms);
    return 0;
}
