#pragma once
// The user's settings as one store, owned by the editor's composition root: utamark.ini (the
// 25 lines other versions read too), timing.ini (how the tag keys, replays and nudges behave)
// and waveform.ini (how the lane looks), each kept on disk as it always was. Whatever changes a
// value goes through the store; whatever shows one follows its signals, connected in the root.

#include "lyrics/tagskip.h"
#include "settings/settings.h"
#include "settings/settingsfile.h"
#include "settings/timingstate.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace utamark {

class SettingsStore final : public QObject {
    Q_OBJECT
public:
    // utamark.ini at `mainPath`; timing.ini and waveform.ini in `stateFolder`.
    SettingsStore(QString mainPath, QString stateFolder);
    ~SettingsStore() override;

    const QString& mainPath() const { return mainPath_; }
    // utamark.ini's values in force.
    Settings& values() { return values_; }
    const Settings& values() const { return values_; }

    // Reads utamark.ini, creating it when missing. Values the file does not give, or gives in a
    // form that cannot be read (named in `problems`), are the defaults: a missing or read-only
    // file must not leave the views with zero-sized fonts or black on black.
    SettingsRead load(QStringList* problems);
    // The values in force become `next` and are written to utamark.ini; they hold for this run
    // even when the file cannot be written (false, with the reason). Emits settingsApplied.
    bool apply(const Settings& next, QString* reason = nullptr);
    // At quit, with the window's outer size for the next start; false with the reason.
    bool saveWithWindowSize(QSize outerSize, QString* reason = nullptr);

    // timing.ini, read when the store is made and written at every change: the cells the tag
    // keys pass, whether a nudge replays (on when not stored), how far before a tag a replay
    // starts (2 s when not stored or out of 0–60 s).
    TagSkip tagSkip() const { return timing_.tagSkip; }
    void setTagSkip(TagSkip skip);
    bool nudgeReplay() const { return timing_.nudgeReplay; }
    void setNudgeReplay(bool on);
    int replayLeadMs() const { return timing_.replayLeadMs; }

    // waveform.ini, by key ("lane/shown", …): read once, written at every change.
    QVariant laneValue(const QString& key, const QVariant& fallback) const;
    void setLaneValue(const QString& key, const QVariant& value);

signals:
    // New values of utamark.ini are in force; `previous` were before.
    void settingsApplied(const Settings& previous);
    // A value of timing.ini changed.
    void timingChanged();

private:
    QString mainPath_;
    QString timingPath_;
    QString lanePath_;
    QSettings& lane() const;

    Settings values_;
    TimingChoices timing_;
    mutable std::unique_ptr<QSettings> lane_; // made on first use
};

} // namespace utamark
