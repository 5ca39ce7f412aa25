#pragma once
// The subcommands of utamark-cli over a media file's sound: `peaks MEDIA` and `onsets MEDIA`.

#include <QString>
#include <optional>

namespace utamark {

// The exit code, or nothing when `command` is not one of these.
std::optional<int> RunWaveformCommand(const QString& command, const QString& media);

} // namespace utamark
