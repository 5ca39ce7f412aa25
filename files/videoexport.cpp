/*
 * Lets the user render the lyrics as a karaoke video. VideoExport::run() builds the starting
 * settings (the last accepted ones, or ones taken from the program settings), shows
 * VideoExportDialog and passes what was accepted to render(). render() runs the render job on a
 * worker thread behind a progress box and reports the outcome. The dialog checks the target, the
 * accompaniment's place against the song and the background image before it lets itself close. A
 * render that cannot write its file brings the dialog back with the same choices.
 */
#include "files/videoexport.h"

#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/playback.h"
#include "editor/viewswitcher.h"
#include "lyrics/document.h"
#include "lyrics/filenames.h"
#include "lyrics/writetarget.h"
#include "ui/karaokestyle.h"
#include "ui/prompts.h"
#include "files/offsetprogress.h"
#include "waveform/offsetfinder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <functional>
#include <cmath>

namespace utamark {

namespace {

const QString kFilterVideo = QStringLiteral("MP4動画(*.mp4)|*.mp4");
// Each filter is a caption followed by its patterns, with the pairs separated by '|'.
const QString kFilterSound = QStringLiteral(
    "音声ファイル(*.wav;*.mp3;*.m4a;*.aac;*.ogg;*.opus;*.flac;*.wma)|"
    "*.wav;*.mp3;*.m4a;*.aac;*.ogg;*.opus;*.flac;*.wma|すべてのファイル(*.*)|*.*");

// Where the accompaniment was found against the song.
QString PlaceText(const VideoRenderSettings& s) {
    // The offset shows with two decimals and the speed with six, as in ずれ -120.50 ms、速さ 1.000040.
    return QStringLiteral("ずれ %1 ms、速さ %2")
        .arg(QString::number(s.audioOffsetMs, 'f', 2), QString::number(s.audioSpeed, 'f', 6));
}
const QString kFilterImage =
    QStringLiteral("画像ファイル(*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp|すべてのファイル(*.*)|*.*");

// The target and why it cannot be written, in the user's words (the system's text, if any, in
// brackets after them).
QString CannotWriteText(const QString& target, const QString& why) {
    return QStringLiteral("書き出し先に書き込めませんでした。\n%1\n%2").arg(target, why);
}

// None and Cancelled give an empty text, since neither is a failure to explain. Every other error
// names the file or the detail that the render reported.
QString Reason(const VideoRenderResult& r, const VideoRenderSettings& s) {
    switch (r.error) {
    case VideoRenderError::None:
    case VideoRenderError::Cancelled:
        break;
    case VideoRenderError::MediaUnreadable:
        return QStringLiteral("曲のファイルを読めませんでした。\n%1\n%2").arg(s.mediaPath, r.detail);
    case VideoRenderError::ImageUnreadable:
        return QStringLiteral("背景の画像を読めませんでした。\n%1").arg(s.imagePath);
    case VideoRenderError::EncoderMissing:
        return QStringLiteral("エンコーダー %1 が見つかりません。").arg(r.detail);
    case VideoRenderError::CannotWrite:
        return CannotWriteText(s.outputPath, r.detail);
    case VideoRenderError::EncodingFailed:
        return QStringLiteral("エンコードに失敗しました。\n%1").arg(r.detail);
    case VideoRenderError::LineTooLong:
        return LineTooLongText(r.detail.toInt());
    case VideoRenderError::ModuleMissing:
        return QStringLiteral("動画を書き出す部品を開けませんでした。\n%1").arg(r.detail);
    case VideoRenderError::AudioUnreadable:
        return QStringLiteral("伴奏のファイルを読めませんでした。\n%1\n%2").arg(s.audioPath, r.detail);
    }
    return QString();
}

// Tells when the window is asked to close, and keeps it open until the caller lets it go.
class WindowCloseWatch final : public QObject {
public:
    // The filter lasts as long as the watch. Made on the stack, it guards the window only until
    // its scope ends.
    WindowCloseWatch(QWidget* window, std::function<void()> asked)
        : window_(window), asked_(std::move(asked)) {
        window_->installEventFilter(this);
    }
    ~WindowCloseWatch() override { window_->removeEventFilter(this); }

protected:
    // Only Close events for the watched window are taken. Ignoring the event and returning true
    // keeps the window open. asked_ runs on every close attempt, including a second one made while
    // cancelling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::Close)
            return false;
        event->ignore();
        asked_();
        return true;
    }

private:
    QWidget* window_;
    std::function<void()> asked_;
};

QString SecondsText(double seconds) {
    // Seconds round up, so 0.2 s shows as 1秒. From a minute on, the seconds are padded to two
    // digits: 125 s gives 2分05秒.
    const int s = int(std::ceil(seconds));
    return s >= 60 ? QStringLiteral("%1分%2秒").arg(s / 60).arg(s % 60, 2, 10, QChar(u'0'))
                   : QStringLiteral("%1秒").arg(s);
}

} // namespace

