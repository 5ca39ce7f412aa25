/*
 * Runs the input-latency test. start writes the calibration's click track into a temporary folder
 * and plays it through a MediaPlayer made on first use. The player's position reports light the
 * beat mark and update the counts, and each Space press while it runs records the player's
 * position in the calibration. When the track completes or a press is recorded, showResult
 * refreshes the text and enables Apply once the calibration has a result. Applying stores the
 * correction through ApplyNewSettings, and closing the dialog destroys the player.
 */
#include "settingsui/latencydialog.h"

#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "settingsui/settingscommands.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace utamark {

namespace {

QString signedMs(double ms) {
    // Rounds to whole milliseconds and puts a plus only before positive values: 12.6 gives "+13",
    // -4.4 gives "-4" and 0.3 gives "0".
    const long rounded = std::lround(ms);
    return (rounded > 0 ? QStringLiteral("+%1") : QStringLiteral("%1")).arg(rounded);
}

} // namespace

// A lamp that lights as each click sounds: the user sees the beat the presses are measured
// against, and that the test is running at all when the sound is low.
class BeatMark final : public QWidget {
public:
    explicit BeatMark(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("LatencyBeat"));
        setFixedSize(32, 32);
    }
    void setLit(bool lit) {
        // Repaints only when the state changes, so repeated reports of the same state cost no
        // repaint.
        if (lit == lit_)
            return;
        lit_ = lit;
        update();
    }
    bool lit() const { return lit_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(80, 80, 80), 2));
        // Orange when lit, dark grey when off; the circle is inset by 3 pixels so the 2-pixel pen
        // is not clipped at the widget's edge.
        p.setBrush(lit_ ? QColor(255, 150, 30) : QColor(60, 60, 60));
        p.drawEllipse(rect().adjusted(3, 3, -3, -3));
    }

private:
    bool lit_ = false;
};

