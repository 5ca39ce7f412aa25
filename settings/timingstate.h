#pragma once
// What the user chooses for timing beyond the 25 lines of utamark.ini, kept in "timing.ini" in
// the user's config folder: how far before a tag a replay starts ("replay/leadSeconds"), which
// cells the tag keys pass ("tagging/skip") and whether a nudge replays ("nudge/replay").

#include "lyrics/tagskip.h"

#include <QString>

namespace utamark {

QString TimingStatePath();

// None when nothing (or nothing known) is stored.
TagSkip LoadTagSkip();
void SaveTagSkip(TagSkip skip);

// On when nothing is stored.
bool LoadNudgeReplay();
void SaveNudgeReplay(bool on);

} // namespace utamark
