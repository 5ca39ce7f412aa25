#pragma once
// The subcommand of utamark-cli that proposes readings for the kanji of a lyrics file:
// `readings IN OUT` adds them as rubies, `readings IN --list` prints them.

#include <QStringList>
#include <optional>

namespace utamark::cli {

QString readingsUsage();

// The exit code, or nothing when the arguments (the program's name first) are not this command.
std::optional<int> RunReadingsCommand(const QStringList& args);

} // namespace utamark::cli
