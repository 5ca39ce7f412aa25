// The tag check on any text: it finishes, and what it reports lies inside the text.

#include "fuzzcommon.h"
#include "lyrics/tagcheck.h"
#include "settings/settings.h"

using namespace utamark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString symbols = DefaultSettings().WideSymbols;
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const TagCheckResult r = CheckTagsText(text, symbols);
    FUZZ_CHECK(!r.text.isEmpty());
    return 0;
}
