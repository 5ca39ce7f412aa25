#include "settingsui/folderpicker.h"

#include "ui/prompts.h"

#include <QDir>

namespace utamark {

QString BrowseForFolder(Prompts& prompts, const QString& start) {
    const QString chosen =
        prompts.folder(start.isEmpty() ? QDir::rootPath() : start, kFolderPickerTitle);
    // A path with a NUL would be cut short by every file call that gets it.
    const qsizetype nul = chosen.indexOf(QChar(u'\0'));
    return nul >= 0 ? chosen.left(nul) : chosen;
}

QString WithTrailingSeparator(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

} // namespace utamark
