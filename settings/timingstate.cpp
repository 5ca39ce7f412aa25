#include "settings/timingstate.h"

#include <QSettings>
#include <QStandardPaths>
#include <cmath>

namespace utamark {

namespace {

const QString kSkipKey = QStringLiteral("tagging/skip");
const QString kNudgeReplayKey = QStringLiteral("nudge/replay");
const QString kReplayLeadKey = QStringLiteral("replay/leadSeconds");

QSettings state(const QString& path) { return QSettings(path, QSettings::IniFormat); }

} // namespace

QString TimingStatePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/timing.ini");
}

TagSkip LoadTagSkip(const QString& path) {
    return TagSkipFromInt(state(path).value(kSkipKey, 0).toInt());
}

void SaveTagSkip(TagSkip skip, const QString& path) {
    state(path).setValue(kSkipKey, TagSkipToInt(skip));
}

bool LoadNudgeReplay(const QString& path) {
    return state(path).value(kNudgeReplayKey, true).toBool();
}

void SaveNudgeReplay(bool on, const QString& path) { state(path).setValue(kNudgeReplayKey, on); }

int LoadReplayLeadMs(const QString& path) {
    const double lead = state(path).value(kReplayLeadKey, 2.0).toDouble();
    return lead >= 0.0 && lead <= 60.0 ? int(std::lround(lead * 1000.0)) : 2000;
}

} // namespace utamark
