#pragma once
// The export subcommand of utamark-cli, over the core's format registry.

#include <QString>
#include <QStringList>

namespace utamark::cli {

// The usage lines of these subcommands.
QString formatsUsage();

// Writes the lyrics file `in` as `out` in the format of that id, in the format's own encoding,
// exactly as the editor exports it. Exit 0, or 2 with a message on stderr.
int exportFile(const QString& formatId, const QString& in, const QString& out,
               const QString& title);

// "export FORMAT IN OUT [--title T]" with its arguments (args[0] is the program); -1 when args
// name no subcommand of these, so the caller goes on.
int formatsCommand(const QStringList& args);

} // namespace utamark::cli
