#include "lyrics/karaokeframe.h"

#include "lyrics/formats/timedlines.h"

#include <algorithm>
#include <limits>

namespace utamark {

double WipeFraction(std::int64_t now, std::int64_t begin, std::int64_t end) {
    if (now < begin)
        return 0.0;
    if (now >= end)
        return 1.0;
    return double(now - begin) / double(end - begin);
}

int WipeWidth(std::int64_t now, std::int64_t begin, std::int64_t end, std::int64_t width) {
    if (end <= begin)
        return now < begin ? 0 : int(width);
    return int(std::clamp((now - begin) * width / (end - begin), std::int64_t(0), width));
}

QString KaraokeLine::text() const {
    QString s;
    for (const KaraokePiece& p : pieces)
        s += p.text;
    return s;
}

std::vector<KaraokeLine> KaraokeLinesFrom(const LyricsDocument& doc) {
    const std::vector<TimedLine> timed = TimedLines(doc);
    std::vector<KaraokeLine> lines;
    lines.reserve(timed.size());
    for (std::size_t n = 0; n < timed.size(); ++n) {
        const TimedLine& t = timed[n];
        KaraokeLine line;
        line.begin = t.begin;
        line.end = t.end;
        // Without an end tag a line runs on to the next line's first tag, which after an
        // instrumental would wipe its last character for the whole gap: it is held at most as
        // long as the last line of a song is.
        if (t.endTag < 0 && !t.spans.empty())
            line.end = std::min(t.end, std::max(t.spans.back().begin + kLastLineHoldMs,
                                                t.spans.back().begin));
        for (std::size_t k = 0; k < t.spans.size(); ++k) {
            const TimedSpan& s = t.spans[k];
            KaraokePiece piece{s.text, s.begin, k + 1 == t.spans.size() ? line.end : s.end, {}};
            line.pieces.push_back(std::move(piece));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool operator==(const FrameLine& a, const FrameLine& b) {
    return a.line == b.line && a.row == b.row && a.wipe == b.wipe && a.moraWipe == b.moraWipe &&
           a.dots == b.dots;
}

namespace {

// The beat of a countdown: the time between the line's first two tags, kept to a pace a
// viewer can count along with.
int CountdownBeat(const KaraokeLine& line) {
    int first = -1;
    for (const KaraokePiece& p : line.pieces) {
        if (p.begin < 0)
            continue;
        if (first < 0) {
            first = p.begin;
        } else if (p.begin > first) {
            return std::clamp(p.begin - first, 200, 1000);
        }
    }
    return KaraokeTimeline::kDefaultBeatMs;
}

} // namespace

KaraokeTimeline::KaraokeTimeline(std::vector<KaraokeLine> lines, QString title)
    : lines_(std::move(lines)), title_(std::move(title)) {
    const std::size_t n = lines_.size();
    slots_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        VideoLineSlot& s = slots_[i];
        const KaraokeLine& line = lines_[i];
        s.row = int(i % 2);
        if (i == 0 || line.begin - lines_[i - 1].end >= kGapMs) {
            s.countdown = true;
            s.beat = CountdownBeat(line);
            s.countdownFrom = line.begin - kDots * s.beat;
        }
    }
    // A line leaves a little after its end, earlier if the line after next needs its row to
    // show in time; that line shows once the row is free, but not before it needs to.
    for (std::size_t i = 0; i < n; ++i) {
        VideoLineSlot& s = slots_[i];
        const KaraokeLine& line = lines_[i];
        int latest = line.begin - kLeadInMs;
        int earliest = line.begin - kEarliestMs;
        if (s.countdown) {
            latest = std::min(latest, s.countdownFrom);
            earliest = std::min(earliest, s.countdownFrom);
        }
        int rowFree = std::numeric_limits<int>::min();
        if (i >= 2) {
            VideoLineSlot& before = slots_[i - 2];
            const int end = lines_[i - 2].end;
            before.leave = std::max(end, std::min(end + kHoldMs, latest));
            rowFree = before.leave;
        }
        s.appear = std::max({rowFree, earliest, 0});
        s.leave = line.end + kHoldMs;
    }
    titleCard_ = !title_.isEmpty() && !lines_.empty() && lines_.front().begin >= kTitleLeadInMs;
}

KaraokeFrame KaraokeTimeline::frameAt(std::int64_t ms) const {
    KaraokeFrame frame;
    frame.title = titleCard_ && ms < kTitleMs;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const VideoLineSlot& s = slots_[i];
        if (ms < s.appear || ms >= s.leave)
            continue;
        const KaraokeLine& line = lines_[i];
        FrameLine f;
        f.line = int(i);
        f.row = s.row;
        f.wipe.reserve(line.pieces.size());
        f.moraWipe.resize(line.pieces.size());
        for (std::size_t k = 0; k < line.pieces.size(); ++k) {
            const KaraokePiece& p = line.pieces[k];
            if (p.reading.empty()) {
                // Text in front of the first tag is sung with it.
                f.wipe.push_back(p.begin < 0 ? WipeFraction(ms, line.begin, line.begin)
                                             : WipeFraction(ms, p.begin, p.end));
                continue;
            }
            double sum = 0.0;
            for (const KaraokeMora& m : p.reading) {
                const double w = WipeFraction(ms, m.begin, m.end);
                f.moraWipe[k].push_back(w);
                sum += w;
            }
            f.wipe.push_back(sum / double(p.reading.size()));
        }
        if (s.countdown && ms >= s.countdownFrom && ms < line.begin)
            f.dots = int(std::min<std::int64_t>(kDots, (line.begin - ms + s.beat - 1) / s.beat));
        frame.lines.push_back(std::move(f));
    }
    return frame;
}

} // namespace utamark
