/*
 * Holds the settings in force and sends every change to its file. utamark.ini goes through the
 * settings file functions, timing.ini through the timing state functions, and waveform.ini through
 * a QSettings opened on first use. The timing setters skip unchanged values, save, then emit, so
 * listeners see what is stored.
 */
#include "settings/settingsstore.h"

#include "settings/timingstate.h"

#include <QSettings>

namespace utamark {

SettingsStore::SettingsStore(QString mainPath, QString stateFolder)
    : mainPath_(std::move(mainPath)), timingPath_(stateFolder + QStringLiteral("/timing.ini")),
      lanePath_(stateFolder + QStringLiteral("/waveform.ini")), values_(DefaultSettings()),
      timing_(LoadTimingChoices(timingPath_)) {}

SettingsStore::~SettingsStore() = default;

SettingsRead SettingsStore::load(QStringList* problems) {
    // Resetting first makes any field the file cannot give fall back to its default rather than
    // keep an earlier value.
    values_ = DefaultSettings();
    return LoadOrCreateSettings(mainPath_, values_, problems);
}

bool SettingsStore::apply(const Settings& next, QString* reason) {
    const Settings previous = values_;
    values_ = next;
    const bool saved = SaveSettingsFile(mainPath_, values_, reason);
    // Emitted even when the save failed, because the new values are already in force.
    emit settingsApplied(previous);
    return saved;
}

bool SettingsStore::saveWithWindowSize(QSize outerSize, QString* reason) {
    return SaveInitFile_Quit(mainPath_, values_, outerSize, reason);
}

void SettingsStore::setTagSkip(TagSkip skip) {
    if (skip == timing_.tagSkip)
        return;
    timing_.tagSkip = skip;
    SaveTagSkip(skip, timingPath_);
    emit timingChanged();
}

void SettingsStore::setNudgeReplay(bool on) {
    if (on == timing_.nudgeReplay)
        return;
    timing_.nudgeReplay = on;
    SaveNudgeReplay(on, timingPath_);
    emit timingChanged();
}

QSettings& SettingsStore::lane() const {
    if (!lane_)
        lane_ = std::make_unique<QSettings>(lanePath_, QSettings::IniFormat);
    return *lane_;
}

QVariant SettingsStore::laneValue(const QString& key, const QVariant& fallback) const {
    return lane().value(key, fallback);
}

void SettingsStore::setLaneValue(const QString& key, const QVariant& value) {
    lane().setValue(key, value);
    // sync writes each change to waveform.ini at once.
    lane().sync();
}

} // namespace utamark
