/*
 * Reads and writes the timing choices that live in their own INI file, apart from the main
 * settings. Each Load function goes through LoadTimingChoices, which reads the file once and
 * starts from TimingChoices' defaults for any missing key. Each Save opens its own QSettings on
 * the path and writes one key.
 */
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

TimingChoices LoadTimingChoices(const QString& path) {
    const QSettings s = state(path);
    TimingChoices c;
    c.tagSkip = TagSkipFromInt(s.value(kSkipKey, 0).toInt());
    c.nudgeReplay = s.value(kNudgeReplayKey, true).toBool();
    const double lead = s.value(kReplayLeadKey, 2.0).toDouble();
    // The lead is stored in seconds and returned in milliseconds. A value outside 0–60 keeps the
    // 2000 ms default, so 1.25 gives 1250 and 75 gives 2000.
    if (lead >= 0.0 && lead <= 60.0)
        c.replayLeadMs = int(std::lround(lead * 1000.0));
    return c;
}

TagSkip LoadTagSkip(const QString& path) { return LoadTimingChoices(path).tagSkip; }

void SaveTagSkip(TagSkip skip, const QString& path) {
    state(path).setValue(kSkipKey, TagSkipToInt(skip));
}

bool LoadNudgeReplay(const QString& path) { return LoadTimingChoices(path).nudgeReplay; }

void SaveNudgeReplay(bool on, const QString& path) { state(path).setValue(kNudgeReplayKey, on); }

int LoadReplayLeadMs(const QString& path) { return LoadTimingChoices(path).replayLeadMs; }

} // namespace utamark
