#pragma once
// What the user chooses for timing beyond the 25 lines of utamark.ini, kept in "timing.ini" in
// the user's config folder: how far before a tag a replay starts ("replay/leadSeconds"), which
// cells the tag keys pass ("tagging/skip") and whether a nudge replays ("nudge/replay"). The
// editor reads and writes them through its settings store.

#include "lyrics/tagskip.h"

#include <QString>

namespace utamark {

QString TimingStatePath();

// None when nothing (or nothing known) is stored.
TagSkip LoadTagSkip(const QString& path = TimingStatePath());
void SaveTagSkip(TagSkip skip, const QString& path = TimingStatePath());

// On when nothing is stored.
bool LoadNudgeReplay(const QString& path = TimingStatePath());
void SaveNudgeReplay(bool on, const QString& path = TimingStatePath());

// 2 s when nothing, or nothing within 0–60 s, is stored.
int LoadReplayLeadMs(const QString& path = TimingStatePath());

// All three, from one reading of the file.
struct TimingChoices {
    TagSkip tagSkip = TagSkip::None;
    bool nudgeReplay = true;
    int replayLeadMs = 2000;
};
TimingChoices LoadTimingChoices(const QString& path = TimingStatePath());

} // namespace utamark
