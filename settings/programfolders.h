#pragma once
// Folders the program finds from where its executable is. Two layouts are known: the build
// folder, where the executable sits beside the help pages, and an installed copy, where it sits
// in <prefix>/bin and its data in <prefix>/share/utamark. An installed copy never writes beside
// its executable; the user's own folders take what it keeps.

#include <QString>

namespace utamark {

// True when `programFolder` is the bin/ folder of an installed copy (<prefix>/share/utamark
// exists beside it).
bool IsInstalledProgramFolder(const QString& programFolder);

// The help pages of the program in `programFolder`: "help" beside the executable when it is
// there, else <prefix>/share/utamark/help; "" when neither folder exists.
QString HelpFolderFor(const QString& programFolder);
// The same for this program.
QString HelpFolder();

// Where the program keeps what it remembers between runs (not settings): $XDG_STATE_HOME/utamark,
// by default ~/.local/state/utamark. Created when missing.
QString UserStateFolder();

} // namespace utamark
