#pragma once
// Checks on values typed into the settings dialog, before they reach the settings file. A value
// refused here would otherwise break the file (a comma shifts every later field at the next
// start) or the reader (a widened "[" or digit stops tags being recognised).

#include <QString>
#include <optional>

namespace utamark {

// The text font size as typed: a whole number from 10 to 32, else nothing.
std::optional<int> ParseTextFontSize(const QString& text);

// The characters of `symbols` that the reader needs as they are ("[", "]", ":" and the digits
// make up time tags), in the order they occur, each once; "" when there are none. The dialog
// refuses them, and the settings file's reader takes the default symbols instead.
QString RefusedWideSymbols(const QString& symbols);

// A start-up size is one field of the file: a comma in it would split the line.
bool StartupSizeAcceptable(const QString& size);

// A folder is written in quotes when its name holds a comma; a name holding a quote followed by
// a comma could not be read back.
bool FolderAcceptable(const QString& folder);

} // namespace utamark
