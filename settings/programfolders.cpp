/*
 * Finds the help and state folders from the executable's folder. It tells an installed copy from a
 * build folder by looking for share/utamark beside a folder named bin.
 */
#include "settings/programfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace utamark {

namespace {

QString sharedDataFolder(const QString& programFolder) {
    // cleanPath folds the "..", so /usr/bin gives /usr/share/utamark.
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/utamark"));
}

bool isFolder(const QString& path) {
    return QFileInfo(path).isDir();
}

} // namespace

bool IsInstalledProgramFolder(const QString& programFolder) {
    return QFileInfo(programFolder).fileName() == u"bin" &&
           isFolder(sharedDataFolder(programFolder));
}

QString HelpFolderFor(const QString& programFolder) {
    const QString beside = QDir(programFolder).filePath(QStringLiteral("help"));
    if (isFolder(beside))
        return QDir::cleanPath(beside);
    // Not cleaned again, because sharedDataFolder already returns a cleaned path.
    const QString shared = sharedDataFolder(programFolder) + QStringLiteral("/help");
    if (isFolder(shared))
        return shared;
    return QString();
}

QString HelpFolder() {
    return HelpFolderFor(QCoreApplication::applicationDirPath());
}

QString UserStateFolder() {
    // Qt 6.4 has no location for state; the XDG base directory rules name it.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value is treated like an empty one and falls back to the home folder's
    // .local/state.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = QDir::cleanPath(base + QStringLiteral("/utamark"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace utamark
