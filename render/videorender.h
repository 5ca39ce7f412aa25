#pragma once
// Renders the karaoke video of a song: the song's audio as AAC and its lyrics painted over a
// background into H.264 frames, in an MP4 file. The encoding stays behind this header (no media
// library types here), so that callers need not load the media libraries before they render.
//
// The file is written under a temporary name beside the target and renamed at the end: a
// cancelled or failed render leaves the target as it was.

#include "lyrics/karaokeframe.h"
#include "render/karaokepainter.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace utamark {

enum class VideoBackground {
    Media, // the song's own picture, scaled to fit; the colour when the media has none
    Color,
    Image, // an image file, scaled to cover the frame
};

struct VideoRenderSettings {
    QString mediaPath;
    QString outputPath;
    QSize size{1280, 720};
    int fps = 30;
    VideoBackground background = VideoBackground::Media;
    QColor backgroundColor{Qt::black};
    QString imagePath;
    QString preset = QStringLiteral("veryfast"); // x264's speed preset
    KaraokeStyle style;
    // The sound the video plays instead of the media's own (an off-vocal), "" for the media's:
    // what sounds at t ms in the media sounds at audioOffsetMs + t / audioSpeed in it. It plays
    // from where the media starts, cut or padded with silence to the media's length.
    QString audioPath;
    double audioOffsetMs = 0;
    double audioSpeed = 1;
};

enum class VideoRenderError {
    None,
    Cancelled,
    MediaUnreadable, // detail: the reason
    ImageUnreadable,
    EncoderMissing, // detail: the encoder's name
    CannotWrite,    // detail: the reason
    EncodingFailed, // detail: the reason
    LineTooLong,    // detail: the document's line number
    ModuleMissing,  // detail: the module's file and where it was looked for (for the user)
    AudioUnreadable, // the accompaniment (audioPath); detail: the reason
};

// What the user is told of a line too long for the frame (`number` counted from 1).
QString LineTooLongText(int number);

struct VideoRenderResult {
    VideoRenderError error = VideoRenderError::None;
    QString detail;
    int frames = 0;
    double seconds = 0;        // the whole render
    double paintSeconds = 0;   // drawing the frames (background and lyrics)
    double convertSeconds = 0; // converting them to the encoder's pixel format
    bool ok() const { return error == VideoRenderError::None; }
};

class VideoRenderJob {
public:
    virtual ~VideoRenderJob() = default;
    // Renders on the calling thread. `progress` is called with the share done (0..1) after
    // each frame, on the same thread.
    virtual VideoRenderResult run(const std::function<void(double)>& progress) = 0;
    // Asks a running render to stop; safe from any thread.
    virtual void cancel() = 0;
};

// `title` is the song's (SongTitle), shown on the title card; "" for no card.
std::unique_ptr<VideoRenderJob> CreateVideoRenderJob(std::vector<SungLine> lines,
                                                     QString title, VideoRenderSettings settings);

} // namespace utamark
