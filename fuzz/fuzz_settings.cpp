// The settings reader on any file: numbers stay within the dialog's ranges, and a record that
// was read and written reads back the same.

#include "fuzzcommon.h"
#include "lyrics/textcodec.h"
#include "settings/settingsfile.h"

using namespace utamark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Settings s = DefaultSettings();
    ParseSettingsText(DecodeText(fuzzBytes(data, size)).text, s);
    FUZZ_CHECK(s.LineSpacing >= 0 && s.LineSpacing <= 50);
    FUZZ_CHECK(s.LeftMargin >= 0 && s.LeftMargin <= 50);
    FUZZ_CHECK(s.EditFontSize >= 10 && s.EditFontSize <= 32);
    FUZZ_CHECK(s.TextFontSize >= 10 && s.TextFontSize <= 32);
    FUZZ_CHECK(s.InputCorrection >= -500 && s.InputCorrection <= 500);
    FUZZ_CHECK(s.AutoLoad >= 0 && s.AutoLoad <= 2);
    FUZZ_CHECK(s.RewindSeconds >= 1 && s.RewindSeconds <= 15);
    FUZZ_CHECK(s.ForwardSeconds >= 1 && s.ForwardSeconds <= 15);

    // Values without line breaks, commas, surrounding spaces or lone surrogates survive a write.
    const auto clean = [](const QString& v) {
        const QString t = v.trimmed();
        return t == v && !v.contains(u',') && !v.contains(u'\r') && !v.contains(u'\n') &&
               !v.contains(QChar(0x2029)) && v.toUtf8() == QString::fromUtf8(v.toUtf8()).toUtf8();
    };
    if (!clean(s.EditFontName) || !clean(s.TextFontName) || !clean(s.MediaFolder) ||
        !clean(s.LyricsFolder) || !clean(s.StartupSize) ||
        s.WideSymbols.trimmed() != s.WideSymbols || s.WideSymbols.contains(u'\r') ||
        s.WideSymbols.contains(u'\n') || s.WideSymbols.contains(QChar(0x2029)))
        return 0;
    Settings back = DefaultSettings();
    ParseSettingsText(DecodeText(SettingsFileBytes(s, s.StartupSize)).text, back);
    FUZZ_CHECK(back == s);
    return 0;
}
