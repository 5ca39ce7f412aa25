#pragma once
// Decoded waveforms kept in the user's cache folder, so a song opened again shows at once. The
// key is the file's absolute path, size and modification time and the analysis version: a file
// rewritten in place, or a program that analyses differently, decodes afresh. A file whose
// sizes or values the decoder could not have given is a miss.

#include "waveform/waveform.h"

#include <QString>
#include <optional>

namespace utamark {

// Where the waveform of `mediaPath` is cached; empty when the file cannot be found.
QString WaveformCachePath(const QString& mediaPath);

std::optional<Waveform> ReadCachedWaveform(const QString& mediaPath);
// Written atomically; a failure only means the next open decodes again.
bool WriteCachedWaveform(const QString& mediaPath, const Waveform& waveform);

} // namespace utamark