// Builds the form from the given settings. The widgets' choices are read back only through
// settings(). s_ keeps what the widgets don't hold: the media path, the background colour, and the
// accompaniment's offset and speed.
VideoExportDialog::VideoExportDialog(Prompts& prompts, const VideoRenderSettings& initial,
                                     QWidget* parent)
    : QDialog(parent), prompts_(prompts), s_(initial) {
    setObjectName(QStringLiteral("frmRenderVideo"));
    setWindowTitle(kRenderVideoTitle);
    auto* form = new QFormLayout;

    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("cboVideoSize"));
    size_->addItem(QStringLiteral("1280×720"), QSize(1280, 720));
    size_->addItem(QStringLiteral("1920×1080"), QSize(1920, 1080));
    // Any height other than 1080 selects 1280×720.
    size_->setCurrentIndex(s_.size.height() == 1080 ? 1 : 0);
    form->addRow(QStringLiteral("大きさ(&S):"), size_);

    rate_ = new QComboBox(this);
    rate_->setObjectName(QStringLiteral("cboVideoRate"));
    rate_->addItem(QStringLiteral("30 fps"), 30);
    rate_->addItem(QStringLiteral("60 fps"), 60);
    // Only 60 selects 60 fps; any other rate shows as 30.
    rate_->setCurrentIndex(s_.fps == 60 ? 1 : 0);
    form->addRow(QStringLiteral("フレームレート(&R):"), rate_);

    auto* backs = new QVBoxLayout;
    auto* group = new QButtonGroup(this);
    media_ = new QRadioButton(QStringLiteral("曲の映像(&M)（映像のない曲は背景色）"), this);
    media_->setObjectName(QStringLiteral("optBackMedia"));
    color_ = new QRadioButton(QStringLiteral("単色(&C)"), this);
    color_->setObjectName(QStringLiteral("optBackColor"));
    image_ = new QRadioButton(QStringLiteral("画像(&I)"), this);
    image_->setObjectName(QStringLiteral("optBackImage"));
    // The group makes the three background buttons exclusive.
    for (QRadioButton* b : {media_, color_, image_})
        group->addButton(b);
    colorButton_ = new QPushButton(this);
    colorButton_->setObjectName(QStringLiteral("cmdBackColor"));
    colorButton_->setFixedWidth(60);
    imagePath_ = new QLineEdit(s_.imagePath, this);
    imagePath_->setObjectName(QStringLiteral("txtBackImage"));
    imageButton_ = new QPushButton(QStringLiteral("参照..."), this);
    imageButton_->setObjectName(QStringLiteral("cmdBackImage"));
    backs->addWidget(media_);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(color_);
    colorRow->addWidget(colorButton_);
    colorRow->addStretch();
    backs->addLayout(colorRow);
    auto* imageRow = new QHBoxLayout;
    imageRow->addWidget(image_);
    imageRow->addWidget(imagePath_, 1);
    imageRow->addWidget(imageButton_);
    backs->addLayout(imageRow);
    form->addRow(QStringLiteral("背景:"), backs);
    switch (s_.background) {
    case VideoBackground::Media:
        media_->setChecked(true);
        break;
    case VideoBackground::Color:
        color_->setChecked(true);
        break;
    case VideoBackground::Image:
        image_->setChecked(true);
        break;
    }

    // The sound the video plays, when not the media's own: an off-vocal, placed by itself.
    auto* audioRow = new QHBoxLayout;
    audio_ = new QLineEdit(s_.audioPath, this);
    audio_->setObjectName(QStringLiteral("txtAccompaniment"));
    audio_->setPlaceholderText(QStringLiteral("（空欄なら曲の音声）"));
    auto* audioButton = new QPushButton(QStringLiteral("参照..."), this);
    audioButton->setObjectName(QStringLiteral("cmdAccompaniment"));
    audioRow->addWidget(audio_, 1);
    audioRow->addWidget(audioButton);
    // Found again on accepting: the media may have changed since the last render.
    audioPlace_ = new QLabel(this);
    audioPlace_->setObjectName(QStringLiteral("lblAccompanimentPlace"));
    auto* audioRows = new QVBoxLayout;
    audioRows->addLayout(audioRow);
    audioRows->addWidget(audioPlace_);
    form->addRow(QStringLiteral("伴奏（オフボーカル）:"), audioRows);
    connect(audioButton, &QPushButton::clicked, this, [this] {
        // A chosen file is placed at once, so the user sees whether it matches before rendering.
        const QString path = prompts_.openFileName(audio_->text(), kFilterSound);
        if (!path.isEmpty()) {
            audio_->setText(path);
            placeAccompaniment();
        }
    });
    // Editing the path clears only the label. placedPath_ is kept, so typing the placed path back
    // does not search again in done().
    connect(audio_, &QLineEdit::textChanged, this, [this] { audioPlace_->clear(); });

    auto* targetRow = new QHBoxLayout;
    target_ = new QLineEdit(s_.outputPath, this);
    target_->setObjectName(QStringLiteral("txtVideoTarget"));
    auto* targetButton = new QPushButton(QStringLiteral("参照..."), this);
    targetButton->setObjectName(QStringLiteral("cmdVideoTarget"));
    targetRow->addWidget(target_, 1);
    targetRow->addWidget(targetButton);
    // A row made of a layout gets a label without a buddy, which would show its "&" as is.
    auto* targetLabel = new QLabel(QStringLiteral("書き出し先(&F):"), this);
    targetLabel->setBuddy(target_);
    form->addRow(targetLabel, targetRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("書き出す"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // Both buttons end in done(), where the checks on accepting run.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(colorButton_, &QPushButton::clicked, this, [this] {
        // The chosen colour goes into s_ at once and selects the colour background. refresh() then
        // repaints the swatch.
        if (const std::optional<QColor> c = prompts_.color(s_.backgroundColor)) {
            s_.backgroundColor = *c;
            color_->setChecked(true);
            refresh();
        }
    });
    connect(imageButton_, &QPushButton::clicked, this, [this] {
        const QString path = prompts_.openFileName(imagePath_->text(), kFilterImage);
        if (!path.isEmpty()) {
            // A chosen image path is shown with the platform's separators.
            imagePath_->setText(QDir::toNativeSeparators(path));
            image_->setChecked(true);
        }
    });
    connect(targetButton, &QPushButton::clicked, this, [this] {
        const QString path = prompts_.saveFileName(target_->text(), kFilterVideo, true);
        if (!path.isEmpty())
            target_->setText(path);
    });
    refresh();
}

