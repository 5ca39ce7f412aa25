#include "waveform/alignment.h"

#include "waveform/realfft.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <numeric>

namespace utamark {

namespace {

constexpr int kRate = kAlignmentRate;
// The onset envelope: a value per 10 ms from spectra of 32 ms.
constexpr int kHop = kRate / 100;
constexpr int kFrame = 256;
constexpr int kBands = 20;
// The speeds tried in the coarse search, as other seconds per reference second, this far apart:
// over a coarse window of 10 s the next one is at most 12.5 ms (a step of the envelope) off.
constexpr double kSpeedStep = 0.0025;
// The fine search: windows of half a second, looked for this far either side of where the
// coarse line puts them.
constexpr int kFineWindow = 4096;
constexpr int kFineMargin = kRate * 60 / 1000;
constexpr float kEmphasis = 0.95f;

// Where sounds begin, a value per kHop: the rise of the log energy in bands from 80 Hz to
// 3.8 kHz, summed. The logarithm makes it blind to the gain; the floor under it, relative to the
// sound's own mean, keeps an encoder's hiss in the pauses from counting as onsets.
std::vector<float> OnsetEnvelope(const std::vector<float>& x) {
    const std::size_t frames = x.size() / kHop;
    std::vector<float> envelope(frames, 0.0f);
    RealFft fft(kFrame);
    if (!fft.ok() || frames < 2)
        return envelope;
    std::vector<float> window(kFrame);
    for (int i = 0; i < kFrame; ++i)
        window[std::size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kFrame));
    std::vector<int> edges(kBands + 1);
    const double binHz = double(kRate) / kFrame;
    for (int b = 0; b <= kBands; ++b) {
        const double hz = 80.0 * std::pow(3800.0 / 80.0, double(b) / kBands);
        edges[std::size_t(b)] =
            std::max(int(std::lround(hz / binHz)), b > 0 ? edges[std::size_t(b - 1)] + 1 : 1);
    }
    std::vector<float> energy(frames * kBands);
    double total = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        const std::ptrdiff_t start = std::ptrdiff_t(f * kHop) - kFrame / 2;
        for (int i = 0; i < kFrame; ++i) {
            const std::ptrdiff_t at = start + i;
            fft.real()[i] = at >= 0 && std::size_t(at) < x.size()
                                ? x[std::size_t(at)] * window[std::size_t(i)]
                                : 0.0f;
        }
        fft.forward();
        for (int b = 0; b < kBands; ++b) {
            float sum = 0;
            for (int k = edges[std::size_t(b)]; k < edges[std::size_t(b + 1)]; ++k)
                sum += fft.spectrum()[k].re * fft.spectrum()[k].re +
                       fft.spectrum()[k].im * fft.spectrum()[k].im;
            energy[f * kBands + std::size_t(b)] = sum;
            total += sum;
        }
    }
    const float floor = float(total / double(energy.size()) * 1e-3) + 1e-20f;
    for (float& e : energy)
        e = std::log(e + floor);
    std::vector<float> flux(frames, 0.0f);
    for (std::size_t f = 1; f < frames; ++f) {
        float rise = 0;
        for (int b = 0; b < kBands; ++b)
            rise += std::max(0.0f, energy[f * kBands + std::size_t(b)] -
                                       energy[(f - 1) * kBands + std::size_t(b)]);
        flux[f] = rise;
    }
    // Less the local mean (half a second): what is left is where sounds begin, not how busy
    // the music is.
    constexpr int kHalf = 25;
    std::vector<double> prefix(frames + 1, 0.0);
    for (std::size_t f = 0; f < frames; ++f)
        prefix[f + 1] = prefix[f] + flux[f];
    for (std::size_t f = 0; f < frames; ++f) {
        const std::size_t lo = f >= kHalf ? f - kHalf : 0;
        const std::size_t hi = std::min(frames, f + kHalf + 1);
        envelope[f] = flux[f] - float((prefix[hi] - prefix[lo]) / double(hi - lo));
    }
    return envelope;
}

// A match of a reference time t with a time u in the other (seconds), and how alike the two
// sounded there.
struct Point {
    double t = 0;
    double u = 0;
    double weight = 0;
    int window = 0;
    double c = 1; // the speed it was found at (other seconds per reference second)
};

// u = off + c * t
struct Line {
    double off = 0;
    double c = 1;
};

