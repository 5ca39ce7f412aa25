#pragma once
// The video's frames as the encoder takes them: RGB32 pictures converted to YUV 4:2:0 by
// swscale (with its own BT.601 matrix, as the stream says), the whole frame or a band of rows.
// Over a still background most of a frame is the background, already converted: only the rows
// where the lyrics are drawn are painted and converted again. Internal to the renderer.

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QImage>
#include <QRect>
#include <map>
#include <memory>

namespace utamark::render {

// `image` scaled to cover a frame of `frame`'s size, cut evenly at its sides or at its top and
// bottom (RGB32). Only the part that shows is scaled, so a picture of any shape costs no more
// than the frame.
QImage CoverImage(const QImage& image, QSize frame);

class YuvConverter {
public:
    explicit YuvConverter(QSize size) : size_(size) {}
    // Converts rows [top, top + height) of `image` (RGB32, of the converter's size) into the
    // same rows of `yuv` (YUV 4:2:0, writable), leaving its other rows as they are. A chroma
    // row covers two rows of pixels: `top` is even, and so is `height` unless the band ends
    // at the frame's bottom.
    void convert(const QImage& image, int top, int height, AVFrame* yuv);

private:
    struct SwsFreer {
        void operator()(SwsContext* s) const { sws_freeContext(s); }
    };
    QSize size_;
    // One context per band height (a frame has few): the conversion of a band is the same as
    // the whole frame's on its rows.
    std::map<int, std::unique_ptr<SwsContext, SwsFreer>> contexts_;
};

// The frames of a render over a still background.
class StillCanvas {
public:
    explicit StillCanvas(const QImage& background); // RGB32

    // The picture to paint the next frame on: the background, with what the last frame drew
    // taken away.
    QImage& begin();
    // After `drawn` (the box that holds what was painted on begin()'s picture) brings `yuv`
    // (writable, holding the last frame this was called for, or anything the first time) up
    // to date by converting the rows that changed.
    void finish(QRect drawn, AVFrame* yuv);

private:
    // Whole rows around `box`, cut to the frame, starting and ending on a chroma row.
    QRect band(QRect box) const;

    QImage background_, canvas_;
    YuvConverter converter_;
    QRect last_;        // the rows the last frame drew on
    bool first_ = true; // nothing converted yet
};

} // namespace utamark::render
