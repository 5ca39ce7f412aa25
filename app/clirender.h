#pragma once
// The render subcommand of utamark-cli: the karaoke video of a lyrics file and its song.

#include <QString>
#include <QStringList>

namespace utamark::cli {

QString renderUsage();

// "render LYRICS MEDIA OUT.mp4 [--size WxH] [--fps N] [--background COLOR|IMAGE]" (args[0] is
// the program); -1 when args do not name it. Progress goes to stderr, a line per 10 %; exit 0,
// 2 with a message on bad input or a failed render.
int renderCommand(const QStringList& args);

} // namespace utamark::cli