void VideoExportDialog::refresh() {
    // The button itself is the swatch; its background is set to the colour's #rrggbb name.
    colorButton_->setStyleSheet(
        QStringLiteral("background-color: %1").arg(s_.backgroundColor.name()));
}

// Finds the accompaniment named in the box against the song. On a match, its offset and speed go
// into s_, and placedPath_ records which path they belong to. Cancelling, a read failure or no
// match clears placedPath_, so the path is searched again next time, and returns false.
bool VideoExportDialog::placeAccompaniment() {
    const QString path = audio_->text().trimmed();
    const OffsetResult r = FindOffsetShowingProgress(this, kRenderVideoTitle, s_.mediaPath, path);
    if (r.status == OffsetResult::Status::Cancelled) {
        placedPath_.clear();
        audioPlace_->clear();
        return false;
    }
    QString problem;
    if (r.status == OffsetResult::Status::ReferenceFailed)
        problem = QStringLiteral("曲のファイルを読めませんでした。\n%1\n%2").arg(s_.mediaPath, r.error);
    else if (r.status == OffsetResult::Status::OtherFailed)
        problem = QStringLiteral("伴奏のファイルを読めませんでした。\n%1\n%2").arg(path, r.error);
    else if (!r.matched())
        problem = kNotSameMusicText + QStringLiteral("\n") + path;
    if (!problem.isEmpty()) {
        placedPath_.clear();
        audioPlace_->setText(kNotSameMusicText);
        prompts_.message(PromptIcon::Warning, kRenderVideoTitle, problem, PromptButtons::Ok);
        return false;
    }
    // These values reach the render through settings(), which copies s_.
    s_.audioOffsetMs = r.offsetMs;
    s_.audioSpeed = r.speed;
    placedPath_ = path;
    audioPlace_->setText(PlaceText(s_));
    return true;
}

