#pragma once
// Which files the editor takes as media and as lyrics, by name: the one place for these lists.

#include <QString>
#include <QStringList>

namespace utamark {

// What the player opens (the extension, case ignored).
inline const QStringList kVideoExtensions{QStringLiteral("mpg"), QStringLiteral("mpeg"),
                                          QStringLiteral("avi"), QStringLiteral("mov"),
                                          QStringLiteral("wmv")};
inline const QStringList kAudioExtensions{QStringLiteral("wav"), QStringLiteral("mp2"),
                                          QStringLiteral("mp3"), QStringLiteral("wma")};

// What a dropped file or a file named on the command line opens as: its last four characters,
// compared as written (the classic editor took exactly these).
inline const QStringList kDropMediaTails{
    QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".wma"), QStringLiteral(".mpg"),
    QStringLiteral(".wmv"), QStringLiteral(".MP3"), QStringLiteral(".WAV"), QStringLiteral(".WMA"),
    QStringLiteral(".MPG"), QStringLiteral(".WMV")};
inline const QStringList kDropLyricsTails{QStringLiteral(".txt"), QStringLiteral(".lrc"),
                                          QStringLiteral(".kra")};

// The open dialogs' patterns and filters (descriptions as the dialogs show them).
inline const QString kLyricsPattern = QStringLiteral("*.kra;*.lrc;*.txt");
inline const QString kFilterLyrics =
    QStringLiteral("歌詞ファイル(*.kra;*.lrc;*.txt)|*.kra;*.lrc;*.txt|すべてのファイル(*.*)|*.*");
inline const QString kFilterSami =
    QStringLiteral("歌詞ファイル(*.smi;*.sami)|*.smi;*.sami|すべてのファイル(*.*)|*.*");
inline const QString kFilterMedia = QStringLiteral(
    "メディアファイル(*.mp3;*.wma;*.wav;*.avi;*.mp*g;*.wmv)|*.mp3;*.wma;*.wav;*.avi;*.mp*g;*.wmv|"
    "オーディオファイル(*.mp3;*.wma;*.wav)|*.mp3;*.wma;*.wav|"
    "動画ファイル(*.avi;*.mp*g;*.wmv)|*.avi;*.mpg;*.mpeg;*.wmv|"
    "すべてのファイル(*.*)|*.*");

} // namespace utamark
