/*
 * Turns painted RGB32 frames into the YUV 4:2:0 frame the encoder takes. StillCanvas keeps a
 * painted copy of a still background. begin restores the rows the previous frame drew on, and the
 * caller then paints. finish converts those rows and the new ones into a YUV frame that still
 * holds the previous picture. YuvConverter does each conversion, with one swscale context per band
 * height.
 */
#include "render/yuvcanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace utamark::render {

QImage CoverImage(const QImage& image, QSize frame) {
    if (image.isNull() || frame.isEmpty())
        return {};
    // The larger ratio makes the image cover both sides. For example, a 1000x1000 image in a
    // 1280x720 frame gives 1.28, so a 1000x563 middle piece starting at row 218 is scaled.
    const double scale =
        std::max(double(frame.width()) / image.width(), double(frame.height()) / image.height());
    const int w = std::clamp(int(std::lround(frame.width() / scale)), 1, image.width());
    const int h = std::clamp(int(std::lround(frame.height() / scale)), 1, image.height());
    return image.copy((image.width() - w) / 2, (image.height() - h) / 2, w, h)
        .scaled(frame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

void YuvConverter::convert(const QImage& image, int top, int height, AVFrame* yuv) {
    // An empty band, which finish passes when a frame drew nothing, converts nothing.
    if (height <= 0)
        return;
    // A swscale context is fixed to one height, so each band height gets its own context.
    auto& context = contexts_[height];
    if (!context) {
        // Same size, so no filter to apply; swscale's own (BT.601) matrix keeps its fast path.
        context.reset(sws_getContext(size_.width(), height, AV_PIX_FMT_RGB32, size_.width(),
                                     height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr,
                                     nullptr));
    }
    const std::uint8_t* src[4] = {image.constBits() + std::ptrdiff_t(top) * image.bytesPerLine(),
                                  nullptr, nullptr, nullptr};
    const int srcStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    // The chroma planes have half the rows, so they start at top / 2.
    std::uint8_t* dst[4] = {yuv->data[0] + std::ptrdiff_t(top) * yuv->linesize[0],
                            yuv->data[1] + std::ptrdiff_t(top / 2) * yuv->linesize[1],
                            yuv->data[2] + std::ptrdiff_t(top / 2) * yuv->linesize[2], nullptr};
    sws_scale(context.get(), src, srcStride, 0, height, dst, yuv->linesize);
}

StillCanvas::StillCanvas(const QImage& background)
    : background_(background), canvas_(background.copy()), converter_(background.size()) {}

QRect StillCanvas::band(QRect box) const {
    box &= canvas_.rect();
    if (box.isEmpty())
        return QRect();
    // The top rounds down and the exclusive bottom rounds up to even rows. For example, box rows 5
    // to 10 give the band of rows 4 to 11.
    const int top = box.top() & ~1;
    const int bottom = std::min(canvas_.height(), (box.bottom() + 2) & ~1);
    return QRect(0, top, canvas_.width(), bottom - top);
}

QImage& StillCanvas::begin() {
    if (!last_.isEmpty()) {
        const std::size_t line = std::size_t(canvas_.bytesPerLine());
        std::memcpy(canvas_.scanLine(last_.top()), background_.constScanLine(last_.top()),
                    line * std::size_t(last_.height()));
    }
    return canvas_;
}

void StillCanvas::finish(QRect drawn, AVFrame* yuv) {
    const QRect now = band(drawn);
    if (first_) {
        // The YUV frame holds nothing of this background yet, so every row is converted.
        converter_.convert(canvas_, 0, canvas_.height(), yuv);
        first_ = false;
    } else {
        // The rows the last frame drew on are the background again, and this frame's are new.
        if (now.intersects(last_) || now.bottom() + 1 == last_.top() ||
            last_.bottom() + 1 == now.top()) {
            // Overlapping or touching bands are converted in one pass over their union.
            const QRect changed = now | last_;
            converter_.convert(canvas_, changed.top(), changed.height(), yuv);
        } else {
            for (const QRect& r : {now, last_})
                converter_.convert(canvas_, r.top(), r.height(), yuv);
        }
    }
    last_ = now;
}

} // namespace utamark::render