LatencyDialog::LatencyDialog(EditorParts& parts, MediaPlayer::Output output, QWidget* parent)
    : QDialog(parent), parts_(parts), output_(output) {
    setObjectName(QStringLiteral("LatencyDialog"));
    setWindowTitle(QStringLiteral("入力遅れの測定"));

    // The count in the text is the number of click times the calibration holds, so it follows the
    // track.
    auto* intro = new QLabel(
        QStringLiteral("「開始」を押すと、クリック音が %1 回鳴ります。\n"
                       "クリックが聞こえたら、そのたびにスペースキーを押してください。\n"
                       "押すのが遅れた分（音が届くまでの遅れも含みます）を入力補正で打ち消します。")
            .arg(calibration_.clickTimes().size()),
        this);
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("LatencyResult"));
    // Three lines of height are reserved so the window keeps its size when the three-line result
    // replaces the one-line current value.
    result_->setMinimumHeight(result_->fontMetrics().height() * 3);
    beat_ = new BeatMark(this);
    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("LatencyProgress"));

    start_ = new QPushButton(QStringLiteral("開始(&S)"), this);
    start_->setObjectName(QStringLiteral("LatencyStart"));
    apply_ = new QPushButton(QStringLiteral("入力補正に設定(&A)"), this);
    apply_->setObjectName(QStringLiteral("LatencyApply"));
    apply_->setEnabled(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(start_, QDialogButtonBox::ActionRole);
    buttons->addButton(apply_, QDialogButtonBox::ActionRole);
    // Space is the key of the test: no button may take it as a click.
    for (QPushButton* b : buttons->findChildren<QPushButton*>()) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    // The dialog itself takes focus so that its keyPressEvent receives Space.
    setFocusPolicy(Qt::StrongFocus);

    connect(start_, &QPushButton::clicked, this, [this] { start(); });
    connect(apply_, &QPushButton::clicked, this, [this] { applyCorrection(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    auto* beatRow = new QHBoxLayout;
    beatRow->addWidget(beat_);
    beatRow->addWidget(progress_, 1);
    layout->addLayout(beatRow);
    layout->addWidget(result_);
    layout->addWidget(buttons);
    // Before any test has run this shows the current correction and zero counts.
    showResult();
}

LatencyDialog::~LatencyDialog() = default;

bool LatencyDialog::start() {
    // Every start begins a fresh measurement: earlier presses are dropped, and the position is
    // reset so no clicks count as played until the first report.
    calibration_.clear();
    position_ = -1;
    beat_->setLit(false);
    showResult();
    const QString path = trackDir_.filePath(QStringLiteral("clicks.wav"));
    QFile file(path);
    // The track is rewritten on each start. If the temporary folder could not be made or the write
    // fails, nothing plays and false is returned.
    if (!trackDir_.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(calibration_.clickTrackWav()) < 0 || !file.flush())
        return false;
    file.close();
    // The player and its connections are made once and reused by later starts.
    if (!player_) {
        player_ = std::make_unique<MediaPlayer>(output_);
        connect(player_.get(), &MediaPlayer::Complete, this, &LatencyDialog::showResult);
        connect(player_.get(), &MediaPlayer::ChangePosition, this, &LatencyDialog::showPosition);
    }
    if (!player_->OpenFile(path))
        return false;
    player_->Play();
    // Focus is put on the dialog so the Space presses reach keyPressEvent.
    setFocus(Qt::OtherFocusReason);
    return true;
}

void LatencyDialog::recordPress(double seconds) {
    calibration_.addPress(seconds);
    showResult();
}

bool LatencyDialog::applyCorrection() {
    const auto r = calibration_.result();
    if (!r)
        return false;
    Settings changed = parts_.settings;
    changed.InputCorrection = std::int16_t(r->correctionMs);
    ApplyNewSettings(parts_, changed);
    showResult();
    return true;
}

void LatencyDialog::showPosition(double seconds) {
    position_ = seconds;
    beat_->setLit(calibration_.flashing(seconds));
    progress_->setText(progressText());
}

bool LatencyDialog::beatLit() const { return beat_->lit(); }

QString LatencyDialog::progressText() const {
    // Before the first position report no clicks count as played.
    const int played = position_ < 0 ? 0 : calibration_.clicksPlayed(position_);
    return QStringLiteral("クリック %1 / %2　押した回数 %3")
        .arg(played)
        .arg(calibration_.clickTimes().size())
        .arg(calibration_.pressCount());
}

QString LatencyDialog::resultText() const {
    const auto r = calibration_.result();
    if (!r)
        return QStringLiteral("現在の入力補正：%1 ms").arg(parts_.settings.InputCorrection);
    return QStringLiteral("平均のずれ：%1 ms　ばらつき：%2 ms\n"
                          "数えた回数：%3　外れ（%4 ms 超）：%5\n"
                          "おすすめの入力補正：%6 ms（現在 %7 ms）")
        .arg(signedMs(r->meanMs))
        .arg(std::lround(r->spreadMs))
        .arg(r->used)
        .arg(int(LatencyCalibration::kOutlierMs))
        .arg(r->outliers)
        .arg(r->correctionMs)
        .arg(parts_.settings.InputCorrection);
}

void LatencyDialog::showResult() {
    result_->setText(resultText());
    progress_->setText(progressText());
    apply_->setEnabled(calibration_.result().has_value());
}

void LatencyDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        // Auto-repeated presses from holding Space are ignored, and presses count only while the
        // player is running. Space is consumed either way, so it never reaches the dialog's own
        // key handling.
        if (!event->isAutoRepeat() && player_ && player_->state() == PlayState::Running)
            recordPress(player_->CurrentPosition());
        return;
    }
    QDialog::keyPressEvent(event);
}

void LatencyDialog::done(int result) {
    // The clicks stop with the dialog.
    player_.reset();
    QDialog::done(result);
}

void RegisterLatencyCommand(CommandTable& commands, EditorParts& parts,
                            PlaybackController& playback) {
    commands.add({QStringLiteral("mnuLatency"), QStringLiteral("入力遅れの測定(&L)..."), {},
                  [&parts, &playback] {
                      // The editor's playback pauses first so only the clicks are heard. The
                      // dialog plays through the same output as that playback.
                      playback.pause();
                      LatencyDialog dialog(parts, playback.output(), &parts.window);
                      dialog.exec();
                  },
                  {}, {}});
}

} // namespace utamark
