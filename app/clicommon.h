#pragma once
// What the subcommands of utamark-cli share: output, the settings they run with, and how a
// failure is told.

#include "lyrics/document.h"
#include "lyrics/textcodec.h"
#include "settings/corevalues.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>
#include <cstdio>

namespace utamark::cli {

// Writes UTF-8 as it stands (line ends are the caller's).
void print(FILE* to, const QString& s);

// utamark.ini when there is one (never written), else the defaults.
Settings loadSettings();

// "U+200B U+FEFF": invisible characters must be named where they cannot be seen.
QString codePoints(const QString& chars);

// Tells why a file could not be read; the exit code is 2.
int cannotRead(const QString& path, FileStatus status, const QString& error);

// A lyrics file read as the editor reads it, on the settings the command runs with.
struct LoadedLyrics {
    Settings settings = loadSettings();
    FixedCellMetrics metrics;
    LyricsDocument doc{metrics, CellLayoutFrom(settings)};
};

// Reads `path` into `into`; 0, or 2 after telling why it could not be read.
int loadLyrics(const QString& path, LoadedLyrics& into);

// 0 when OUT may be written (see CheckWriteTarget: not a device, a FIFO or a folder, not one of
// the command's inputs), else 2 after telling why. Called before anything is written.
int refuseTarget(const QString& out, const QStringList& inputs);

// Tells why a file was not written (a reason, or the characters the encoding cannot hold); the
// exit code is 2, 0 when it was written.
int writeOutcome(const QString& path, const TextFileWrite& w);

// After `out` was written with tags moved: 1, with the count on stderr, when `clamped` tags could
// not move as far as asked (they lost their distance to the others); else 0.
int clampedOutcome(const QString& out, int clamped);

} // namespace utamark::cli
