#pragma once
// The export and import subcommands of utamark-cli, over the core's format registry.

#include <QString>
#include <QStringList>

namespace utamark::cli {

// The usage lines of these subcommands.
QString formatsUsage();

// Writes the lyrics file `in` as `out` in the format of that id, in the format's own encoding,
// exactly as the editor exports it; with `reading`, LRC and enhanced LRC write the readings
// instead of their bases. Exit 0, or 2 with a message on stderr.
int exportFile(const QString& formatId, const QString& in, const QString& out,
               const QString& title, bool reading = false);

// Converts a lyrics file (LRC, enhanced LRC, or tagged or plain text) into tagged lyrics text
// in the input's encoding. Exit 0; 1 when something could not be represented as it was (the
// file is written and stderr says what); 2 when a file cannot be read or written.
int importFile(const QString& in, const QString& out);

// "export FORMAT IN OUT [--title T] [--reading]", "import IN OUT" and "json FILE" with their
// arguments (args[0] is the
// program); -1 when args name neither subcommand, so the caller goes on.
int formatsCommand(const QStringList& args);

} // namespace utamark::cli
