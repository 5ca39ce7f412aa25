/*
 * Decodes both recordings to mono at kAlignmentRate, each limited to its first hour. It aligns
 * them with AlignSounds and maps the alignment onto an OffsetResult.
 */
#include "waveform/offsetfinderffmpeg.h"

#include "waveform/alignment.h"
#include "waveform/monodecoder.h"

namespace utamark {

namespace {

// Past an hour the songs are compared by their first hour: memory stays bounded (115 MB a file)
// whatever the file claims.
constexpr double kLongestCompared = 3600.0;

} // namespace

OffsetResult FindOffsetWithFfmpeg(const QString& reference, const QString& other,
                                  const DecodeControl& control) {
    using Status = OffsetResult::Status;
    OffsetResult r;
    // A cancelled decode reports Cancelled, whichever file it was. Any other failure keeps the
    // decoder's message.
    const auto failed = [&](const MonoSound& m, Status status) {
        r.status = m.status == DecodeResult::Status::Cancelled ? Status::Cancelled : status;
        r.error = m.error;
        return r;
    };
    // The reference is decoded first, so when it fails the other file is never read.
    const MonoSound a = DecodeMonoWithFfmpeg(reference, kAlignmentRate, kLongestCompared, control);
    if (a.status != DecodeResult::Status::Ok)
        return failed(a, Status::ReferenceFailed);
    const MonoSound b = DecodeMonoWithFfmpeg(other, kAlignmentRate, kLongestCompared, control);
    if (b.status != DecodeResult::Status::Ok)
        return failed(b, Status::OtherFailed);
    // A cancel after the second decode is honoured before the correlation starts.
    if (control.cancel && control.cancel->load()) {
        r.status = Status::Cancelled;
        return r;
    }
    const Alignment found = AlignSounds(a.samples, b.samples);
    r.offsetMs = found.offsetMs;
    r.speed = found.speed;
    r.score = found.score;
    // Offset, speed and score are filled even for NoMatch. A score of 0.08 gives NoMatch, as does
    // any alignment whose `compared` is false.
    r.status = found.compared && found.score >= kOffsetMatchScore ? Status::Match : Status::NoMatch;
    return r;
}

} // namespace utamark
