#include "waveform/decoder.h"

#include "engine/mediaengine.h"

#include <algorithm>
#include <cstdlib>

namespace utamark {

std::int32_t Waveform::nearestOnset(std::int32_t ms, std::int32_t withinMs) const {
    const auto it = std::lower_bound(onsetsMs.begin(), onsetsMs.end(), ms);
    std::int32_t best = -1;
    std::int32_t bestDistance = withinMs + 1;
    for (auto c : {it, it == onsetsMs.begin() ? it : it - 1}) {
        if (c == onsetsMs.end())
            continue;
        const std::int32_t d = std::abs(*c - ms);
        if (d < bestDistance) {
            bestDistance = d;
            best = *c;
        }
    }
    return best;
}

DecodeResult DecodeWaveform(const QString& path, const DecodeControl& control) {
    QString error;
    MediaEngine* engine = LoadMediaEngine(&error);
    if (!engine) {
        qWarning("media engine: %s", qPrintable(error));
        DecodeResult r;
        r.status = DecodeResult::Status::Failed;
        r.error = kCannotDecodeText;
        return r;
    }
    return engine->decodeWaveform(path, control);
}

} // namespace utamark
