#pragma once
// Names derived from paths: the file-name part of a path, the window title, the media title and
// the names proposed by the save dialogs, and the duration text shown for an opened media file.

#include "lyrics/document.h"

#include <QString>

namespace utamark {

// Name of a document that has never been saved.
inline const QString kUntitledName = QStringLiteral("無題.kra");

// The text after the last "/" of the path; the whole path when it holds none, "" when it ends
// in "/".
QString RetFileName(const QString& fPath);

// "Utamark - " and the file name of the lyrics path, or of kUntitledName when there is none.
QString WindowTitle(const QString& lyricsPath);

// The media file's name without its last four characters: "song.mp3" gives "song", and a
// longer extension keeps part of itself ("clip.mpeg" gives "clip."). The newer formats lose
// their whole extension ("song.flac" gives "song").
QString MediaTitle(const QString& mediaPath);

// mm:ss:cc of a duration in seconds. The minutes come from the duration as it is, the seconds
// and hundredths from the duration rounded to a millisecond, so a duration a hair below a whole
// minute reads 00 seconds of the lower minute.
QString DurationText(double seconds);

// The file name a save dialog proposes: LyricsFolder + MediaTitle + the extension when a media
// file has been opened, else the document's own path, else LyricsFolder + "無題" + the extension.
QString ProposedKraName(const EditState& state, const QString& lyricsFolder);
QString ProposedSamiName(const EditState& state, const QString& lyricsFolder);
// The same for an export whose files end in `extension` (".lrc").
QString ProposedExportName(const EditState& state, const QString& lyricsFolder,
                           const QString& extension);

} // namespace utamark