VideoRenderSettings VideoExportDialog::settings() const {
    VideoRenderSettings s = s_;
    // The path is trimmed as in placeAccompaniment(), so the two compare equal in done().
    s.audioPath = audio_->text().trimmed();
    s.size = size_->currentData().toSize();
    s.fps = rate_->currentData().toInt();
    // Image is chosen whenever neither of the other two buttons is checked.
    s.background = media_->isChecked()   ? VideoBackground::Media
                   : color_->isChecked() ? VideoBackground::Color
                                         : VideoBackground::Image;
    s.imagePath = imagePath_->text();
    s.outputPath = target_->text();
    return s;
}

// The checks run only on accepting, in this order: a target name, a target that can be written and
// is none of the inputs, a placed accompaniment, and an existing image when one is chosen. Each
// failure shows a warning and returns without closing the dialog. Rejecting closes at once.
void VideoExportDialog::done(int result) {
    if (result == QDialog::Accepted) {
        // Nothing to render into, or no picture to put behind: the dialog stays.
        const VideoRenderSettings s = settings();
        if (s.outputPath.trimmed().isEmpty()) {
            prompts_.message(PromptIcon::Warning, kRenderVideoTitle,
                             QStringLiteral("書き出し先のファイル名を指定してください。"),
                             PromptButtons::Ok);
            return;
        }
        // A place that cannot take the file is said before the render, which may be long.
        const WriteTarget target =
            CheckWriteTarget(s.outputPath, {s.mediaPath, s.imagePath, s.audioPath, lyricsPath_});
        if (!target.ok()) {
            prompts_.message(PromptIcon::Warning, kRenderVideoTitle,
                             CannotWriteText(s.outputPath, target.refusal), PromptButtons::Ok);
            return;
        }
        // An accompaniment plays only where it matches the song.
        if (!s.audioPath.isEmpty() && s.audioPath != placedPath_ && !placeAccompaniment())
            return;
        // The image file is checked only when it is the chosen background; a path left in the box
        // otherwise does not matter.
        if (s.background == VideoBackground::Image && !QFileInfo(s.imagePath).isFile()) {
            prompts_.message(PromptIcon::Warning, kRenderVideoTitle,
                             QStringLiteral("背景の画像ファイルを指定してください。"),
                             PromptButtons::Ok);
            return;
        }
    }
    QDialog::done(result);
}

VideoExport::VideoExport(EditorParts& parts, PlaybackController& playback)
    : QObject(&parts.window), parts_(parts), playback_(playback) {
}

void VideoExport::registerCommands(CommandTable& commands) {
    // It needs a song.
    commands.add({QStringLiteral("mnuRenderVideo"), kRenderVideoCaption, {}, [this] { run(); },
                  [this] { return !playback_.mediaPath().isEmpty(); }, {}});
}

// Gives true only when a render finished with ok(); closing the dialog gives false.
bool VideoExport::run() {
    const Settings& settings = parts_.settings;
    // The media path and the style are always taken fresh, since either may have changed since the
    // last render.
    VideoRenderSettings s = last_.value_or(VideoRenderSettings{});
    s.mediaPath = playback_.mediaPath();
    s.style = KaraokeStyleFrom(settings);
    // The colour and the target are proposed only the first time; after that, the last accepted
    // ones come back.
    if (!last_) {
        s.backgroundColor = BgrToColor(settings.PreviewBackColor);
        const QString proposed = ProposedExportName(parts_.doc.state, settings.LyricsFolder, QStringLiteral(".mp4"));
        // A proposed name without a slash is a bare file name, so it is put in the folder
        // DialogFolder gives.
        s.outputPath = proposed.contains(u'/')
                           ? proposed
                           : DialogFolder(QString(), parts_.doc.state.LyricsPath, s.mediaPath) +
                                 proposed;
    }
    // A render that could not write its file brings the choices back, to pick another place.
    for (;;) {
        // A new dialog is made on each pass and filled with s, so a failed write comes back with
        // every choice kept.
        VideoExportDialog dialog(parts_.prompts, s, &parts_.window);
        dialog.setLyricsPath(parts_.doc.state.LyricsPath);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        s = dialog.settings();
        // last_ is set before rendering, so a render that fails or is cancelled still keeps the
        // choices for next time.
        last_ = s;
        const VideoRenderResult r = render(s);
        // Only CannotWrite goes round again; any other result, a cancel included, ends the
        // command.
        if (r.error != VideoRenderError::CannotWrite)
            return r.ok();
    }
}

