/*
 * Builds the message shown for a file that ended before its declared length, and finds the onset
 * closest to a time within a tolerance.
 */
#include "waveform/decoder.h"

#include <algorithm>
#include <cstdlib>

namespace utamark {

QString EndedEarlyText(const Waveform& w) {
    const auto seconds = [](std::int64_t ms) { return QString::number(double(ms) / 1000, 'f', 1); };
    // The declared length appears only when it exceeds what was read; seconds keep one decimal, so
    // 12345 ms reads as 12.3.
    if (w.declaredMs > w.durationMs)
        return QStringLiteral("ファイルが途中で終わっています（%1 秒のうち %2 秒まで読み込みました）")
            .arg(seconds(w.declaredMs), seconds(w.durationMs));
    return QStringLiteral("ファイルが途中で終わっています（%1 秒まで読み込みました）")
        .arg(seconds(w.durationMs));
}

std::int32_t Waveform::nearestOnset(std::int32_t ms, std::int32_t withinMs) const {
    // onsetsMs must be ascending. Only the first onset at or after ms and the one just before it
    // can be nearest.
    const auto it = std::lower_bound(onsetsMs.begin(), onsetsMs.end(), ms);
    std::int32_t best = -1;
    // Starting one past withinMs leaves -1 unless an onset lies within withinMs. For onsets {100,
    // 250}, ms 200 and withinMs 60, 250 wins at distance 50; with withinMs 40 the result is -1.
    std::int32_t bestDistance = withinMs + 1;
    // At the front both candidates are the same onset, which is simply checked twice.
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

} // namespace utamark
