#include "lyrics/formats/lrcreader.h"

#include "lyrics/lineends.h"
#include "lyrics/textcodec.h"
#include "lyrics/timetag.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <vector>

namespace utamark {

namespace {

// mm:ss, mm:ss.x, mm:ss.xx, mm:ss.xxx. The tagged text's own "[mm:ss:cc]" is no LRC time.
const QRegularExpression& timeForm() {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,3}):([0-5]?\\d)(?:\\.(\\d{1,3}))?$"));
    return re;
}

const QRegularExpression& metadataForm() {
    static const QRegularExpression re(
        QStringLiteral("^\\[(ti|ar|al|au|by|length|offset|re|ve|tool|la|#):(.*)\\]$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& wordTimeForm() {
    static const QRegularExpression re(QStringLiteral("<(\\d{1,3}:[0-5]?\\d(?:\\.\\d{1,3})?)>"));
    return re;
}

std::optional<qint64> parseTime(QStringView text) {
    const QRegularExpressionMatch m = timeForm().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    qint64 ms = m.capturedView(1).toLongLong() * 60000 + m.capturedView(2).toLongLong() * 1000;
    const QStringView frac = m.capturedView(3);
    if (!frac.isEmpty())
        ms += frac.toLongLong() * (frac.size() == 1 ? 100 : frac.size() == 2 ? 10 : 1);
    return ms;
}

// The largest time an LRC time can carry (999:59.999). An offset beyond it would move every time
// out of the tags' range, and keeping offsets within it keeps time minus offset far from
// overflowing.
constexpr qint64 kLargestLrcTimeMs = 999 * 60000 + 59999;

// "[offset:n]": a whole number of milliseconds with an optional sign, within the largest time.
std::optional<qint64> parseOffset(const QString& value) {
    static const QRegularExpression form(QStringLiteral("^[+-]?\\d{1,18}$"));
    if (!form.match(value).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok);
    if (!ok || ms < -kLargestLrcTimeMs || ms > kLargestLrcTimeMs)
        return std::nullopt;
    return ms;
}

// A value quoted in a message, cut short when a hostile file makes it long.
QString shortened(const QString& value) {
    constexpr qsizetype kLongest = 40;
    return value.size() <= kLongest ? value : value.left(kLongest) + QStringLiteral("…");
}

// The leading "[time]" groups of a line and where the text after them starts.
struct LineTimes {
    std::vector<qint64> times;
    qsizetype rest = 0;
};

LineTimes leadingTimes(QStringView line) {
    LineTimes lt;
    qsizetype pos = 0;
    while (pos < line.size() && line[pos] == u'[') {
        const qsizetype close = line.indexOf(u']', pos);
        if (close < 0)
            break;
        const std::optional<qint64> t = parseTime(line.sliced(pos + 1, close - pos - 1));
        if (!t)
            break;
        lt.times.push_back(*t);
        pos = close + 1;
    }
    lt.rest = pos;
    return lt;
}

// One lyrics line as it will stand in the document.
struct Entry {
    qint64 time = -1;  // -1: no time of its own
    QStringList lines; // the line, then the untimed lines that follow it
    int sourceLine = 0;
};

class Converter {
public:
    explicit Converter(qint64 offset) : offset_(offset) {}

    // The tag of a time after the offset, or "" when no tag can hold it (told).
    QString tag(qint64 ms, int line) {
        ms -= offset_;
        const QString shown = LrcShown(ms + offset_);
        if (ms < 0) {
            problems_ << QStringLiteral("%1行目: 時刻 %2 はオフセットを引くと0より前になるため、"
                                        "[00:00:00] にしました")
                             .arg(line)
                             .arg(shown);
            ms = 0;
        }
        if (ms % 10 != 0) {
            ++rounded_;
            ms = (ms + 5) / 10 * 10;
        }
        if (ms > MaxTagMsec) {
            problems_ << QStringLiteral(
                             "%1行目: 時刻 %2 は [99:59:99] を超えるため、タグを付けません"
                             "でした")
                             .arg(line)
                             .arg(shown);
            return QString();
        }
        return MsecToTag(int(ms));
    }

    // The text after the line's times, with word times as tags on the characters they precede.
    // `lineTag` goes on the first character unless a word time stands there.
    QString body(QStringView rest, const QString& lineTag, int line) {
        QString out;
        QString pending = lineTag;
        qsizetype pos = 0;
        QRegularExpressionMatchIterator it = wordTimeForm().globalMatch(rest);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QStringView between = rest.sliced(pos, m.capturedStart() - pos);
            if (!between.isEmpty()) {
                out += pending + between.toString();
                pending.clear();
            }
            const std::optional<qint64> t = parseTime(m.capturedView(1));
            pending = tag(*t, line);
            pos = m.capturedEnd();
        }
        // A time after the last word closes the line: the line-end cell's tag.
        return out + pending + rest.sliced(pos).toString();
    }

    QStringList problems() const {
        QStringList p = problems_;
        if (rounded_ > 0)
            p << QStringLiteral("ミリ秒の時刻 %1 個を 1/100 秒に丸めました").arg(rounded_);
        return p;
    }
    void tell(const QString& problem) { problems_ << problem; }

private:
    static QString LrcShown(qint64 ms) {
        return QStringLiteral("%1:%2.%3")
            .arg(ms / 60000, 2, 10, QChar(u'0'))
            .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
            .arg(ms % 1000, 3, 10, QChar(u'0'));
    }

    qint64 offset_;
    int rounded_ = 0;
    QStringList problems_;
};

} // namespace

