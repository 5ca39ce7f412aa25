#pragma once
// The user settings of the editor: one record, stored as the 25 lines of utamark.ini in this
// order. Colours are 0x00BBGGRR values, as they are stored in the file.

#include <QString>
#include <cstdint>

namespace utamark {

struct Settings {
    std::int16_t LineSpacing = 0;    // 1: gap between rows of cells, pixels
    std::int16_t LeftMargin = 0;     // 2: x at which every row of cells starts, pixels
    QString EditFontName;            // 3: cell font
    std::int16_t EditFontSize = 0;   // 4: cell font size, points
    std::int32_t NoTagColor = 0;     // 5
    std::int32_t TagColor = 0;       // 6
    std::int32_t NewTagColor = 0;    // 7
    std::int32_t ErrorTagColor = 0;  // 8
    std::int32_t CursorColor = 0;    // 9
    std::int32_t CharColor = 0;      // 10
    std::int32_t ViewBackColor = 0;  // 11
    QString TextFontName;            // 12
    std::int16_t TextFontSize = 0;   // 13
    std::int32_t ActiveColor = 0;    // 14: preview, characters sung
    std::int32_t ActiveLineColor = 0;// 15: preview, line being sung
    std::int32_t InactiveColor = 0;  // 16: preview, other lines
    std::int32_t PreviewBackColor = 0; // 17
    QString MediaFolder;             // 18: ends with the separator, or empty
    QString LyricsFolder;            // 19: ends with the separator, or empty
    std::int16_t InputCorrection = 0; // 20: milliseconds added to every tag entered
    std::int16_t AutoLoad = 0;       // 21: companion files: 0 never, 1 always, 2 ask
    QString StartupSize;             // 22: "最大化", "終了時のサイズ" or "WxH"
    std::int16_t RewindSeconds = 0;  // 23
    std::int16_t ForwardSeconds = 0; // 24
    QString WideSymbols;             // 25: symbols widened again when lyrics are read

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The record as CreateIniFile writes it.
Settings DefaultSettings();

// The StartupSize values with a meaning of their own.
inline const QString kStartupMaximized = QStringLiteral("最大化");
inline const QString kStartupSizeAtExit = QStringLiteral("終了時のサイズ");

} // namespace utamark
