#pragma once
// The offset subcommand of utamark-cli: where another recording of the song lies against the
// timed one.

#include <QString>
#include <QStringList>
#include <optional>

namespace utamark::cli {

QString offsetUsage();
QString syncUsage();

// "offset REFERENCE OTHER" (args[0] is the program): prints OFFSET ms, TAB, SPEED, TAB, score;
// exit 0 on a match, 1 ("同じ音源とは判定できませんでした") when the two are not the same music,
// 2 on bad input. nullopt when args do not name it.
std::optional<int> RunOffsetCommand(const QStringList& args);

// "sync LYRICS TIMED_MEDIA OTHER_MEDIA OUT": every tag of LYRICS (timed on TIMED_MEDIA) moved
// to where it sounds in OTHER_MEDIA, written to OUT as the overwrite save writes it. Exit 0; 1
// when tags were clamped (OUT written, stderr says how many); 2 when the two are not the same
// music or a file cannot be read or written (nothing written).
std::optional<int> RunSyncCommand(const QStringList& args);

} // namespace utamark::cli
