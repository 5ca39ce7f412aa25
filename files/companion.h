#pragma once
// Same-name companion files: a lyrics file song.kra is usually made for the media file song.mp3.
// When one of the two is opened the other is looked for by name, in the folder the settings
// name for it or else beside the opened file. Widget-free: the file commands ask the questions.

#include <QString>

namespace utamark {

// True when `path` names an existing file that is not a folder; false when it does not exist,
// is a folder (or anything else that is not a file) or cannot be looked at.
bool FileExists(const QString& path);

// A companion found for a file just opened.
struct Companion {
    enum class Kind {
        None,   // nothing to offer: the opened file is neither, or no candidate exists
        Media,  // lyrics were opened and this media file has their name
        Lyrics, // media was opened and this lyrics file has its name
    };
    Kind kind = Kind::None;
    QString path;      // the candidate that exists
    QString extension; // its extension as searched for (".mp3")
    QString stem;      // the opened file's name without its extension ("song")
};

// Looks for the companion of `openedPath` by its end, compared as written: lyrics (".kra",
// ".lrc", ".txt") look for media ".mp3", ".wav", ".wma" and then the newer formats, in
// `mediaFolder` when it is set, else beside the lyrics; media with one of those ends looks for
// lyrics ".kra", ".lrc", ".txt", in `lyricsFolder` when set, else beside the media. The first
// candidate that FileExists is the one found. Folders are the settings' values ("" for none).
Companion FindCompanion(const QString& openedPath, const QString& mediaFolder,
                        const QString& lyricsFolder);

// The question asked before opening a companion (AutoLoad 2), and its title.
QString CompanionQuestion(const Companion& found);
QString CompanionQuestionTitle(const Companion& found);

} // namespace utamark
