#pragma once
// Choosing a folder for the settings dialog: the toolkit's directory dialog, opened at the folder
// the box holds, through the prompts interface so tests can answer it.

#include <QString>

namespace utamark {

class Prompts;

inline const QString kFolderPickerTitle = QStringLiteral("フォルダを選択してください");

// The chosen folder, or "" when the user cancelled. An empty start opens at the file system's
// root, where the drives are.
QString BrowseForFolder(Prompts& prompts, const QString& start);

// Folders are kept with a trailing separator, so that a file name can be appended; the root
// already has one.
QString WithTrailingSeparator(const QString& folder);

} // namespace utamark
