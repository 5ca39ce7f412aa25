#pragma once
// The karaoke video's look from the settings: the preview's text font and colours. Header only,
// so that the command-line tool shares it without the widget layer.

#include "render/karaokepainter.h"
#include "settings/settings.h"
#include "ui/colors.h"

namespace utamark {

inline KaraokeStyle KaraokeStyleFrom(const Settings& s) {
    return KaraokeStyle{s.TextFontName, BgrToColor(s.ActiveLineColor), BgrToColor(s.ActiveColor),
                        BgrToColor(s.PreviewBackColor)};
}

} // namespace utamark
