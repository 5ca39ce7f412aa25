// The playable ASS script: what the lyric video shows, as positioned events that any libass
// player draws the same way.

#include "lyrics/formats/asscommon.h"
#include "lyrics/formats/exporttext.h"
#include "lyrics/formats/writers.h"
#include "lyrics/karaokeframe.h"
#include "lyrics/karaokelayout.h"

#include <algorithm>
#include <cmath>

namespace utamark {

namespace {

// Event times and karaoke durations are in centiseconds; every time is rounded once, from the
// song's start, so that durations add up to the video's times.
int Cs(double ms) {
    return int(std::max(0.0, std::round(ms / 10.0)));
}

// The video wipes a run over its advance, from its pen position on; libass wipes as wide, but
// from the first glyph's ink on. Starting and ending the syllable later by the time the video
// takes over the gap in front of the ink keeps them in step.
double InkDelay(const XSpan& advance, double inkLeft, double begin, double end) {
    const double w = advance.second - advance.first;
    if (end <= begin || w <= 0)
        return 0;
    return std::clamp((inkLeft - advance.first) / w, 0.0, 1.0) * (end - begin);
}

// A coordinate to a tenth of a pixel, without a needless ".0".
QString Num(double v) {
    QString s = QString::number(std::round(v * 10.0) / 10.0, 'f', 1);
    if (s.endsWith(QStringLiteral(".0")))
        s.chop(2);
    return s == u"-0" ? QStringLiteral("0") : s;
}

struct Script {
    const KaraokeLayout& layout;
    QString colourSung, colourUnsung, colourOutline;
    QString events;

    // The font size ASS asks for: renderers size a font by its Windows line height.
    QString fs(int px) const { return Num(px * layout.lineHeightPerEm); }
    // \an7 stands the text's box, whose top is one Windows ascent above the baseline.
    double top(int px, double baseline) const { return baseline - px * layout.ascentPerEm; }

