// Bytes as an LRC (or any lyrics) file: imported, then written in every export format. The
// import must give tags the reader keeps, the TTML must stay well-formed XML whatever the
// captions hold, a title never adds a line to any format, no cue ends before it begins, SRT
// holds no "-->" in its text and SAMI no markup character outside its own markup.

#include "fuzzcommon.h"
#include "lyrics/exportformat.h"
#include "lyrics/formats/lrcreader.h"
#include "lyrics/formats/exporttext.h"
#include "lyrics/formats/writers.h"
#include "lyrics/reader.h"
#include "lyrics/sami.h"
#include "lyrics/sunglines.h"
#include "lyrics/textcodec.h"
#include "settings/corevalues.h"
#include "tests/common/gridlayouter.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace utamark;

namespace {

qsizetype lineCount(const QString& text) { return SplitLines(text).size(); }

// "h:mm:ss.cc", "hh:mm:ss,mmm" or "hh:mm:ss.mmm" in milliseconds.
qint64 clockMs(const QRegularExpressionMatch& m, int first) {
    const QString frac = m.captured(first + 3);
    qint64 ms = frac.toLongLong() * (frac.size() == 2 ? 10 : 1);
    return ms + 1000 * (m.captured(first + 2).toLongLong() +
                        60 * (m.captured(first + 1).toLongLong() +
                              60 * m.captured(first).toLongLong()));
}

// Every "A --> B" (SRT, WebVTT), "begin=A end=B" (TTML) and Dialogue "A,B" (ASS) has A <= B.
void checkCueTimes(const QString& text, const QRegularExpression& form) {
    for (auto it = form.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        FUZZ_CHECK(clockMs(m, 1) <= clockMs(m, 5));
    }
}

// Every stop of the sung lines runs forwards within its line; only stops in front of the line's
// first tag are without a time.
void checkSungLines(const LyricsDocument& doc) {
    for (const SungLine& line : SungLinesOf(doc)) {
        FUZZ_CHECK(line.begin >= 0 && line.begin <= line.end);
        bool timedSeen = false;
        const auto check = [&](int begin, int end, bool timed) {
            timedSeen = timedSeen || timed;
            FUZZ_CHECK(timedSeen == (begin >= 0));
            FUZZ_CHECK(begin < 0 || (begin <= end && end <= line.end));
        };
        for (const SungPiece& p : line.pieces) {
            if (p.reading.empty())
                check(p.begin, p.end, p.timed);
            for (const SungMora& m : p.reading)
                check(m.begin, m.end, m.timed);
        }
        FUZZ_CHECK(timedSeen);
    }
}

void checkFormats(const LyricsDocument& doc, const ExportStyle& style, const QString& title) {
    checkSungLines(doc);
    static const QString plainTitle = QStringLiteral("t");
    for (const ExportFormat& f : ExportFormats()) {
        const QString text = f.text(doc, style, title);
        FUZZ_CHECK(text == f.text(doc, style, title));
        if (!title.isEmpty())
            FUZZ_CHECK(lineCount(text) == lineCount(f.text(doc, style, plainTitle)));
    }

    static const QRegularExpression arrow(QStringLiteral(
        "(\\d+):(\\d\\d):(\\d\\d)[.,](\\d{3}) --> (\\d+):(\\d\\d):(\\d\\d)[.,](\\d{3})"));
    static const QRegularExpression ttml(QStringLiteral(
        "<p begin=\"(\\d+):(\\d\\d):(\\d\\d)\\.(\\d{3})\" end=\"(\\d+):(\\d\\d):(\\d\\d)\\.(\\d{3})\""));
    static const QRegularExpression ass(QStringLiteral(
        "^Dialogue: \\d+,(\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d),(\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d),"),
        QRegularExpression::MultilineOption);
    const QString srt = SrtText(doc, style, title);
    const QString vtt = VttText(doc, style, title);
    checkCueTimes(srt, arrow);
    checkCueTimes(vtt, arrow);
    checkCueTimes(TtmlText(doc, style, title), ttml);
    checkCueTimes(AssText(doc, style, title), ass);
    checkCueTimes(AssTemplateText(doc, style, title), ass);

    // SRT: a "-->" only in the timing line, the second line of each cue.
    const QStringList srtLines = SplitLines(srt);
    for (qsizetype i = 0; i < srtLines.size(); ++i)
        FUZZ_CHECK(!srtLines[i].contains(QStringLiteral("-->")) ||
                   (i > 0 && arrow.match(srtLines[i]).capturedStart() == 0 &&
                    srtLines[i].size() == 29));

    // WebVTT: every timestamp lies within its cue and after the one before.
    static const QRegularExpression stamp(
        QStringLiteral("<(\\d+):(\\d\\d):(\\d\\d)\\.(\\d{3})>"));
    qint64 begin = 0;
    qint64 end = 0;
    const QStringList vttLines = SplitLines(vtt);
    for (const QString& line : vttLines.mid(1)) { // the first is the header
        const QRegularExpressionMatch cue = arrow.match(line);
        if (cue.hasMatch() && cue.capturedStart() == 0) {
            begin = clockMs(cue, 1);
            end = clockMs(cue, 5);
            continue;
        }
        for (auto it = stamp.globalMatch(line); it.hasNext();) {
            const qint64 t = clockMs(it.next(), 1);
            FUZZ_CHECK(begin <= t && t <= end);
            begin = t;
        }
    }

    // SAMI: with its own markup and the entities taken out, no "<", ">" or "&" is left.
    static const QRegularExpression samiMarkup(QStringLiteral(
        "</?(SAMI|head|title|body|style)>|<style type = \"text/css\">|<!--|-->|"
        "<sync start=\\d+>|<Sync Start=\\d+>|<p class = cc>|&(lt|gt|amp);"));
    QString sami = SamiText(doc, style, title);
    sami.remove(samiMarkup);
    FUZZ_CHECK(!sami.contains(u'<') && !sami.contains(u'>') && !sami.contains(u'&'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 13)
        return 0;
    static const FixedCellMetrics metrics;
    // The default symbols widen "<", "&" and ">" in the cells; without them the text holds them.
    static const Settings widened = DefaultSettings();
    static const Settings narrow = [] {
        Settings s = DefaultSettings();
        s.WideSymbols.clear();
        return s;
    }();
    const DecodedText decoded = DecodeText(fuzzBytes(data, size));
    const LyricsImport imported = ImportLyrics(decoded.text);
    // The input's start, line ends and all, as a title too; cut between characters, as a title
    // never holds half a surrogate pair (nor could the checks' expressions read one).
    QString head = decoded.text.left(48);
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    const QString title = imported.title + head;
    for (const Settings* settings : {&widened, &narrow}) {
        LyricsDocument doc(metrics, CellLayoutFrom(*settings));
        static const test::GridLayouter grid;
        ExportStyle style = ExportStyleFrom(*settings);
        style.layouter = &grid;
        LoadLyricsText(doc, imported.text);
        checkFormats(doc, style, title);

        QXmlStreamReader xml(TtmlText(doc, style, title));
        while (!xml.atEnd())
            xml.readNext();
        FUZZ_CHECK(!xml.hasError());
    }
    return 0;
}
