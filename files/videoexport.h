#pragma once
// "カラオケ動画を書き出す(&V)…" in the File menu: a dialog for the video's size, frame rate,
// background and file, then the render on a worker thread behind a progress dialog with the
// share done, the time left and キャンセル. The document is only read, from a copy taken when
// the render starts.

#include "editor/editorparts.h"
#include "render/videorender.h"

#include <QDialog>
#include <QObject>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace utamark {

class PlaybackController;

inline const QString kRenderVideoCaption = QStringLiteral("カラオケ動画を書き出す(&V)…");
inline const QString kRenderVideoTitle = QStringLiteral("カラオケ動画を書き出す");

// The choices of a render, as the dialog shows them. Its controls are named for the tests.
class VideoExportDialog final : public QDialog {
    Q_OBJECT
public:
    VideoExportDialog(Prompts& prompts, const VideoRenderSettings& initial, QWidget* parent);
    VideoRenderSettings settings() const;
    // The open lyrics file, which the video must not be written over.
    void setLyricsPath(const QString& path) { lyricsPath_ = path; }

protected:
    void done(int result) override;

private:
    void refresh();
    // Finds where the accompaniment lies against the media and shows it; false (told) when it
    // is not the same music or cannot be read.
    bool placeAccompaniment();
    Prompts& prompts_;
    VideoRenderSettings s_;
    QLineEdit* audio_;
    QLabel* audioPlace_;
    QString placedPath_; // the accompaniment whose offset s_ holds
    QComboBox* size_;
    QComboBox* rate_;
    QRadioButton* media_;
    QRadioButton* color_;
    QRadioButton* image_;
    QPushButton* colorButton_;
    QLineEdit* imagePath_;
    QPushButton* imageButton_;
    QLineEdit* target_;
    QString lyricsPath_;
};

class VideoExport final : public QObject {
    Q_OBJECT
public:
    VideoExport(EditorParts& parts, PlaybackController& playback);
    // "mnuRenderVideo", enabled while media is open.
    void registerCommands(CommandTable& commands);

    // Asks for the choices and renders; false when cancelled or failed.
    bool run();
    // Renders with these choices behind the progress dialog; the outcome is told to the user.
    // Cancel, closing the window or quitting stop the render (within a frame or a write) and
    // leave no file.
    VideoRenderResult render(const VideoRenderSettings& settings);

private:
    EditorParts& parts_;
    PlaybackController& playback_;
    std::optional<VideoRenderSettings> last_; // the choices of the last render, this session
};

} // namespace utamark