// Weighted least squares through the points; the slope stays `c` when they span too little.
Line FitLine(const std::vector<Point>& points, double c, double minSpan) {
    double sw = 0, st = 0, su = 0;
    double tMin = 1e300, tMax = -1e300;
    for (const Point& p : points) {
        sw += p.weight;
        st += p.weight * p.t;
        su += p.weight * p.u;
        tMin = std::min(tMin, p.t);
        tMax = std::max(tMax, p.t);
    }
    if (sw <= 0)
        return {0, c};
    const double mt = st / sw, mu = su / sw;
    if (tMax - tMin >= minSpan) {
        double stt = 0, stu = 0;
        for (const Point& p : points) {
            stt += p.weight * (p.t - mt) * (p.t - mt);
            stu += p.weight * (p.t - mt) * (p.u - mu);
        }
        if (stt > 0)
            c = stu / stt;
    }
    return {mu - c * mt, c};
}

constexpr double kMinC = 1.0 / (1.0 + kMaxSpeedDifference) - 0.004;
constexpr double kMaxC = 1.0 / (1.0 - kMaxSpeedDifference) + 0.004;
constexpr std::size_t kCoarseLines = 8;
constexpr int kPlaces = 8;

// The lines that the onset envelopes agree on, best first: windows of the reference are looked
// for all along the other at speeds kSpeedStep apart, and the lines through most of what they
// found win (a chorus repeated note for note gives a window several places; only one is on the
// true line).
std::vector<Line> CoarseLines(const std::vector<float>& er, const std::vector<float>& eo) {
    const int nr = int(er.size()), no = int(eo.size());
    const int w = std::min(nr, std::clamp(nr / 3, 200, 1000));
    if (w < 100 || no < 100)
        return {};
    const int count = std::min(12, 1 + (nr - w) / std::max(1, w / 2));

    double globalSq = 0;
    for (float v : er)
        globalSq += double(v) * v;
    const double globalRms = std::sqrt(globalSq / nr);
    struct Window {
        int start;
        std::vector<AVComplexFloat> spectrum;
    };
    const double speeds = std::floor(kMaxSpeedDifference * 1.1 / kSpeedStep);
    const int longest = int(std::ceil(no / (1.0 - speeds * kSpeedStep))) + 1;
    RealFft fft(NextPow2(std::size_t(longest + w)));
    if (!fft.ok())
        return {};
    std::vector<Window> windows;
    std::vector<float> values(static_cast<std::size_t>(w));
    for (int k = 0; k < count; ++k) {
        const int start = count > 1 ? int(std::lround(double(k) * (nr - w) / (count - 1))) : 0;
        double mean = 0;
        for (int i = 0; i < w; ++i)
            mean += er[std::size_t(start + i)];
        mean /= w;
        double sq = 0;
        for (int i = 0; i < w; ++i) {
            values[std::size_t(i)] = float(er[std::size_t(start + i)] - mean);
            sq += double(values[std::size_t(i)]) * values[std::size_t(i)];
        }
        // Without onsets of its own a window would match anything.
        if (sq <= 0 || std::sqrt(sq / w) < 0.2 * globalRms)
            continue;
        const float norm = float(1.0 / std::sqrt(sq));
        for (float& v : values)
            v *= norm;
        windows.push_back({start, fft.spectrumOf(values.data(), values.size())});
    }
    if (windows.empty())
        return {};

    std::vector<std::vector<Point>> found(windows.size());
    std::vector<float> r;
    std::vector<double> s1, s2;
    std::vector<float> ncc;
    for (int step = -int(speeds); step <= int(speeds); ++step) {
        const double c = 1.0 + step * kSpeedStep;
        // The other's envelope on the reference's time: r[j] is the other at j * c.
        const int m = int((no - 1) / c) + 1;
        if (m < w)
            continue;
        r.assign(std::size_t(m), 0.0f);
        for (int j = 0; j < m; ++j) {
            const double at = j * c;
            const int i = int(at);
            const double f = at - i;
            r[std::size_t(j)] =
                i + 1 < no ? float(eo[std::size_t(i)] * (1 - f) + eo[std::size_t(i + 1)] * f)
                           : eo[std::size_t(no - 1)];
        }
        s1.assign(std::size_t(m + 1), 0.0);
        s2.assign(std::size_t(m + 1), 0.0);
        for (int j = 0; j < m; ++j) {
            s1[std::size_t(j + 1)] = s1[std::size_t(j)] + r[std::size_t(j)];
            s2[std::size_t(j + 1)] =
                s2[std::size_t(j)] + double(r[std::size_t(j)]) * r[std::size_t(j)];
        }
        const std::vector<AVComplexFloat> spectrum = fft.spectrumOf(r.data(), r.size());
        const int places = m - w + 1;
        ncc.resize(std::size_t(places));
        for (std::size_t k = 0; k < windows.size(); ++k) {
            fft.correlate(windows[k].spectrum, spectrum);
            for (int j = 0; j < places; ++j) {
                const double sum = s1[std::size_t(j + w)] - s1[std::size_t(j)];
                const double energy = s2[std::size_t(j + w)] - s2[std::size_t(j)] - sum * sum / w;
                ncc[std::size_t(j)] =
                    energy > 1e-12 ? float(fft.real()[j] / std::sqrt(energy)) : 0.0f;
            }
            // The best places, each a fifth of a second from the others: a steady beat gives
            // a window many places nearly as good as the true one.
            for (int pick = 0; pick < kPlaces; ++pick) {
                const auto best = std::max_element(ncc.begin(), ncc.end());
                if (*best <= 0.0f)
                    break;
                const int j = int(best - ncc.begin());
                const double tCentre = (windows[k].start + w / 2.0) / 100.0;
                found[k].push_back({tCentre, (j + w / 2.0) * c / 100.0, *best, int(k), c});
                std::fill(ncc.begin() + std::max(0, j - 20), ncc.begin() + std::min(places, j + 21),
                          -1.0f);
            }
        }
    }
    // Per window the best places over all speeds, apart from each other.
    std::vector<Point> points;
    for (auto& list : found) {
        std::sort(list.begin(), list.end(),
                  [](const Point& a, const Point& b) { return a.weight > b.weight; });
        std::vector<Point> kept;
        for (const Point& p : list) {
            if (kept.size() == std::size_t(kPlaces))
                break;
            if (std::none_of(kept.begin(), kept.end(),
                             [&](const Point& q) { return std::abs(q.u - p.u) < 0.2; }))
                kept.push_back(p);
        }
        points.insert(points.end(), kept.begin(), kept.end());
    }
    if (points.empty())
        return {};

    constexpr double kTolerance = 0.05;
    const auto inliers = [&](const Line& line) {
        std::vector<Point> best(windows.size());
        for (const Point& p : points)
            if (std::abs(p.u - (line.off + line.c * p.t)) < kTolerance &&
                p.weight > best[std::size_t(p.window)].weight)
                best[std::size_t(p.window)] = p;
        std::vector<Point> in;
        for (const Point& p : best)
            if (p.weight > 0)
                in.push_back(p);
        return in;
    };
    const auto support = [&](const Line& line) {
        double sum = 0;
        for (const Point& p : inliers(line))
            sum += p.weight;
        return sum;
    };
    // Every line through a point at its speed, or through two points of different windows.
    struct Candidate {
        Line line;
        double support;
    };
    std::vector<Candidate> candidates;
    const auto consider = [&](const Line& line) {
        if (line.c >= kMinC && line.c <= kMaxC)
            candidates.push_back({line, support(line)});
    };
    for (std::size_t a = 0; a < points.size(); ++a) {
        consider({points[a].u - points[a].c * points[a].t, points[a].c});
        for (std::size_t b = a + 1; b < points.size(); ++b) {
            if (points[a].window == points[b].window || std::abs(points[b].t - points[a].t) < 1.0)
                continue;
            const double c = (points[b].u - points[a].u) / (points[b].t - points[a].t);
            consider({points[a].u - c * points[a].t, c});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.support > b.support; });
    // The best few lines that differ, each fitted to its own points: music that repeats itself
    // (a drum machine's beat) gives the envelopes more than one place; the waveform decides.
    const double middle = (windows.front().start + windows.back().start + w) / 200.0;
    std::vector<Line> lines;
    for (const Candidate& candidate : candidates) {
        if (lines.size() == kCoarseLines)
            break;
        Line fitted = FitLine(inliers(candidate.line), candidate.line.c, 20.0);
        if (fitted.c < kMinC || fitted.c > kMaxC)
            fitted = candidate.line;
        const auto at = [&](const Line& l) { return l.off + l.c * middle; };
        if (std::none_of(lines.begin(), lines.end(),
                         [&](const Line& l) { return std::abs(at(l) - at(fitted)) < kTolerance; }))
            lines.push_back(fitted);
    }
    return lines;
}

