#pragma once
// Which files the editor takes as media and as lyrics, by name: the one place for these lists.

#include <QString>
#include <QStringList>

namespace utamark {

// Formats people have now that the classic lists predate. The player plays them, the open
// dialog lists them in a filter of their own, and drops and the same-name search take them.
inline const QStringList kNewerVideoExtensions{QStringLiteral("mp4"), QStringLiteral("mkv"),
                                               QStringLiteral("webm")};
inline const QStringList kNewerAudioExtensions{QStringLiteral("m4a"), QStringLiteral("flac"),
                                               QStringLiteral("ogg"), QStringLiteral("opus")};

// What the player opens (the extension, case ignored).
inline const QStringList kVideoExtensions =
    QStringList{QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("avi"),
                QStringLiteral("mov"), QStringLiteral("wmv")} +
    kNewerVideoExtensions;
inline const QStringList kAudioExtensions =
    QStringList{QStringLiteral("wav"), QStringLiteral("mp2"), QStringLiteral("mp3"),
                QStringLiteral("wma")} +
    kNewerAudioExtensions;

// The newer formats as the ends of file names, in the order the same-name search tries them.
inline const QStringList kNewerMediaTails{QStringLiteral(".mp4"),  QStringLiteral(".m4a"),
                                          QStringLiteral(".mkv"),  QStringLiteral(".webm"),
                                          QStringLiteral(".flac"), QStringLiteral(".ogg"),
                                          QStringLiteral(".opus")};

// What a dropped file or a file named on the command line opens as: the end of its name,
// compared as written (the classic editor took exactly the first ten, by the last four
// characters; the newer formats follow in lower and upper case).
inline const QStringList kDropMediaTails =
    QStringList{QStringLiteral(".mp3"),  QStringLiteral(".wav"),  QStringLiteral(".wma"),
                QStringLiteral(".mpg"),  QStringLiteral(".wmv"),  QStringLiteral(".MP3"),
                QStringLiteral(".WAV"),  QStringLiteral(".WMA"),  QStringLiteral(".MPG"),
                QStringLiteral(".WMV"),  QStringLiteral(".mp4"),  QStringLiteral(".m4a"),
                QStringLiteral(".mkv"),  QStringLiteral(".webm"), QStringLiteral(".flac"),
                QStringLiteral(".ogg"),  QStringLiteral(".opus"), QStringLiteral(".MP4"),
                QStringLiteral(".M4A"),  QStringLiteral(".MKV"),  QStringLiteral(".WEBM"),
                QStringLiteral(".FLAC"), QStringLiteral(".OGG"),  QStringLiteral(".OPUS")};
inline const QStringList kDropLyricsTails{QStringLiteral(".txt"), QStringLiteral(".lrc"),
                                          QStringLiteral(".kra")};

// The same-name search, compared as written: a file opened with one of these ends is media
// whose lyrics are looked for, and they are the media looked for beside lyrics, in this order
// (the classic three first). Video in the classic formats (.wmv, .mpg) is not.
inline const QStringList kCompanionMediaTails =
    QStringList{QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".wma")} +
    kNewerMediaTails;
// The lyrics looked for beside media, in this order.
inline const QStringList kCompanionLyricsTails{QStringLiteral(".kra"), QStringLiteral(".lrc"),
                                               QStringLiteral(".txt")};

// The first of `tails` that `path` ends with (as written), or "".
inline QString MatchingTail(const QString& path, const QStringList& tails) {
    for (const QString& tail : tails)
        if (path.endsWith(tail))
            return tail;
    return QString();
}

// The open dialogs' patterns and filters (descriptions as the dialogs show them). The media
// dialog's first filter, the one it opens with, lists every format the player takes: a song in
// a newer format must not look missing from its folder.
inline const QString kLyricsPattern = QStringLiteral("*.kra;*.lrc;*.txt");
inline const QString kFilterLyrics =
    QStringLiteral("歌詞ファイル(*.kra;*.lrc;*.txt)|*.kra;*.lrc;*.txt|すべてのファイル(*.*)|*.*");
inline const QString kFilterSami =
    QStringLiteral("歌詞ファイル(*.smi;*.sami)|*.smi;*.sami|すべてのファイル(*.*)|*.*");
inline const QString kFilterMedia = QStringLiteral(
    "メディアファイル(*.mp3;*.wma;*.wav;*.avi;*.mp*g;*.wmv;*.mp4;*.m4a;*.flac;*.ogg;*.opus;*.mkv;"
    "*.webm;*.mov;*.mp2)|*.mp3;*.wma;*.wav;*.avi;*.mp*g;*.wmv;*.mp4;*.m4a;*.flac;*.ogg;*.opus;"
    "*.mkv;*.webm;*.mov;*.mp2|"
    "オーディオファイル(*.mp3;*.wma;*.wav;*.m4a;*.flac;*.ogg;*.opus;*.mp2)|"
    "*.mp3;*.wma;*.wav;*.m4a;*.flac;*.ogg;*.opus;*.mp2|"
    "動画ファイル(*.avi;*.mp*g;*.wmv;*.mp4;*.mkv;*.webm;*.mov)|"
    "*.avi;*.mpg;*.mpeg;*.wmv;*.mp4;*.mkv;*.webm;*.mov|"
    "すべてのファイル(*.*)|*.*");

} // namespace utamark
