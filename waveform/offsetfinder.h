#pragma once
// Finds where another recording of the same music lies against the one the lyrics were timed
// on (an off-vocal, another release): the offset, a constant speed difference and how sure the
// match is. Decoding and the correlation run in the decoding module, opened by the first call;
// any thread.

#include "waveform/decoder.h"

#include <QString>

namespace utamark {

// The score below which two recordings are not taken for the same music.
inline constexpr double kOffsetMatchScore = 0.1;
inline const QString kNotSameMusicText = QStringLiteral("同じ音源とは判定できませんでした");

struct OffsetResult {
    enum class Status { Match, NoMatch, ReferenceFailed, OtherFailed, Cancelled };
    Status status = Status::ReferenceFailed;
    QString error; // why a file could not be read (ReferenceFailed, OtherFailed)
    // A sound at t ms in the reference sounds at offsetMs + t / speed ms in the other.
    double offsetMs = 0;
    double speed = 1;
    double score = 0; // 0..1
    bool matched() const { return status == Status::Match; }
    // Where the reference's `ms` sounds in the other.
    double otherMs(double ms) const { return offsetMs + ms / speed; }
};

OffsetResult FindOffset(const QString& reference, const QString& other,
                        const DecodeControl& control = {});

} // namespace utamark