// A sample of `x` between samples, by linear interpolation; zero outside.
float SampleAt(const std::vector<float>& x, double at) {
    if (at < 0)
        return 0.0f;
    const std::size_t i = std::size_t(at);
    if (i + 1 >= x.size())
        return i < x.size() ? x[i] : 0.0f;
    const float f = float(at - double(i));
    return x[i] + f * (x[i + 1] - x[i]);
}

struct FineMatch {
    double u = 0;   // the other's time of the window's centre
    double ncc = 0; // how alike the two sound there
};

// Looks for the reference's window [start, start + window) around where `line` puts it in
// the other, the other read at the reference's pace (`stretched`, for a release resampled to
// another speed, whose pitch moved with it) or at its own (for one stretched in time with its
// pitch kept, whose waveform then matches over short stretches unstretched).
FineMatch FineLook(RealFft& fft, const std::vector<float>& ref, const std::vector<float>& other,
                   int start, int window, const Line& line, bool stretched) {
    const int length = window + 2 * kFineMargin;
    const double c = stretched ? line.c : 1.0;
    const double centre = (start + window / 2.0) / kRate;
    const double from = (line.off + line.c * centre) * kRate - (window / 2.0 + kFineMargin) * c;
    // Both with their lows taken down (a first difference): a kick drum, the same sample on
    // every beat, would otherwise make every beat look like the place.
    std::vector<float> x(static_cast<std::size_t>(window));
    for (int k = 0; k < window; ++k)
        x[std::size_t(k)] = ref[std::size_t(start + k)] -
                            kEmphasis * (start + k > 0 ? ref[std::size_t(start + k - 1)] : 0.0f);
    const float mean = std::accumulate(x.begin(), x.end(), 0.0f) / float(x.size());
    double ex = 0;
    for (float& v : x) {
        v -= mean;
        ex += double(v) * v;
    }
    std::vector<float> y(static_cast<std::size_t>(length));
    const double first = stretched ? from : std::round(from);
    float before = SampleAt(other, first - c);
    for (int i = 0; i < length; ++i) {
        const float v = SampleAt(other, first + i * c);
        y[std::size_t(i)] = v - kEmphasis * before;
        before = v;
    }
    const std::vector<AVComplexFloat> xs = fft.spectrumOf(x.data(), x.size());
    const std::vector<AVComplexFloat> ys = fft.spectrumOf(y.data(), y.size());
    fft.correlate(xs, ys);
    std::vector<double> s1(std::size_t(length + 1), 0.0), s2(std::size_t(length + 1), 0.0);
    for (int i = 0; i < length; ++i) {
        s1[std::size_t(i + 1)] = s1[std::size_t(i)] + y[std::size_t(i)];
        s2[std::size_t(i + 1)] = s2[std::size_t(i)] + double(y[std::size_t(i)]) * y[std::size_t(i)];
    }
    std::vector<double> ncc(std::size_t(2 * kFineMargin + 1));
    for (int j = 0; j <= 2 * kFineMargin; ++j) {
        const double sum = s1[std::size_t(j + window)] - s1[std::size_t(j)];
        const double ey = s2[std::size_t(j + window)] - s2[std::size_t(j)] - sum * sum / window;
        ncc[std::size_t(j)] = ex > 0 && ey > 1e-12 ? fft.real()[j] / std::sqrt(ex * ey) : 0.0;
    }
    const int j = int(std::max_element(ncc.begin(), ncc.end()) - ncc.begin());
    double shift = j;
    // The peak between samples: a parabola through it and its neighbours.
    if (j > 0 && j < 2 * kFineMargin) {
        const double a = ncc[std::size_t(j - 1)], b = ncc[std::size_t(j)],
                     d = ncc[std::size_t(j + 1)];
        const double den = a - 2 * b + d;
        if (den < 0)
            shift += 0.5 * (a - d) / den;
    }
    return {(first + (shift + window / 2.0) * c) / kRate, std::max(0.0, ncc[std::size_t(j)])};
}