VideoRenderResult VideoExport::render(const VideoRenderSettings& s) {
    // Leaving the text view and entering it again makes the cells take in the typed text, while
    // the user stays in the text view.
    if (parts_.views.activeView() == ViewMode::Text) {
        // The cells take in what was typed in the text view, as the exports do.
        parts_.views.enterStandardView();
        parts_.views.enterTextView();
    }
    // The lyrics file is an input too: a video written over it would take the user's work.
    if (const WriteTarget target =
            CheckWriteTarget(s.outputPath,
                             {s.mediaPath, s.imagePath, s.audioPath, parts_.doc.state.LyricsPath});
        !target.ok()) {
        // The refusal is shown and then returned as a CannotWrite result, so run() brings the
        // dialog back.
        VideoRenderResult refused;
        refused.error = VideoRenderError::CannotWrite;
        refused.detail = target.refusal;
        parts_.prompts.message(PromptIcon::Critical, kRenderVideoTitle, Reason(refused, s),
                               PromptButtons::Ok);
        return refused;
    }
    // The job is made before the worker starts and is destroyed only when render() returns, after
    // the worker has been waited for.
    const std::unique_ptr<VideoRenderJob> job =
        CreateVideoRenderJob(SungLinesOf(parts_.doc), SongTitle(parts_.doc), s);
    std::atomic<double> done{0.0};
    VideoRenderResult result;

    QProgressDialog progress(&parts_.window);
    progress.setObjectName(QStringLiteral("frmRenderProgress"));
    progress.setWindowTitle(kRenderVideoTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setRange(0, 100);
    // The box shows at once. With auto close and auto reset off, it neither hides nor resets when
    // its value reaches 100 before the job has returned.
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setCancelButtonText(QStringLiteral("キャンセル"));
    progress.setLabelText(QStringLiteral("書き出しています… 0%"));
    progress.setMinimumWidth(360);

    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> ran{false};
    // The worker writes result and then ran; the GUI thread reads both only after wait().
    QThread* worker = QThread::create([&] {
        result = job->run([&](double d) { done = d; });
        ran = true;
    });
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    bool cancelling = false;
    // Once cancelling is set, the ticks stop overwriting the cancelling label.
    connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelling = true;
        job->cancel();
        progress.setLabelText(QStringLiteral("キャンセルしています…"));
    });
    QTimer tick;
    tick.setInterval(100);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (cancelling)
            return;
        const double d = done;
        progress.setValue(int(d * 100));
        QString text = QStringLiteral("書き出しています… %1%").arg(int(d * 100));
        // The time left is the elapsed time scaled by what remains over what is done. For example,
        // 30 s at d = 0.25 gives 30 × 0.75 / 0.25 = 90 s. Below 2%, no estimate is shown.
        if (d > 0.02)
            text += QStringLiteral("　残り約") + SecondsText(clock.elapsed() / 1000.0 * (1 - d) / d);
        progress.setLabelText(text);
    });
    // Closing the window stops the render first; the window closes once the render has gone.
    bool closeAsked = false;
    // A close cancels the job as the cancel button does, and closeAsked records that the close
    // must be carried out later.
    WindowCloseWatch watch(&parts_.window, [&] {
        closeAsked = cancelling = true;
        job->cancel();
        progress.setLabelText(QStringLiteral("キャンセルしています…"));
    });
    worker->start();
    tick.start();
    progress.show();
    loop.exec();
    // The loop also ends when the program is told to quit: the render must not outlive it.
    const bool quitAsked = !ran;
    // When the loop ended before the worker set ran, the job is cancelled so that the wait below
    // does not last a whole render.
    if (quitAsked)
        job->cancel();
    // The worker must be over before the locals it uses go out of scope; it is deleted only after
    // the wait.
    worker->wait();
    delete worker;
    tick.stop();
    progress.close();

    if (closeAsked || quitAsked) {
        // Nobody is left to read a message; the close asked for goes on (with its own checks).
        if (closeAsked)
            QTimer::singleShot(0, &parts_.window, [w = &parts_.window] { w->close(); });
        // No message is shown here; the caller gets the result as it stands, Cancelled for
        // example.
        return result;
    }
    // Success, a cancel and a failure each get their own message; Reason gives the failure's text.
    if (result.ok())
        parts_.prompts.message(PromptIcon::Information, kRenderVideoTitle,
                               QStringLiteral("カラオケ動画を書き出しました。\n") + s.outputPath,
                               PromptButtons::Ok);
    else if (result.error == VideoRenderError::Cancelled)
        parts_.prompts.message(PromptIcon::Information, kRenderVideoTitle,
                               QStringLiteral("書き出しをキャンセルしました。ファイルは作られていません。"),
                               PromptButtons::Ok);
    else
        parts_.prompts.message(PromptIcon::Critical, kRenderVideoTitle, Reason(result, s),
                               PromptButtons::Ok);
    return result;
}

} // namespace utamark
