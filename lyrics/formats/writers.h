#pragma once
// Writers of the line-timed formats: each takes the document, the export style (for the styled
// formats) and a title ("" for none) and gives the whole file as text with LF line ends. Lines
// without a tag on a character are left out; see TimedLines.

#include "lyrics/document.h"
#include "lyrics/exportstyle.h"

#include <QString>

namespace utamark {

// "[mm:ss.xx]text" per line, "[ti:title]" first.
QString LrcText(const LyricsDocument& doc, const ExportStyle& style, const QString& title);
// As LrcText, with "<mm:ss.xx>" before every tagged cell and the line end's tag closing the line.
QString ElrcText(const LyricsDocument& doc, const ExportStyle& style, const QString& title);
// LrcText and ElrcText with the readings in place of their bases; in the enhanced form every
// timed mora has its own "<mm:ss.xx>".
QString LrcReadingText(const LyricsDocument& doc, const ExportStyle& style, const QString& title);
QString ElrcReadingText(const LyricsDocument& doc, const ExportStyle& style, const QString& title);
// An ASS script that plays as it is: the lines laid out as the lyric video lays them out (by
// `style.layouter`, which must be set), two rows taking turns, the wipe as {\kf N}, each reading
// positioned over its base and wiped per mora, the countdown and the title card.
QString AssText(const LyricsDocument& doc, const ExportStyle& style, const QString& title);
// The input form of karaoke templaters: one karaoke Dialogue per line ({\kf N} before every
// tagged cell); a base with a reading as "{\kf N}BASE|mora", each later mora as "{\kf N}#|mora".
// Players draw the "|" forms literally.
QString AssTemplateText(const LyricsDocument& doc, const ExportStyle& style, const QString& title);
QString SrtText(const LyricsDocument& doc, const ExportStyle& style, const QString& title);
// WebVTT with a cue timestamp before every tagged cell after the first (karaoke-style cues).
QString VttText(const LyricsDocument& doc, const ExportStyle& style, const QString& title);
// TTML with a <p> per line and a <span> per tagged cell.
QString TtmlText(const LyricsDocument& doc, const ExportStyle& style, const QString& title);

} // namespace utamark
