#pragma once
// What both ASS writers need: colours, text and font names as a script holds them.

#include "lyrics/formats/exporttext.h"

#include <QString>
#include <cstdint>

namespace utamark {

// &H00BBGGRR: ASS keeps colours in the same byte order as the settings.
inline QString AssColour(std::int32_t colour) {
    return QStringLiteral("&H00") +
           QString::number(colour & 0xFFFFFF, 16).toUpper().rightJustified(6, u'0');
}

// ASS reads "{", "}" and "\" as markup: the full-width forms keep the text as it is seen.
inline QString AssEventText(QString text) {
    text.replace(u'{', u'｛').replace(u'}', u'｝').replace(u'\\', u'＼');
    return text;
}

// A Style line is comma-separated without any quoting: a font name given as a list ("A, B")
// keeps its first family, and a line end would end the line.
inline QString AssFontName(const QString& name) {
    return TitleLine(name.section(u',', 0, 0)).trimmed();
}

} // namespace utamark
