#pragma once
// Colours are stored as 0x00BBGGRR, as the settings file holds them.

#include <QColor>
#include <cstdint>

namespace utamark {

inline QColor BgrToColor(std::int32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace utamark
