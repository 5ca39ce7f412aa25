#pragma once
// The latency test: plays a click track through the media engine, takes a key press on each
// click, shows how late (or early) the presses came and offers the input correction that
// cancels it, stored as every other setting is.

#include "editor/editorparts.h"
#include "player/mediaplayer.h"
#include "settings/latencycalibration.h"

#include <QDialog>
#include <QTemporaryDir>
#include <memory>

class QLabel;
class QPushButton;

namespace utamark {

class BeatMark;
class CommandTable;
class PlaybackController;

class LatencyDialog final : public QDialog {
    Q_OBJECT
public:
    LatencyDialog(EditorParts& parts, MediaPlayer::Output output, QWidget* parent = nullptr);
    ~LatencyDialog() override;

    // Writes the click track and plays it from the start; false when it cannot be played.
    bool start();
    // A press at this position of the click track, seconds (the Space key gives the player's
    // position at the key).
    void recordPress(double seconds);
    // Sets InputCorrection to the result's correction through the settings' own save path;
    // false when there is no result yet.
    bool applyCorrection();

    const LatencyCalibration& calibration() const { return calibration_; }
    MediaPlayer* player() { return player_.get(); }
    QString resultText() const;

    // A position report of the click track: the beat mark flashes for each click as it sounds
    // and the count of clicks and presses follows.
    void showPosition(double seconds);
    bool beatLit() const;
    // "クリック 3 / 16　押した回数 2"
    QString progressText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void showResult();

    EditorParts& parts_;
    MediaPlayer::Output output_;
    LatencyCalibration calibration_;
    QTemporaryDir trackDir_;
    std::unique_ptr<MediaPlayer> player_;
    QLabel* result_;
    QLabel* progress_;
    BeatMark* beat_;
    double position_ = -1; // of the last report; none before the track plays
    QPushButton* start_;
    QPushButton* apply_;
};

// "入力遅れの測定(&L)..." in the Tools menu, as mnuLatency. The editor's playback pauses while
// the test plays.
void RegisterLatencyCommand(CommandTable& commands, EditorParts& parts,
                            PlaybackController& playback);

} // namespace utamark
