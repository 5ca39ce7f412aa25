#include "settings/settingsstore.h"

#include "settings/timingstate.h"

#include <QSettings>

namespace utamark {

SettingsStore::SettingsStore(QString mainPath, QString stateFolder)
    : mainPath_(std::move(mainPath)), timingPath_(stateFolder + QStringLiteral("/timing.ini")),
      lanePath_(stateFolder + QStringLiteral("/waveform.ini")), values_(DefaultSettings()),
      tagSkip_(LoadTagSkip(timingPath_)), nudgeReplay_(LoadNudgeReplay(timingPath_)),
      replayLeadMs_(LoadReplayLeadMs(timingPath_)) {}

SettingsRead SettingsStore::load(QStringList* problems) {
    values_ = DefaultSettings();
    return LoadOrCreateSettings(mainPath_, values_, problems);
}

bool SettingsStore::apply(const Settings& next, QString* reason) {
    const Settings previous = values_;
    values_ = next;
    const bool saved = SaveSettingsFile(mainPath_, values_, reason);
    emit settingsApplied(previous);
    return saved;
}

bool SettingsStore::saveWithWindowSize(QSize outerSize, QString* reason) {
    return SaveInitFile_Quit(mainPath_, values_, outerSize, reason);
}

void SettingsStore::setTagSkip(TagSkip skip) {
    if (skip == tagSkip_)
        return;
    tagSkip_ = skip;
    SaveTagSkip(skip, timingPath_);
    emit timingChanged();
}

void SettingsStore::setNudgeReplay(bool on) {
    if (on == nudgeReplay_)
        return;
    nudgeReplay_ = on;
    SaveNudgeReplay(on, timingPath_);
    emit timingChanged();
}

QVariant SettingsStore::laneValue(const QString& key, const QVariant& fallback) const {
    return QSettings(lanePath_, QSettings::IniFormat).value(key, fallback);
}

void SettingsStore::setLaneValue(const QString& key, const QVariant& value) {
    QSettings(lanePath_, QSettings::IniFormat).setValue(key, value);
}

} // namespace utamark