    void add(int layer, int fromCs, int toCs, const QString& text) {
        if (toCs <= fromCs)
            return;
        events += QStringLiteral("Dialogue: %1,%2,%3,Default,,0,0,0,,")
                      .arg(layer)
                      .arg(AssTime(fromCs * 10), AssTime(toCs * 10)) +
                  text + u'\n';
    }
    QString at(double x, double y, int px) const {
        return QStringLiteral("\\pos(%1,%2)\\fs%3").arg(Num(x), Num(y), fs(px));
    }
};

// Karaoke syllables along one event that starts at `startCs`: each wiped from `begin` to `end`
// (ms) with \kf (with \k0 at once when they are equal), after a \k of nothing for the time
// before it.
// Times that go back are held at the time reached, since syllables follow one another.
class Syllables {
public:
    explicit Syllables(int startCs) : at_(startCs) {}
    void add(const QString& text, double begin, double end) {
        const int b = std::max(Cs(begin), at_);
        const int e = std::max(Cs(end), b);
        if (b > at_)
            s_ += QStringLiteral("{\\k%1}").arg(b - at_);
        // libass runs a \kf0 syllable into the one before it; \k0 turns at once.
        s_ += (e > b ? QStringLiteral("{\\kf%1}").arg(e - b) : QStringLiteral("{\\k0}")) + text;
        at_ = e;
    }
    const QString& text() const { return s_; }

private:
    int at_;
    QString s_;
};

// A circle of diameter `d` as an ASS drawing, its box's top left at the drawing's origin.
QString Circle(double d) {
    const double r = d / 2, k = r * 0.5523;
    const auto pt = [](double x, double y) { return Num(x) + u' ' + Num(y); };
    return QStringLiteral("m ") + pt(r, 0) + QStringLiteral(" b ") + pt(r + k, 0) + u' ' +
           pt(d, r - k) + u' ' + pt(d, r) + QStringLiteral(" b ") + pt(d, r + k) + u' ' +
           pt(r + k, d) + u' ' + pt(r, d) + QStringLiteral(" b ") + pt(r - k, d) + u' ' +
           pt(0, r + k) + u' ' + pt(0, r) + QStringLiteral(" b ") + pt(0, r - k) + u' ' +
           pt(r - k, 0) + u' ' + pt(r, 0);
}

void writeLine(Script& out, const KaraokeTimeline& timeline, int index) {
    const SungLine& line = timeline.lines()[std::size_t(index)];
    const VideoLineSlot& slot = timeline.schedule()[std::size_t(index)];
    const KaraokeLineLayout& l = out.layout.lines[std::size_t(index)];
    if (line.pieces.empty() || l.pieces.size() != line.pieces.size())
        return;
    const int from = Cs(slot.appear), to = Cs(slot.leave);
    const double baseTop = out.top(l.basePx, l.baseBaseline);

    // The base text as one event. A base with a reading is wiped as the mean of its morae's
    // wipes, which \kf cannot draw: it turns at once when its last mora is sung through, and
    // the strips below wipe it mora by mora until then.
    Syllables base(from);
    for (std::size_t k = 0; k < line.pieces.size(); ++k) {
        const SungPiece& p = line.pieces[k];
        const QString text = AssEventText(p.text);
        if (p.reading.empty()) {
            // Text in front of the first tag is sung with it.
            const double b = p.begin < 0 ? line.begin : p.begin;
            const double e = p.begin < 0 ? line.begin : p.end;
            const double d =
                k < l.pieceInk.size() ? InkDelay(l.pieces[k], l.pieceInk[k].first, b, e) : 0;
            base.add(text, b + d, e + d);
            continue;
        }
        double done = -1;
        for (const SungMora& m : p.reading)
            done = std::max(done, double(m.end));
        base.add(text, done, done);
    }
    out.add(0, from, to,
            u'{' + out.at(l.pieces.front().first, baseTop, l.basePx) + u'}' + base.text());

    for (std::size_t k = 0; k < line.pieces.size(); ++k) {
        const SungPiece& p = line.pieces[k];
        const std::vector<XSpan>& morae = l.morae[k];
        if (p.reading.empty() || morae.size() != p.reading.size())
            continue;
        const auto [x0, x1] = l.pieces[k];
        const double strip = (x1 - x0) / double(p.reading.size());
        const QString text = AssEventText(p.text);
        for (std::size_t m = 0; m < p.reading.size(); ++m) {
            const SungMora& mora = p.reading[m];
            if (mora.begin < 0 || mora.end < 0)
                continue; // sung from the start: the base event has it
            // Mora m's share of the base, in the sung colour, uncovered from left to right.
            const int b = std::max(Cs(mora.begin), from), e = std::max(Cs(mora.end), b);
            const double a = x0 + strip * double(m), z = a + strip;
            const QString h = Num(out.layout.frame.height());
            QString clip = QStringLiteral("\\clip(%1,0,%2,%3)").arg(Num(a), Num(z), h);
            if (e > b)
                clip =
                    QStringLiteral("\\clip(%1,0,%1,%2)\\t(0,%3,").arg(Num(a), h).arg((e - b) * 10) +
                    clip + u')';
            out.add(1, b, to,
                    u'{' + out.at(x0, baseTop, l.basePx) + QStringLiteral("\\1c") + out.colourSung +
                        clip + u'}' + text);
        }
        // The reading: a run of morae that stand side by side is one event, a mora set apart
        // (a reading spread over a wide base) one of its own.
        const double rubyTop = out.top(l.rubyPx, l.rubyBaseline);
        for (std::size_t m = 0; m < morae.size();) {
            std::size_t end = m + 1;
            while (end < morae.size() && std::abs(morae[end].first - morae[end - 1].second) < 0.5)
                ++end;
            Syllables reading(from);
            for (std::size_t j = m; j < end; ++j) {
                const SungMora& mora = p.reading[j];
                const double d =
                    mora.begin >= 0 && k < l.moraInk.size() && j < l.moraInk[k].size()
                        ? InkDelay(morae[j], l.moraInk[k][j].first, mora.begin, mora.end)
                        : 0;
                if (mora.begin < 0)
                    reading.add(AssEventText(mora.text), 0, 0);
                else
                    reading.add(AssEventText(mora.text), mora.begin + d, mora.end + d);
            }
            out.add(0, from, to,
                    u'{' + out.at(morae[m].first, rubyTop, l.rubyPx) + u'}' + reading.text());
            m = end;
        }
    }

    // The countdown: dot i goes out `i` beats before the first tag.
    if (slot.countdown && !l.dotX.empty()) {
        const int shown = Cs(std::max(slot.appear, slot.countdownFrom));
        const double d = l.dotDiameter;
        for (std::size_t i = 0; i < l.dotX.size(); ++i) {
            const int gone =
                std::min(Cs(std::int64_t(line.begin) - std::int64_t(i) * slot.beat), to);
            out.add(0, shown, gone,
                    QStringLiteral("{\\pos(%1,%2)\\bord%3\\1c%4\\p1}")
                            .arg(Num(l.dotX[i] - d / 2), Num(l.dotY - d / 2),
                                 Num(out.layout.outline / 2), out.colourUnsung) +
                        Circle(d) + QStringLiteral("{\\p0}"));
        }
    }
}

} // namespace

QString AssText(const LyricsDocument& doc, const ExportStyle& style, const QString& title) {
    Q_ASSERT(style.layouter);
    const KaraokeTimeline timeline(SungLinesOf(doc), title);
    const KaraokeLayout layout =
        style.layouter ? style.layouter->layout(timeline) : KaraokeLayout{};
    Script out{layout, AssColour(style.ActiveColor), AssColour(style.ActiveLineColor),
               AssColour(style.PreviewBackColor), QString()};
    const int fontPx = layout.lines.empty() ? 0 : layout.lines.front().basePx;
    QString s = QStringLiteral("[Script Info]\n"
                               "; Karaoke lyrics written by Utamark\n"
                               "Title: %1\n"
                               "ScriptType: v4.00+\n"
                               "WrapStyle: 2\n"
                               "ScaledBorderAndShadow: yes\n"
                               "PlayResX: %2\n"
                               "PlayResY: %3\n"
                               "\n"
                               "[V4+ Styles]\n"
                               "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                               "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, "
                               "ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                               "Alignment, MarginL, MarginR, MarginV, Encoding\n")
                    .arg(title.isEmpty() ? QStringLiteral("Utamark") : TitleLine(title))
                    .arg(layout.frame.width())
                    .arg(layout.frame.height());
    // Sung text in the sung colour, the rest in the line's colour, outlined in the background's;
    // every event stands by its top left corner.
    s += QStringLiteral("Style: Default,%1,%2,%3,%4,%5,%5,%6,0,0,0,100,100,0,0,1,%7,0,7,0,0,0,1\n")
             .arg(AssFontName(layout.fontFamily), out.fs(fontPx), out.colourSung, out.colourUnsung,
                  out.colourOutline, layout.bold ? QStringLiteral("-1") : QStringLiteral("0"),
                  Num(layout.outline));
    s += QStringLiteral("\n[Events]\n"
                        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
                        "Effect, Text\n");
    if (timeline.hasTitleCard() && layout.titlePx > 0)
        out.add(0, 0, Cs(KaraokeTimeline::kTitleMs),
                u'{' +
                    out.at(layout.titleLeft, out.top(layout.titlePx, layout.titleBaseline),
                           layout.titlePx) +
                    QStringLiteral("\\1c") + out.colourUnsung + u'}' +
                    AssEventText(TitleLine(title)));
    if (layout.lines.size() == timeline.lines().size())
        for (int i = 0; i < int(timeline.lines().size()); ++i)
            writeLine(out, timeline, i);
    return s + out.events;
}

} // namespace utamark
