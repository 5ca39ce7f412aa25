// CreateVideoRenderJob: opens the video module on the first render (videorendermodule.h).

#include "engine/moduleloader.h"
#include "render/videorender.h"
#include "render/videorendermodule.h"

namespace utamark {

namespace {

// Stands in for the renderer when its module cannot be opened: the render fails with the reason.
class UnavailableJob final : public VideoRenderJob {
public:
    explicit UnavailableJob(QString reason) : reason_(std::move(reason)) {}
    VideoRenderResult run(const std::function<void(double)>&) override {
        VideoRenderResult r;
        r.error = VideoRenderError::ModuleMissing;
        r.detail = reason_;
        return r;
    }
    void cancel() override {}

private:
    QString reason_;
};

} // namespace

std::unique_ptr<VideoRenderJob> CreateVideoRenderJob(std::vector<SungLine> lines,
                                                     QString title, VideoRenderSettings settings) {
    QString error;
    auto* renderer =
        static_cast<VideoRenderer*>(OpenModuleEntry(kVideoModule, kVideoRendererEntry, &error));
    if (!renderer)
        return std::make_unique<UnavailableJob>(error);
    return renderer->create(std::move(lines), std::move(title), std::move(settings));
}

} // namespace utamark
