#pragma once
// Generated sounds with known shapes, for the waveform: a tone between silences and click
// tracks with clicks at known times.

#include "common/testmedia.h"

#include <QStringList>
#include <vector>

namespace utamark::test {

// The clicks of clickTrack(), in milliseconds: uneven gaps, down to 120 ms.
inline const std::vector<int> kClickTimesMs = {300, 850, 1200, 1320, 2000, 2370, 3010};

// 4 ms bursts of 2 kHz at kClickTimesMs over 3.5 s of silence, encoded by `codecArgs` into `name`.
inline QString makeClickTrack(const QDir& dir, const QString& name, int rate = 44100,
                              const QStringList& codecArgs = {}) {
    QStringList bursts;
    for (int ms : kClickTimesMs)
        bursts += QStringLiteral("between(t,%1,%2)").arg(ms / 1000.0).arg(ms / 1000.0 + 0.004);
    const QString expr =
        QStringLiteral("(%1)*0.8*sin(2*PI*2000*t)").arg(bursts.join(QStringLiteral("+")));
    const QString path = dir.filePath(name);
    ffmpeg(QStringList{"-f", "lavfi", "-i",
                       QStringLiteral("aevalsrc=exprs='%1':d=3.5:s=%2").arg(expr).arg(rate)} +
           codecArgs + QStringList{path});
    return path;
}

// Silence, then `amplitude` of 440 Hz from 1 s to 2 s on the left channel and `amplitude` times
// `right` on the right, then silence to 3 s.
inline QString makeToneBetweenSilences(const QDir& dir, const QString& name, double amplitude,
                                       double right = 1.0, int rate = 48000) {
    const QString tone =
        QStringLiteral("between(t,1,2-1/%1)*%2*sin(2*PI*440*t)").arg(rate).arg(amplitude);
    const QString path = dir.filePath(name);
    ffmpeg({"-f", "lavfi", "-i",
            QStringLiteral("aevalsrc=exprs='%1|%2*%1':d=3:s=%3").arg(tone).arg(right).arg(rate),
            path});
    return path;
}

} // namespace utamark::test