bool LooksLikeLrc(QStringView text) {
    // Ordinary lyrics are read through here too, up to the size limit: lines are looked at in
    // place, and only those that start with "[" go to the patterns.
    bool lrc = false;
    ForEachLine(text, [&](QStringView line, qsizetype) {
        if (lrc)
            return;
        line = line.trimmed();
        lrc = line.startsWith(u'[') &&
              (!leadingTimes(line).times.empty() || metadataForm().match(line).hasMatch());
    });
    return lrc;
}

QString LyricsImport::message() const {
    if (problems.isEmpty())
        return QString();
    constexpr int shown = 20;
    QString s = QStringLiteral("LRCの内容のうち、次の点はそのままでは表せませんでした。\n\n");
    s += problems.mid(0, shown).join(u'\n');
    if (problems.size() > shown)
        s += QStringLiteral("\nほか %1 件").arg(problems.size() - shown);
    return s;
}

LyricsImport ImportLyrics(QStringView text) {
    LyricsImport result;
    if (!LooksLikeLrc(text)) {
        result.text = text.toString();
        return result;
    }
    result.fromLrc = true;
    const QStringList lines = SplitLines(text);

    qint64 offset = 0;
    QStringList offsetProblems;
    for (int n = 0; n < lines.size(); ++n) {
        const QRegularExpressionMatch m = metadataForm().match(lines[n].trimmed());
        if (!m.hasMatch() || m.captured(1).compare(u"offset", Qt::CaseInsensitive) != 0)
            continue;
        const QString value = m.captured(2).trimmed();
        if (value.isEmpty())
            continue;
        if (const std::optional<qint64> ms = parseOffset(value))
            offset = *ms;
        else
            offsetProblems << QStringLiteral("%1行目: オフセット %2 は ±%3 ミリ秒の範囲の整数では"
                                             "ないため、使いませんでした")
                                  .arg(n + 1)
                                  .arg(shortened(value))
                                  .arg(kLargestLrcTimeMs);
    }
    Converter conv(offset);
    for (const QString& p : offsetProblems)
        conv.tell(p);

    std::vector<Entry> entries;
    bool repeated = false;
    // Every time of a line repeats the line: a few kilobytes of times before a long line make
    // gigabytes. What the lyrics limit cannot hold is refused before it is built.
    qsizetype size = 0;
    const auto tooLarge = [&](const QString& body, int line, std::size_t times) {
        size += body.size() + 2;
        if (size <= kMaxTextFileSize)
            return false;
        result = LyricsImport();
        result.fromLrc = true;
        result.error = QStringLiteral("変換した歌詞が読み込める大きさ（%1 MiB）を超えるため、"
                                      "読み込めませんでした（%2行目、時刻 %3 個）。")
                           .arg(kMaxTextFileSize >> 20)
                           .arg(line)
                           .arg(times);
        return true;
    };
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const QRegularExpressionMatch meta = metadataForm().match(line.trimmed());
        if (meta.hasMatch()) {
            if (meta.captured(1).compare(u"ti", Qt::CaseInsensitive) == 0)
                result.title = meta.captured(2).trimmed();
            continue;
        }
        const LineTimes lt = leadingTimes(line);
        const QStringView rest = QStringView(line).sliced(lt.rest);
        if (lt.times.empty()) {
            // An untimed line goes with the line before it.
            if (entries.empty())
                entries.push_back({-1, {}, n + 1});
            entries.back().lines << conv.body(rest, QString(), n + 1);
            if (tooLarge(entries.back().lines.back(), n + 1, 0))
                return result;
            continue;
        }
        if (lt.times.size() > 1) {
            repeated = true;
            conv.tell(QStringLiteral("%1行目: %2 個の時刻を持つ行を、時刻ごとに1行ずつ"
                                     "置きました")
                          .arg(n + 1)
                          .arg(lt.times.size()));
        }
        for (qint64 t : lt.times) {
            entries.push_back({t, {conv.body(rest, conv.tag(t, n + 1), n + 1)}, n + 1});
            if (tooLarge(entries.back().lines.front(), n + 1, lt.times.size()))
                return result;
        }
    }
    // Repeated lines are only readable in time order; a file without them keeps its own order,
    // so that the tag check can point at times that go back.
    if (repeated)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.time < b.time; });

    QStringList out;
    for (const Entry& e : entries)
        out += e.lines;
    result.text = out.join(QStringLiteral("\r\n"));
    result.problems = conv.problems();
    return result;
}

} // namespace utamark
