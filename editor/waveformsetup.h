#pragma once
// Puts the waveform lane into the editor: above the cells in the standard view, fed by a
// loader that decodes each media file as it is opened, with "波形(&W)" in the View menu to hide
// it, "追従(&F)" to follow playback and "スペクトログラム(&R)" to show the spectrogram instead
// of the waveform (the last two also on the lane's context menu), and "オンセットに合わせる(&O)"
// in the Tools menu to snap the current cell's tag to the nearest onset.

#include <QObject>

namespace utamark {

class CommandTable;
class MainWindow;
class PlaybackController;
class SettingsStore;
class WaveformLane;
class WaveformLoader;

class WaveformSetup final : public QObject {
    Q_OBJECT
public:
    // Owned by the window.
    WaveformSetup(MainWindow& window, PlaybackController& playback, SettingsStore& store);

    WaveformLane& lane() { return *lane_; }
    WaveformLoader& loader() { return *loader_; }
    // Snaps the current cell's tag to the nearest onset within its neighbours, as one undo
    // step; false when there is nothing to snap to.
    bool snapCurrentTag();
    // mnuWaveform, mnuLaneFollow, mnuSpectrogram (toggles remembered in waveform.ini) and
    // mnuSnapOnset ("オンセットに合わせる", in the standard view).
    void registerCommands(CommandTable& commands);

    // What the player tells the lane (connected by the editor context).
    void mediaOpened(const QString& path);
    void mediaClosed();
    void showPosition(double seconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setShown(bool shown);
    bool spectrogram() const;
    void setSpectrogram(bool on);

    MainWindow& window_;
    PlaybackController& playback_;
    SettingsStore& store_;
    WaveformLane* lane_;
    WaveformLoader* loader_;
    bool shown_ = true;
};

// The one call that adds the lane to a window.
WaveformSetup* installWaveformLane(MainWindow& window, PlaybackController& playback,
                                  SettingsStore& store);

} // namespace utamark
