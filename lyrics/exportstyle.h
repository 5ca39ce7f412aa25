#pragma once
// What the styled export formats (SAMI, ASS) take from the user's choices: the preview's font
// and colours. The caller fills it; the writers know nothing of where it came from.

#include <QString>
#include <cstdint>

namespace utamark {

class KaraokeLayouter;

struct ExportStyle {
    QString TextFontName;          // the preview's font
    int TextFontSize = 0;          // points
    int EditFontSize = 0;          // points; SAMI has always written the cell font's size
    std::int32_t ActiveColor = 0;  // characters sung, 0x00BBGGRR
    std::int32_t ActiveLineColor = 0;
    std::int32_t PreviewBackColor = 0;
    // How the lyric video lays the text out (the painter's fonts live above the core): the
    // playable ASS writes its positions. Not owned; needed by that format only.
    const KaraokeLayouter* layouter = nullptr;

    friend bool operator==(const ExportStyle&, const ExportStyle&) = default;
};

} // namespace utamark
