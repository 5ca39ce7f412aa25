#pragma once
// SAMI caption export: the cells as a SAMI 1.0 file in which every tagged character becomes a
// synchronisation point at the time of its tag, styled with the preview's font and colours.

#include "lyrics/document.h"
#include "lyrics/textcodec.h"
#include "lyrics/exportstyle.h"

#include <QString>
#include <cstdint>

namespace utamark {

// "#RRGGBB" (upper-case digits) of a colour held as 0x00BBGGRR.
QString ColorText(std::int32_t color);

// The whole file as text, lines ended by CR LF. Captions are written as they are, without any
// markup escaping, so "<" and "&" typed in the lyrics reach the file unchanged.
QString SamiText(const LyricsDocument& doc, const ExportStyle& style, const QString& mediaTitle);

// Writes SamiText atomically in `encoding`. When the encoding cannot hold some character nothing
// is written and the characters come back in `unencodable`, so the caller can offer UTF-8.
TextFileWrite WriteSamiFile(const QString& path, const LyricsDocument& doc,
                            const ExportStyle& style, const QString& mediaTitle,
                            TextEncoding encoding = TextEncoding::Cp932);

} // namespace utamark
