#pragma once
// The video module: the renderer over FFmpeg's encoders, in the shared module utamark-video that
// CreateVideoRenderJob opens the first time a video is rendered. Its entry returns a
// VideoRenderer.

#include "render/videorender.h"

namespace utamark {

class VideoRenderer {
public:
    virtual ~VideoRenderer() = default;
    virtual std::unique_ptr<VideoRenderJob> create(std::vector<SungLine> lines, QString title,
                                                   VideoRenderSettings settings) = 0;
};

// The module's file is lib<kVideoModule>.so; it exports kVideoRendererEntry, a C function
// without arguments that returns the VideoRenderer (as void*).
inline const QString kVideoModule = QStringLiteral("utamark-video");
inline constexpr const char* kVideoRendererEntry = "utamark_video_renderer";

} // namespace utamark
