// One timing under everything that plays or writes the song: the sung-lines model gives every
// piece and mora its time by one rule, and the exports, the JSON and the video's frames all
// carry exactly those times.

#include "lyrics/exportformat.h"
#include "lyrics/formats/exporttext.h"
#include "lyrics/formats/jsondocument.h"
#include "lyrics/karaokeframe.h"
#include "lyrics/sunglines.h"
#include "lyricstestutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using utamark::test::Doc;
using namespace utamark;

namespace {

// A stop as it is sung: a piece without a reading, or one mora of a reading.
struct Stop {
    QString text;
    int begin = -1;
    int end = -1;
    bool timed = false;
    friend bool operator==(const Stop&, const Stop&) = default;
};

QString show(const std::vector<Stop>& stops) {
    QStringList s;
    for (const Stop& t : stops)
        s << u"%1 %2-%3%4"_s.arg(t.text).arg(t.begin).arg(t.end).arg(t.timed ? u" t"_s : u""_s);
    return s.join(u", "_s);
}

std::vector<Stop> stopsOf(const std::vector<SungLine>& lines) {
    std::vector<Stop> out;
    for (const SungLine& l : lines)
        for (const SungPiece& p : l.pieces) {
            if (p.reading.empty())
                out.push_back({p.text, p.begin, p.end, p.timed});
            for (const SungMora& m : p.reading)
                out.push_back({m.text, m.begin, m.end, m.timed});
        }
    return out;
}

std::vector<Stop> stopsOfJson(const QByteArray& json) {
    std::vector<Stop> out;
    const auto ms = [](const QJsonValue& v) { return v.isNull() ? -1 : v.toInt(); };
    const QJsonArray lines = QJsonDocument::fromJson(json).object()[u"lines"_s].toArray();
    for (const QJsonValue& line : lines)
        for (const QJsonValue& pv : line[u"sung"_s][u"pieces"_s].toArray()) {
            const QJsonObject p = pv.toObject();
            if (!p.contains(u"morae"_s))
                out.push_back({p[u"text"_s].toString(), ms(p[u"begin"_s]), ms(p[u"end"_s]),
                               p[u"timed"_s].toBool()});
            for (const QJsonValue& m : p[u"morae"_s].toArray())
                out.push_back({m[u"kana"_s].toString(), ms(m[u"begin"_s]), ms(m[u"end"_s]),
                               m[u"timed"_s].toBool()});
        }
    return out;
}

QStringList matches(const QString& text, const QString& pattern) {
    QStringList out;
    for (const QRegularExpressionMatch& m : QRegularExpression(pattern).globalMatch(text))
        out << m.captured(1);
    return out;
}

QString exported(const Doc& d, const QString& id, bool readings) {
    const ExportFormat* f = FindExportFormat(id);
    if (!f)
        return u"no format "_s + id;
    return (readings ? WithReadings(*f) : *f).text(d.doc, d.style(), QString());
}

} // namespace

class SungLinesTest : public QObject {
    Q_OBJECT
private slots:
    void everyOutputCarriesTheModelsTimes_data() {
        QTest::addColumn<QString>("kra");
        QTest::addColumn<QString>("expected");
        // Morae without a tag share the time to the next tag evenly.
        QTest::newRow("untimed morae")
            << u"[00:01:00]明日[00:04:00]は[00:05:00]\r\n\r\n@Ruby1=明日,あした\r\n"_s
            << u"あ 1000-2000 t, し 2000-3000, た 3000-4000, は 4000-5000 t"_s;
        // Text in front of the first tag has no time; untagged text after a reading shares the
        // time up to the next tag with the untimed morae before it; the last line is held
        // three seconds after its last tag.
        QTest::newRow("leading text, text after a reading")
            << u"「[00:01:00]空を[00:03:00]見る\r\n\r\n@Ruby1=空,そら\r\n"_s
            << u"「 -1-1000, そ 1000-1666 t, ら 1666-2333, を 2333-3000, 見る 3000-6000 t"_s;
        // A line that nothing closes ends at the next line, but not after an instrumental.
        QTest::newRow("line ends")
            << u"[00:01:00]あ[00:02:00]い\r\n[00:10:00]う[00:11:00]\r\n[00:11:50]え\r\n"_s
            << u"あ 1000-2000 t, い 2000-5000 t, う 10000-11000 t, え 11500-14500 t"_s;
        // A reading in front of the first tag is sung with it; a later mora's own tag counts.
        QTest::newRow("untagged reading first, tagged later mora")
            << u"夢[00:02:00]へ[00:03:00]君[00:06:00]\r\n\r\n@Ruby1=夢,ゆめ\r\n"
               u"@Ruby2=君,き[00:01:00]み\r\n"_s
            << u"ゆ -1-2000, め -1-2000, へ 2000-3000 t, き 3000-4000 t, み 4000-6000 t"_s;
        // Tags out of order never make a stop run backwards.
        QTest::newRow("tags out of order")
            << u"[00:03:00]か[00:01:00]き[00:02:00]\r\n"_s
            << u"か 3000-3000 t, き 1000-3000 t"_s;
    }

