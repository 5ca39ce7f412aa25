#pragma once
// The renderer over FFmpeg's encoders; it runs inside the video module (videorendermodule.h).

#include "render/videorender.h"

namespace utamark {

std::unique_ptr<VideoRenderJob> CreateVideoRenderJobWithFfmpeg(std::vector<SungLine> lines,
                                                               QString title,
                                                               VideoRenderSettings settings);

} // namespace utamark
