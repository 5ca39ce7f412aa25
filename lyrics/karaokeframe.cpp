#include "lyrics/karaokeframe.h"

#include "lyrics/timetag.h"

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

QString DocumentTitle(const LyricsDocument& doc) {
    for (const QString& line : doc.metadata)
        if (line.startsWith(QStringLiteral("@Title="), Qt::CaseInsensitive))
            return line.mid(7).trimmed();
    return QString();
}

QString SongTitle(const LyricsDocument& doc) {
    const QString own = DocumentTitle(doc);
    return own.isEmpty() ? doc.state.MediaTitle : own;
}

double PieceWipe(const SungLine& line, const SungPiece& piece, std::int64_t ms,
                 std::vector<double>* moraWipes) {
    if (piece.reading.empty()) {
        // Text in front of the first tag is sung with it.
        return piece.begin < 0 ? WipeFraction(ms, line.begin, line.begin)
                               : WipeFraction(ms, piece.begin, piece.end);
    }
    double sum = 0.0;
    for (const SungMora& m : piece.reading) {
        const double w =
            m.begin < 0 ? WipeFraction(ms, line.begin, line.begin) : WipeFraction(ms, m.begin, m.end);
        if (moraWipes)
            moraWipes->push_back(w);
        sum += w;
    }
    return sum / double(piece.reading.size());
}

bool operator==(const FrameLine& a, const FrameLine& b) {
    return a.line == b.line && a.row == b.row && a.wipe == b.wipe && a.moraWipe == b.moraWipe &&
           a.dots == b.dots;
}

namespace {

// The beat of a countdown: the time between the line's first two tags, kept to a pace a
// viewer can count along with.
int CountdownBeat(const SungLine& line) {
    int first = -1;
    for (const SungPiece& p : line.pieces) {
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

KaraokeTimeline::KaraokeTimeline(std::vector<SungLine> lines, QString title)
    : lines_(std::move(lines)), title_(std::move(title)) {
    const std::size_t n = lines_.size();
    slots_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        VideoLineSlot& s = slots_[i];
        const SungLine& line = lines_[i];
        s.row = int(i % 2);
        if (i == 0 || line.begin - lines_[i - 1].end >= kGapMs) {
            s.countdown = true;
            s.beat = CountdownBeat(line);
            s.countdownFrom = line.begin - kDots * s.beat;
        }
    }
    // A line leaves a little after its end, earlier if the line after next needs its row to
    // show in time; that line shows once the row is free, but not before it needs to. A row is
    // free once every line before on it has left: lines out of time order would otherwise
    // share it, any number of them at once.
    int rowFree[2] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
    for (std::size_t i = 0; i < n; ++i) {
        VideoLineSlot& s = slots_[i];
        const SungLine& line = lines_[i];
        int latest = line.begin - kLeadInMs;
        int earliest = line.begin - kEarliestMs;
        if (s.countdown) {
            latest = std::min(latest, s.countdownFrom);
            earliest = std::min(earliest, s.countdownFrom);
        }
        if (i >= 2) {
            VideoLineSlot& before = slots_[i - 2];
            const int end = lines_[i - 2].end;
            before.leave = std::max(end, std::min(end + kHoldMs, latest));
            rowFree[s.row] = std::max(rowFree[s.row], before.leave);
        }
        s.appear = std::max({rowFree[s.row], earliest, 0});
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
        const SungLine& line = lines_[i];
        FrameLine f;
        f.line = int(i);
        f.row = s.row;
        f.wipe.reserve(line.pieces.size());
        f.moraWipe.resize(line.pieces.size());
        for (std::size_t k = 0; k < line.pieces.size(); ++k)
            f.wipe.push_back(PieceWipe(line, line.pieces[k], ms, &f.moraWipe[k]));
        if (s.countdown && ms >= s.countdownFrom && ms < line.begin)
            f.dots = int(std::min<std::int64_t>(kDots, (line.begin - ms + s.beat - 1) / s.beat));
        frame.lines.push_back(std::move(f));
    }
    return frame;
}

} // namespace utamark