// The line refined on the waveforms, and how well they agree along it.
Alignment FineAlign(const std::vector<float>& ref, const std::vector<float>& other,
                    const Line& line) {
    Alignment result;
    // Read at its own pace, the other drifts against the reference within a window: short
    // windows keep that under a few samples.
    const double drift = std::abs(line.c - 1.0);
    int plainWindow = kFineWindow;
    while (plainWindow > 512 && plainWindow * drift > 20)
        plainWindow /= 2;
    // The reference's windows that the line puts inside the other, with room for the search.
    const double room = (kFineWindow / 2.0 + kFineMargin) * kMaxC + 2;
    const double lo =
        std::max(0.0, std::ceil((room - line.off * kRate) / line.c - kFineWindow / 2.0));
    const double hi = std::min(
        double(ref.size()) - kFineWindow,
        std::floor((double(other.size()) - room - line.off * kRate) / line.c - kFineWindow / 2.0));
    if (hi < lo)
        return result;
    double refEnergy = 0;
    for (float v : ref)
        refEnergy += double(v) * v;
    const double meanWindowEnergy = refEnergy / double(ref.size()) * kFineWindow;
    const int count = int(std::clamp((hi - lo) / kFineWindow, 1.0, 48.0));
    std::vector<int> starts;
    for (int k = 0; k < count; ++k) {
        const int start = int(count > 1 ? lo + (hi - lo) * k / (count - 1) : (lo + hi) / 2);
        double e = 0;
        for (int i = start; i < start + kFineWindow; ++i)
            e += double(ref[std::size_t(i)]) * ref[std::size_t(i)];
        // Silence in the reference tells nothing.
        if (e > meanWindowEnergy * 0.01)
            starts.push_back(start);
    }
    if (starts.empty())
        return result;
    RealFft fft(NextPow2(std::size_t(kFineWindow + 2 * kFineMargin)));
    if (!fft.ok())
        return result;
    const auto look = [&](bool stretched) {
        std::vector<Point> points;
        for (int start : starts) {
            // Short windows tile the long one.
            const int window = stretched ? kFineWindow : plainWindow;
            for (int from = start; from + window <= start + kFineWindow; from += window) {
                const FineMatch m = FineLook(fft, ref, other, from, window, line, stretched);
                points.push_back({(from + window / 2.0) / kRate, m.u, m.ncc, 0, line.c});
            }
        }
        return points;
    };
    const auto mean = [](const std::vector<Point>& points) {
        double sum = 0;
        for (const Point& p : points)
            sum += p.weight;
        return points.empty() ? 0.0 : sum / double(points.size());
    };
    std::vector<Point> points = look(false);
    if (std::abs(line.c - 1.0) > 2e-4) {
        std::vector<Point> stretched = look(true);
        if (mean(stretched) > mean(points))
            points = std::move(stretched);
    }

    // The line through the windows that agree: outliers (a window that found another place)
    // are dropped by their distance, a few times the spread of the rest.
    std::vector<Point> in;
    for (const Point& p : points)
        if (p.weight > 0.05)
            in.push_back(p);
    Line fine = line;
    constexpr double kMaxResidual = 0.004;
    for (int round = 0; round < 4 && in.size() >= 2; ++round) {
        fine = FitLine(in, line.c, 2.0);
        std::vector<double> residuals;
        for (const Point& p : in)
            residuals.push_back(std::abs(p.u - (fine.off + fine.c * p.t)));
        std::vector<double> sorted = residuals;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const double spread = 1.4826 * sorted[sorted.size() / 2];
        const double keep = std::min(kMaxResidual, std::max(3 * spread, 0.0003));
        std::vector<Point> next;
        for (std::size_t i = 0; i < in.size(); ++i)
            if (residuals[i] <= keep)
                next.push_back(in[i]);
        if (next.size() == in.size() || next.size() < 2)
            break;
        in = std::move(next);
    }
    if (in.size() == 1)
        fine = {in.front().u - line.c * in.front().t, line.c};
    if (fine.c < kMinC || fine.c > kMaxC)
        fine = line;
    double agreed = 0;
    for (const Point& p : points)
        if (std::abs(p.u - (fine.off + fine.c * p.t)) <= kMaxResidual)
            agreed += p.weight;
    result.compared = true;
    result.offsetMs = fine.off * 1000.0;
    result.speed = 1.0 / fine.c;
    result.score = std::clamp(agreed / double(points.size()), 0.0, 1.0);
    return result;
}

} // namespace

Alignment AlignSounds(const std::vector<float>& ref, const std::vector<float>& other) {
    Alignment best;
    for (const Line& line : CoarseLines(OnsetEnvelope(ref), OnsetEnvelope(other))) {
        const Alignment a = FineAlign(ref, other, line);
        if (a.compared && (!best.compared || a.score > best.score))
            best = a;
    }
    return best;
}

} // namespace utamark
