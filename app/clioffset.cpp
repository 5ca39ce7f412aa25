/*
 * Runs the offset and sync subcommands, both built on FindOffset, which compares two recordings of
 * a song. Find checks that both files exist, silences libav logging, and turns a failed or
 * cancelled comparison into exit 2; it leaves Match and NoMatch for the caller to judge. offset
 * prints the result line and exits 1 on no match. sync loads the lyrics and checks OUT before the
 * slow comparison, then maps every tag through the found offset and saves.
 */
#include "app/clioffset.h"

#include "app/clicommon.h"
#include "lyrics/documenteditor.h"
#include "lyrics/tagshift.h"
#include "lyrics/writer.h"
#include "waveform/offsetfinder.h"

#include <QFileInfo>

extern "C" {
#include <libavutil/log.h>
}

namespace utamark::cli {

QString offsetUsage() {
    return QStringLiteral("       utamark-cli offset REFERENCE OTHER\n");
}

QString syncUsage() {
    return QStringLiteral("       utamark-cli sync LYRICS TIMED_MEDIA OTHER_MEDIA OUT\n");
}

namespace {

// The line the command prints: offset in ms, speed, score.
QString OffsetLine(const OffsetResult& r) {
    // Offset is printed to two decimals, speed to six and score to three: offsetMs -1234.5, speed
    // 1 and score 0.87 print as -1234.50, 1.000000 and 0.870, separated by tabs.
    return QStringLiteral("%1\t%2\t%3\n")
        .arg(r.offsetMs, 0, 'f', 2)
        .arg(r.speed, 0, 'f', 6)
        .arg(r.score, 0, 'f', 3);
}

int Bad(const QString& message) {
    print(stderr, message + u'\n');
    return 2;
}

// Where `other` lies against `reference`; a failure (or other music) told, with exit code 2.
std::optional<int> Find(const QString& reference, const QString& other, OffsetResult& found) {
    // Both paths are checked up front, so a missing file is reported by name before any decoding
    // starts.
    for (const QString& path : {reference, other})
        if (!QFileInfo::exists(path))
            return Bad(path + QStringLiteral(": no such file"));
    // The libraries' warnings about damaged frames are no use to a script.
    av_log_set_level(AV_LOG_QUIET);
    found = FindOffset(reference, other);
    switch (found.status) {
    case OffsetResult::Status::ReferenceFailed:
        return Bad(reference + QStringLiteral(": ") + found.error);
    case OffsetResult::Status::OtherFailed:
        return Bad(other + QStringLiteral(": ") + found.error);
    case OffsetResult::Status::Cancelled:
        // A cancelled search returns 2 without printing a message.
        return 2;
    case OffsetResult::Status::NoMatch:
    case OffsetResult::Status::Match:
        break;
    }
    // nullopt means carry on: found now holds a Match or NoMatch result for the caller to act on.
    return std::nullopt;
}

} // namespace

std::optional<int> RunSyncCommand(const QStringList& args) {
    if (args.size() < 2 || args[1] != u"sync")
        return std::nullopt;
    if (args.size() != 6)
        return Bad(QStringLiteral("usage:\n") + syncUsage().chopped(1));
    const QString &in = args[2], &timed = args[3], &other = args[4], &out = args[5];
    LoadedLyrics lyrics;
    if (const int failed = loadLyrics(in, lyrics))
        return failed;
    // Refused before the sounds are compared, which takes a while.
    if (const int refused = refuseTarget(out, {in, timed, other}))
        return refused;
    OffsetResult found;
    if (const auto failed = Find(timed, other, found))
        return failed;
    if (!found.matched())
        return Bad(other + QStringLiteral(": ") + kNotSameMusicText);
    print(stderr, QStringLiteral("offset: %1 ms, speed %2, score %3\n")
                      .arg(found.offsetMs, 0, 'f', 2)
                      .arg(found.speed, 0, 'f', 6)
                      .arg(found.score, 0, 'f', 3));
    LyricsDocument& doc = lyrics.doc;
    DocumentEditor edits(doc);
    // Each tag time in milliseconds is mapped through found.otherMs to where it sounds in
    // OTHER_MEDIA. The returned count is the number of tags that were clamped.
    const int clamped = MapAllTags(edits, [&](double ms) { return found.otherMs(ms); });
    if (const int failed =
            writeOutcome(out, WriteTextFile(out, CellsToFileText(doc), doc.encoding)))
        return failed;
    // A successful write still exits 1 when clamped is above zero.
    return clampedOutcome(out, clamped);
}

std::optional<int> RunOffsetCommand(const QStringList& args) {
    if (args.size() < 2 || args[1] != u"offset")
        return std::nullopt;
    if (args.size() != 4)
        return Bad(QStringLiteral("usage:\n") + offsetUsage().chopped(1));
    OffsetResult r;
    if (const auto failed = Find(args[2], args[3], r))
        return failed;
    if (!r.matched()) {
        // The best guess all the same, with its score, for whoever wants to look.
        print(stdout, OffsetLine(r));
        print(stderr, kNotSameMusicText + u'\n');
        return 1;
    }
    print(stdout, OffsetLine(r));
    return 0;
}

} // namespace utamark::cli
