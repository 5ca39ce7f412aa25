#pragma once
// The offset subcommand of utamark-cli: where another recording of the song lies against the
// timed one.

#include <QString>
#include <QStringList>
#include <optional>

namespace utamark::cli {

QString offsetUsage();

// "offset REFERENCE OTHER" (args[0] is the program): prints OFFSET ms, TAB, SPEED, TAB, score;
// exit 0 on a match, 1 ("同じ音源とは判定できませんでした") when the two are not the same music,
// 2 on bad input. nullopt when args do not name it.
std::optional<int> RunOffsetCommand(const QStringList& args);

} // namespace utamark::cli
