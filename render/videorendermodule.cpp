// The video module's entry. Everything that links FFmpeg's encoders is in this module and
// nowhere in the editor itself.

#include "render/videorendermodule.h"
#include "render/videorenderffmpeg.h"

namespace utamark {

namespace {

class Renderer final : public VideoRenderer {
public:
    std::unique_ptr<VideoRenderJob> create(std::vector<SungLine> lines, QString title,
                                           VideoRenderSettings settings) override {
        return CreateVideoRenderJobWithFfmpeg(std::move(lines), std::move(title),
                                              std::move(settings));
    }
};

} // namespace

} // namespace utamark

extern "C" Q_DECL_EXPORT void* utamark_video_renderer() {
    static utamark::Renderer renderer;
    return static_cast<utamark::VideoRenderer*>(&renderer);
}
