#include "lyrics/karaokeframe.h"

#include "lyrics/formats/timedlines.h"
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

QString KaraokeLine::text() const {
    QString s;
    for (const KaraokePiece& p : pieces)
        s += p.text;
    return s;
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

std::vector<KaraokeMora> RubyMorae(const LyricsDocument& doc, const Ruby& ruby) {
    const int last = std::min<int>(doc.state.LastCell, int(doc.obj.size()) - 1);
    const QString& baseTag = doc.obj[std::size_t(ruby.firstCell)].ToolTipText;
    std::vector<KaraokeMora> out(ruby.morae.size());
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k].text = ruby.morae[k].kana;
    if (baseTag.isEmpty()) {
        for (KaraokeMora& m : out)
            m.begin = m.end = -1;
        return out;
    }
    const int begin = TagToMsec(baseTag);
    // Where the reading ends: the next tag on the line after the base.
    int end = -1;
    for (int i = ruby.lastCell + 1; i <= last; ++i) {
        if (!doc.obj[std::size_t(i)].ToolTipText.isEmpty()) {
            end = TagToMsec(doc.obj[std::size_t(i)].ToolTipText);
            break;
        }
        if (doc.isLineEndCaption(i))
            break;
    }
    std::vector<int> at(out.size() + 1, -1);
    at[0] = begin;
    for (std::size_t k = 1; k < out.size(); ++k)
        if (!ruby.morae[k].tag.isEmpty())
            at[k] = TagToMsec(ruby.morae[k].tag);
    at[out.size()] = end;
    // Untimed morae share the time between the timed ones around them.
    std::size_t known = 0;
    for (std::size_t k = 1; k <= out.size(); ++k) {
        if (at[k] < 0 && k < out.size())
            continue;
        const int to = at[k] >= 0 ? std::max(at[k], at[known]) : at[known];
        for (std::size_t g = known + 1; g < k; ++g)
            at[g] = at[known] + int(std::int64_t(to - at[known]) * int(g - known) / int(k - known));
        if (at[k] < 0)
            at[k] = to;
        known = k;
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k].begin = at[k];
        out[k].end = std::max(at[k + 1], at[k]);
    }
    return out;
}

double ReadingWipe(const std::vector<KaraokeMora>& morae, std::int64_t now) {
    if (morae.empty())
        return 0.0;
    double sum = 0.0;
    for (const KaraokeMora& m : morae)
        sum += m.begin < 0 ? 0.0 : WipeFraction(now, m.begin, m.end);
    return sum / double(morae.size());
}

std::vector<KaraokeLine> KaraokeLinesFrom(const LyricsDocument& doc) {
    std::vector<KaraokeLine> lines;
    const int last = std::min<int>(doc.state.LastCell, int(doc.obj.size()) - 1);
    KaraokeLine line;
    bool tagged = false;
    int endTag = -1;
    bool afterRuby = false;
    int number = 1;
    for (int i = 1; i <= last; ++i) {
        const Cell& cell = doc.obj[std::size_t(i)];
        const bool lineEnd = doc.isLineEndCaption(i);
        if (!lineEnd) {
            const bool hasTag = !cell.ToolTipText.isEmpty();
            const int ms = hasTag ? TagToMsec(cell.ToolTipText) : -1;
            if (hasTag && !tagged) {
                line.begin = ms;
                tagged = true;
            }
            const Ruby* ruby = doc.RubyAt(i);
            if (ruby && ruby->firstCell == i) {
                KaraokePiece piece{QString(), ms, 0, RubyMorae(doc, *ruby), ruby->firstCell,
                                   ruby->lastCell};
                for (int b = ruby->firstCell; b <= ruby->lastCell; ++b)
                    piece.text += doc.obj[std::size_t(b)].Caption;
                line.pieces.push_back(std::move(piece));
                i = ruby->lastCell;
                afterRuby = true;
                continue;
            }
            // Untagged text after a base stands on its own, so that the base keeps its reading.
            if (hasTag || line.pieces.empty() || afterRuby)
                line.pieces.push_back({QString(), ms, 0, {}, i, i});
            line.pieces.back().text += cell.Caption;
            line.pieces.back().lastCell = i;
            afterRuby = false;
        }
        if (lineEnd && !cell.ToolTipText.isEmpty())
            endTag = TagToMsec(cell.ToolTipText);
        if (lineEnd || i == last) {
            if (tagged) {
                line.end = endTag; // -1 without an end tag: settled below
                line.number = number;
                line.endCell = i;
                lines.push_back(std::move(line));
            }
            ++number;
            line = KaraokeLine{};
            tagged = false;
            endTag = -1;
            afterRuby = false;
        }
    }
    for (std::size_t n = 0; n < lines.size(); ++n) {
        KaraokeLine& l = lines[n];
        // The last tag of the line: the wipe runs from it to the line's end.
        int lastBegin = l.begin;
        for (const KaraokePiece& p : l.pieces) {
            lastBegin = std::max(lastBegin, p.begin);
            for (const KaraokeMora& m : p.reading)
                lastBegin = std::max(lastBegin, m.begin);
        }
        // Without an end tag a line runs on to the next line's first tag, but after an
        // instrumental that would wipe its last character for the whole gap: it is held at most
        // as long as the last line of a song is.
        const int hold = ClampTagMsec(std::int64_t(lastBegin) + kLastLineHoldMs);
        if (l.end < 0)
            l.end = n + 1 < lines.size() ? std::min(lines[n + 1].begin, hold) : hold;
        l.end = std::max(l.end, lastBegin);
        // A piece ends at the next tag after it (untagged pieces take no time of their own):
        // from the line's end backwards, so that a long run of untagged pieces is passed once.
        int next = l.end;
        for (std::size_t k = l.pieces.size(); k-- > 0;) {
            KaraokePiece& p = l.pieces[k];
            const int own = p.begin;
            if (p.begin < 0 && k > 0)
                p.begin = next;
            p.end = std::max(next, p.begin);
            if (!p.reading.empty() && p.reading.back().begin >= 0)
                p.reading.back().end = std::max(p.reading.back().begin, p.end);
            if (own >= 0)
                next = own;
        }
    }
    return lines;
}

double PieceWipe(const KaraokeLine& line, const KaraokePiece& piece, std::int64_t ms,
                 std::vector<double>* moraWipes) {
    if (piece.reading.empty()) {
        // Text in front of the first tag is sung with it.
        return piece.begin < 0 ? WipeFraction(ms, line.begin, line.begin)
                               : WipeFraction(ms, piece.begin, piece.end);
    }
    double sum = 0.0;
    for (const KaraokeMora& m : piece.reading) {
        const double w = WipeFraction(ms, m.begin, m.end);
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
    // show in time; that line shows once the row is free, but not before it needs to. A row is
    // free once every line before on it has left: lines out of time order would otherwise
    // share it, any number of them at once.
    int rowFree[2] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
    for (std::size_t i = 0; i < n; ++i) {
        VideoLineSlot& s = slots_[i];
        const KaraokeLine& line = lines_[i];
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
        const KaraokeLine& line = lines_[i];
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
