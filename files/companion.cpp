#include "files/companion.h"

#include "lyrics/filenames.h"
#include "lyrics/mediatypes.h"

#include <QFileInfo>

namespace utamark {

bool FileExists(const QString& path) {
    // isFile follows a link to its target and is false for a folder, a FIFO or a device, and
    // for anything whose attributes cannot be read.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

namespace {

// The search base with the opened file's end replaced by each extension in turn.
Companion firstExisting(Companion::Kind kind, const QString& folder, const QString& openedPath,
                        const QString& openedTail, const QStringList& extensions) {
    const QString name = RetFileName(openedPath);
    QString base = openedPath;
    if (!folder.isEmpty())
        base = (folder.endsWith(u'/') ? folder : folder + u'/') + name;
    base.chop(openedTail.size());
    for (const QString& extension : extensions) {
        const QString candidate = base + extension;
        if (FileExists(candidate))
            return {kind, candidate, extension, name.chopped(openedTail.size())};
    }
    return {};
}

} // namespace

Companion FindCompanion(const QString& openedPath, const QString& mediaFolder,
                        const QString& lyricsFolder) {
    if (const QString tail = MatchingTail(openedPath, kDropLyricsTails); !tail.isEmpty())
        return firstExisting(Companion::Kind::Media, mediaFolder, openedPath, tail,
                             kCompanionMediaTails);
    if (const QString tail = MatchingTail(openedPath, kCompanionMediaTails); !tail.isEmpty())
        return firstExisting(Companion::Kind::Lyrics, lyricsFolder, openedPath, tail,
                             kCompanionLyricsTails);
    return {};
}

QString CompanionQuestion(const Companion& found) {
    const QString file = found.stem + found.extension;
    if (found.kind == Companion::Kind::Lyrics)
        return QStringLiteral("歌詞ファイル「") + file +
               QStringLiteral("」を見つけました。開きますか？");
    return found.extension + QStringLiteral("ファイル「") + file +
           QStringLiteral("」を見つけました。開きますか？");
}

QString CompanionQuestionTitle(const Companion& found) {
    if (found.kind == Companion::Kind::Lyrics)
        return QStringLiteral("歌詞ファイルを見つけました");
    return found.extension + QStringLiteral("ファイルを見つけました");
}

} // namespace utamark
