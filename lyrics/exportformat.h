#pragma once
// The formats a document can be exported to. Each one names itself (the id utamark-cli takes,
// the menu caption, the save dialog's filter and extension, the encoding it is written in by
// default) and turns a document into the whole text of its file. The editor's export commands
// and `utamark-cli export` both go through this list, so they write the same bytes.

#include "lyrics/document.h"
#include "lyrics/textcodec.h"
#include "lyrics/exportstyle.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace utamark {

struct ExportFormat {
    QString id;        // "sami", "lrc": the name on the command line
    QString caption;   // the menu item
    QString filter;    // the save dialog's filter, "description|patterns|..."
    QString extension; // ".smi": the extension a proposed file name gets
    TextEncoding encoding = TextEncoding::Utf8;
    // The file's whole text, line ends as the format wants them. `title` is the song's title
    // (SongTitle, or what the user gave on the command line), "" when there is none. The
    // playable ASS needs `style.layouter`.
    QString (*text)(const LyricsDocument& doc, const ExportStyle& style,
                    const QString& title) = nullptr;
    // The same file with the readings written instead of their bases, for the formats that can
    // (LRC, enhanced LRC); nullptr for the others.
    QString (*readingText)(const LyricsDocument& doc, const ExportStyle& style,
                           const QString& title) = nullptr;
    // Positions its text as the lyric video does: `style.layouter` must be set, which measures
    // text with the painter's fonts.
    bool needsLayout = false;
};

// The format as it writes the readings instead of their bases; the format itself when it has no
// such form.
ExportFormat WithReadings(const ExportFormat& format);

// Every format, SAMI first.
const std::vector<ExportFormat>& ExportFormats();
// The format of that id, or nullptr.
const ExportFormat* FindExportFormat(QStringView id);

// The exported text in `encoding`, line ends kept as the format wrote them. Characters the
// encoding cannot hold come back in `unencodable` (see EncodeText).
EncodedText ExportBytes(const ExportFormat& format, const LyricsDocument& doc,
                        const ExportStyle& style, const QString& title, TextEncoding encoding);

// Writes ExportBytes atomically. Nothing is written when the encoding cannot hold some character;
// the characters come back in `unencodable`, so the caller can offer UTF-8.
TextFileWrite WriteExport(const QString& path, const ExportFormat& format,
                          const LyricsDocument& doc, const ExportStyle& style, const QString& title,
                          TextEncoding encoding);

} // namespace utamark
