#include "settings/timingstate.h"

#include <QSettings>
#include <QStandardPaths>

namespace utamark {

namespace {

const QString kSkipKey = QStringLiteral("tagging/skip");
const QString kNudgeReplayKey = QStringLiteral("nudge/replay");

QSettings state() { return QSettings(TimingStatePath(), QSettings::IniFormat); }

} // namespace

QString TimingStatePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/timing.ini");
}

TagSkip LoadTagSkip() { return TagSkipFromInt(state().value(kSkipKey, 0).toInt()); }

void SaveTagSkip(TagSkip skip) { state().setValue(kSkipKey, TagSkipToInt(skip)); }

bool LoadNudgeReplay() { return state().value(kNudgeReplayKey, true).toBool(); }

void SaveNudgeReplay(bool on) { state().setValue(kNudgeReplayKey, on); }

} // namespace utamark
