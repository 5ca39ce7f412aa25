// The settings reader on any file: numbers stay within the dialog's ranges, no symbol to widen
// is a tag character, and a record that was read and written reads back the same.

#include "fuzzcommon.h"
#include "lyrics/lineends.h"
#include "lyrics/textcodec.h"
#include "settings/settingschecks.h"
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
    FUZZ_CHECK(RefusedWideSymbols(s.WideSymbols).isEmpty());

    // Every record reads back as written: strings lose only their surrounding spaces, and the
    // symbols of line 25 their line ends. Writing it again gives the same bytes.
    const auto trimSpaces = [](QString v) {
        while (v.startsWith(u' '))
            v.remove(0, 1);
        while (v.endsWith(u' '))
            v.chop(1);
        return v;
    };
    Settings expected = s;
    for (QString* f : {&expected.EditFontName, &expected.TextFontName, &expected.MediaFolder,
                       &expected.LyricsFolder, &expected.StartupSize})
        *f = trimSpaces(*f);
    expected.WideSymbols.removeIf(IsLineBreak);
    expected.WideSymbols = trimSpaces(expected.WideSymbols);
    const QByteArray bytes = SettingsFileBytes(s, s.StartupSize);
    Settings back = DefaultSettings();
    ParseSettingsText(DecodeText(bytes).text, back);
    FUZZ_CHECK(back == expected);
    FUZZ_CHECK(SettingsFileBytes(back, back.StartupSize) == bytes);
    return 0;
}