    void everyOutputCarriesTheModelsTimes() {
        QFETCH(QString, kra);
        QFETCH(QString, expected);
        const Doc d(kra);
        const std::vector<SungLine> lines = SungLinesOf(d.doc);
        const std::vector<Stop> stops = stopsOf(lines);
        QCOMPARE(show(stops), expected);

        // The JSON carries every stop, timed or derived.
        QCOMPARE(show(stopsOfJson(DocumentJson(d.doc))), expected);

        // Enhanced LRC with readings: a word time in front of every stop that has a time, then
        // the line-end tags.
        QStringList lrc;
        std::size_t next = 0;
        for (const SungLine& l : lines) {
            for (const SungPiece& p : l.pieces)
                for (std::size_t n = 0; n < std::max<std::size_t>(1, p.reading.size()); ++n, ++next)
                    if (stops[next].begin >= 0)
                        lrc << LrcTime(stops[next].begin);
            if (l.endTag >= 0)
                lrc << LrcTime(l.endTag);
        }
        QCOMPARE(matches(exported(d, u"elrc"_s, true), u"<([0-9:.]+)>"_s), lrc);

        // The karaoke template: a syllable per stop with a time, its centiseconds taken between
        // its ends rounded down, so that the syllables of a line add up without drift.
        QStringList kf;
        for (const Stop& s : stops)
            if (s.begin >= 0)
                kf << QString::number(s.end / 10 - s.begin / 10);
        QCOMPARE(matches(exported(d, u"ass-template"_s, false), u"\\\\kf(\\d+)"_s), kf);

        // TTML: a timed span per stop with a time, to the millisecond.
        QStringList ttml;
        for (const Stop& s : stops)
            if (s.begin >= 0)
                ttml << VttTime(s.begin) + u' ' + VttTime(s.end);
        QCOMPARE(matches(exported(d, u"ttml"_s, false),
                         u"<span begin=\"([^\"]+\" end=\"[^\"]+)\">"_s)
                     .replaceInStrings(u"\" end=\""_s, u" "_s),
                 ttml);

        // The video: each stop is unwiped when it begins, half wiped halfway, wiped at its end.
        const KaraokeTimeline timeline(lines);
        next = 0;
        for (int li = 0; li < int(lines.size()); ++li) {
            const SungLine& l = lines[std::size_t(li)];
            for (std::size_t k = 0; k < l.pieces.size(); ++k) {
                const SungPiece& p = l.pieces[k];
                for (std::size_t m = 0; m < std::max<std::size_t>(1, p.reading.size());
                     ++m, ++next) {
                    const Stop& s = stops[next];
                    const auto wipe = [&](int ms) {
                        const KaraokeFrame f = timeline.frameAt(ms);
                        for (const FrameLine& fl : f.lines)
                            if (fl.line == li)
                                return p.reading.empty() ? fl.wipe[k] : fl.moraWipe[k][m];
                        return -1.0;
                    };
                    if (s.begin < 0) {
                        // Sung with the line's first tag.
                        QCOMPARE(wipe(l.begin - 1), 0.0);
                        QCOMPARE(wipe(l.begin), 1.0);
                        continue;
                    }
                    if (s.end <= s.begin)
                        continue;
                    QCOMPARE(wipe(s.begin), 0.0);
                    QVERIFY(qAbs(wipe((s.begin + s.end) / 2) - 0.5) < 0.01);
                    QCOMPARE(wipe(s.end), 1.0);
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(SungLinesTest)
#include "tst_sunglines.moc"
