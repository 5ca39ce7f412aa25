/*
 * Derives display and file names from paths and the edit state, plus the mm:ss:cc text of a
 * duration; every function computes only from its arguments and constants.
 */
#include "lyrics/filenames.h"

#include "lyrics/mediatypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace utamark {

namespace {

// Pads to at least two digits; longer values stay whole, so 125 minutes reads "125".
QString twoDigits(std::int64_t v) {
    return QString::number(v).rightJustified(2, u'0');
}

QString proposedName(const EditState& state, const QString& lyricsFolder,
                     const QString& extension) {
    // No separator is inserted between lyricsFolder and the name.
    if (!state.MediaTitle.isEmpty())
        return lyricsFolder + state.MediaTitle + extension;
    if (!state.LyricsPath.isEmpty())
        return state.LyricsPath;
    return lyricsFolder + QStringLiteral("無題") + extension;
}

} // namespace

QString RetFileName(const QString& fPath) {
    // lastIndexOf gives -1 without a "/", so mid starts at 0 and returns the whole path.
    return fPath.mid(fPath.lastIndexOf(u'/') + 1);
}

QString WindowTitle(const QString& lyricsPath) {
    return QStringLiteral("Utamark - ") +
           (lyricsPath.isEmpty() ? kUntitledName : RetFileName(lyricsPath));
}

QString MediaTitle(const QString& mediaPath) {
    // A name that is only a dot and a newer extension is not matched below and falls to the
    // four-character rule.
    QString name = RetFileName(mediaPath);
    // The newer formats came after the four-character rule: their whole extension goes.
    for (const QStringList* list : {&kNewerVideoExtensions, &kNewerAudioExtensions})
        for (const QString& extension : *list)
            if (name.size() > extension.size() + 1 &&
                name.endsWith(u'.' + extension, Qt::CaseInsensitive))
                return name.chopped(extension.size() + 1);
    // Characters, not UTF-16 units: a surrogate pair counts once and is never split.
    qsizetype end = name.size();
    // Each pass drops one character, two units for a surrogate pair; names of four characters or
    // fewer become "".
    for (int n = 0; n < 4 && end > 0; ++n) {
        --end;
        if (end > 0 && name[end].isLowSurrogate() && name[end - 1].isHighSurrogate())
            --end;
    }
    name.truncate(end);
    return name;
}

QString DurationText(double seconds) {
    // NaN and negatives read as 0; the cap (over 30 years) keeps the conversions defined.
    if (!(seconds > 0))
        seconds = 0;
    // Capped at 1e9 s, the milliseconds (1e12) fit easily in an int64.
    seconds = std::min(seconds, 1e9);
    const double ms = seconds * 1000;
    // Example: 61.2345 s is 61234.5 ms; minutes 1, rounded rest 1235, so "01:01:23".
    const auto minutes = static_cast<std::int64_t>(ms / 60000);
    const std::int64_t rest = std::llround(ms) % 60000;
    return twoDigits(minutes) + u':' + twoDigits(rest / 1000) + u':' + twoDigits(rest % 1000 / 10);
}

QString ProposedKraName(const EditState& state, const QString& lyricsFolder) {
    return proposedName(state, lyricsFolder, QStringLiteral(".kra"));
}

QString ProposedSamiName(const EditState& state, const QString& lyricsFolder) {
    return proposedName(state, lyricsFolder, QStringLiteral(".smi"));
}

QString ProposedExportName(const EditState& state, const QString& lyricsFolder,
                           const QString& extension) {
    return proposedName(state, lyricsFolder, extension);
}

} // namespace utamark
