#include "files/recentfiles.h"

#include "lyrics/writetarget.h"
#include "settings/programfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace utamark {

namespace {

// One spelling per file, so that opening "a/../song.kra" and "song.kra" lists it once.
QString normalised(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

RecentFiles::RecentFiles(QString storePath) : storePath_(std::move(storePath)) {
    load();
}

void RecentFiles::load() {
    paths_.clear();
    QFile f(storePath_);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Hand-edited or truncated lines must not become entries that can never open.
        if (line.isEmpty() || QDir::isRelativePath(line))
            continue;
        const QString path = normalised(line);
        if (!paths_.contains(path))
            paths_.append(path);
        if (paths_.size() == kMaxEntries)
            break;
    }
}

bool RecentFiles::add(const QString& path) {
    refresh();
    // The list's file has one path a line; a name with a line break cannot be listed.
    if (path.contains(u'\n'))
        return true;
    const QString p = normalised(path);
    paths_.removeAll(p);
    paths_.prepend(p);
    while (paths_.size() > kMaxEntries)
        paths_.removeLast();
    return store();
}

bool RecentFiles::remove(const QString& path) {
    refresh();
    paths_.removeAll(normalised(path));
    return store();
}

void RecentFiles::refresh() {
    // When the list could not be stored, the file is older than what this run knows.
    if (stored_)
        load();
}

bool RecentFiles::clear() {
    paths_.clear();
    return store();
}

bool RecentFiles::store() {
    QByteArray bytes;
    for (const QString& p : paths_)
        bytes += p.toUtf8() + '\n';
    // The names of the user's songs are the user's alone, as the recovery copies are.
    stored_ = WritePrivateFile(storePath_, bytes).isEmpty();
    return stored_;
}

QString RecentFilesPath() {
    return UserStateFolder() + QStringLiteral("/recent-files");
}

} // namespace utamark
