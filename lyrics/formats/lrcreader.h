#pragma once
// LRC and enhanced LRC in: the file becomes tagged lyrics text for the ordinary reader, the
// line's time on its first character and each word time on the character it precedes. What the
// tags cannot hold is put right where it can be and told, never dropped silently.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace utamark {

// A text counts as LRC when a line starts with a time "[mm:ss]", "[mm:ss.xx]" or "[mm:ss.xxx]"
// or is a metadata line such as "[ti:...]". The tagged text of this program ("[mm:ss:cc]")
// never does.
bool LooksLikeLrc(QStringView text);

struct LyricsImport {
    QString text;         // tagged lyrics text, lines ended by CR LF
    bool fromLrc = false; // the text was LRC and has been converted
    QString title;        // the "[ti:...]" line's text, "" when there is none
    QStringList problems; // one line per thing the tags could not hold as it was
    // Why the LRC could not be converted at all (its lines repeated per time would pass the
    // lyrics size limit); "" when it was. There is no text then: nothing is to be loaded.
    QString error;
    // The one message to show for the problems, "" when there are none.
    QString message() const;
};

// Converts LRC (LooksLikeLrc) and passes any other text through as it is.
//  - "[offset:+n]" moves every time n ms earlier (LRC's sign), "-n" later. An offset that is
//    no whole number or lies beyond ±999:59.999 is told and not used.
//  - A line with several times is repeated once per time, and then the lines are put in time
//    order (lines without a time stay after the line they follow). When the text would pass
//    kMaxTextFileSize characters, the import is refused (`error`).
//  - A time past [99:59:99] leaves its character untagged; a time before 0 becomes 0; a time
//    in milliseconds is rounded to the hundredth.
//  - Metadata lines ("[ar:...]", "[ti:...]", ...) stay out of the lyrics.
LyricsImport ImportLyrics(QStringView text);

inline const QString kLrcImportTitle = QStringLiteral("LRCの読み込み");

} // namespace utamark
