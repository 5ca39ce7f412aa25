#pragma once

#include <QFrame>
#include <QString>
#include <cstdint>

class QAction;
class QLabel;
class QToolBar;

namespace utamark {

class DragTipSlider;

// The transport area at the top of the main window ("Frame1"): the transport toolbar, the
// volume slider, the playback-rate slider, the time display (current time / total time, the
// media name and the playback speed) and the seek bar.
//
// The panel only shows and asks: it never talks to the player. The main window turns its
// signals into player calls and feeds the player's position reports to showPosition().
//
// The current-time label is what the tag keys store and what the preview reads, so every
// position report has to pass through showPosition().
class TransportPanel final : public QFrame {
    Q_OBJECT

public:
    explicit TransportPanel(QWidget* parent = nullptr);

    QLabel* currentTimeLabel() const { return label1_; }     // "Label1"
    // The position the current-time label shows, in ms (before ShownMsec's rounding).
    std::int64_t shownMsec() const { return shownMsec_; }
    QLabel* totalTimeLabel() const { return label2_; }       // "Label2"
    QLabel* mediaNameLabel() const { return label4_; }       // "Label4"
    DragTipSlider* seekBar() const { return slider1_; }      // "Slider1", milliseconds
    DragTipSlider* volumeSlider() const { return slider2_; } // "Slider2", 0 loudest .. 10 silent
    DragTipSlider* rateSlider() const { return slider3_; }   // "Slider3", 0 = 100 % .. 5 = 50 %
    QLabel* speedLabel() const { return speedLabel_; }       // "SpeedLabel", in the display
    QLabel* loopLabel() const { return loopLabel_; }         // "LoopLabel", in the display
    QToolBar* transportToolBar() const { return toolbar2_; } // "Toolbar2"

    // A position report of the player: seek bar at the position in whole milliseconds (halves
    // to even), its tool tip and drag text the tag of that value, the current-time label its
    // time text. Emits nothing.
    void showPosition(double seconds);
    // The stop command's display: current time "00:00:00", seek bar at 0. The seek bar's tool
    // tip keeps its last text until the next position report or move.
    void resetPosition();

    // An opened media file: total-time text, media name (caption and tool tip) and the seek
    // bar's range 0..durationMs. The current time is left to the next position report.
    void setMedia(const QString& name, const QString& durationText, int durationMs);
    // No media: name cleared, both times "00:00:00", seek bar range 0..0.
    void clearMedia();

    // Player volume in hundredths of a decibel for a volume-slider value (0..10); the values
    // 0, 1 and 2 all give full volume.
    static int VolumeForLevel(int v);
    int currentVolume() const;
    // Emits volumeChanged(currentVolume()) as a move of the volume slider would, for a player
    // that has just opened a file and starts at full volume.
    void applyVolume();

    // The playback rate in percent for a rate-slider value: 100 - 10 v.
    static int RateForLevel(int v);
    static constexpr int kSlowestRateLevel = 5; // 50 %
    int currentRate() const;
    // Moves the rate slider to `level` (clamped to the slider's range) and acts as a move of the
    // slider by the user would, focus return included; the speed keys step through it.
    void setRateLevel(int level);
    // Emits rateChanged(currentRate()) without moving anything, for a player that has just
    // opened a file and starts at normal speed.
    void applyRate();

    // A line loops: "ループ" shows in the display, beside the speed, while it does.
    void setLooping(bool looping);

    // The main window's resize: the panel is as wide as the window's inner width plus 200 twips
    // (it starts 120 twips left of the window), and the toolbar reaches to the window's outer
    // width. Pixels.
    void stretchToWindow(int innerWidth, int outerWidth);

signals:
    // The transport toolbar's buttons, told apart by their captions.
    void playClicked();
    void pauseClicked();
    void stopClicked();
    void rewindClicked();
    void forwardClicked();

    // The user moved the seek bar; while the thumb is dragged, once for every step.
    void seekRequested(double seconds);
    // The user moved the volume slider; hundredths of a decibel, as VolumeForLevel.
    void volumeChanged(int centiDecibels);
    // The user moved the rate slider, or a speed key stepped it.
    void rateChanged(int percent);
    // A click on the time display.
    void displayClicked();
    // After each move of the seek bar, the volume slider or the rate slider, once the move's
    // own signal has been handled: the keyboard belongs back on the view, where the tag keys
    // are received. (After a rate move the view is the cell canvas whatever view is active.)
    void focusReturnRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTimeDisplay();
    void buildToolBar();
    void layoutTimeDisplay();
    void fitToolBarButtons(int width);
    void onToolBarAction(QAction* action);
    void onSeekMoved(int msec);
    void onVolumeMoved();
    void onRateMoved(int level);
    void setTimeText(QLabel* label, const QString& text);

    QToolBar* toolbar2_ = nullptr;
    DragTipSlider* slider1_ = nullptr;
    DragTipSlider* slider2_ = nullptr;
    DragTipSlider* slider3_ = nullptr;
    QFrame* picture3_ = nullptr;
    QWidget* line1_ = nullptr;
    QLabel* label1_ = nullptr;
    std::int64_t shownMsec_ = 0;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QLabel* loopLabel_ = nullptr;

    int timeLabelWidth_ = 0; // the widest of "00:00:00" and both times, in the display font
    int outerWidth_ = 0;     // of the main window, once it has stretched the panel
    bool displayPressed_ = false;
};

} // namespace utamark
