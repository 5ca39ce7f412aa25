/*
 * Turns an analyser's words into reading proposals for each run of kanji. ProposalsFromWords first
 * folds a split-off 々 back into the word before it. It then groups adjacent kanji numerals, or
 * digits, with a following counter, so that the reading follows the sound changes (いっぽん, さんびゃく).
 * Every word then goes through proposeForWord, which cuts the surface into kanji runs, kana and
 * other characters and shares the hiragana reading out by matching the kana against it.
 * CodePointWidth, IsReadingRunChar and ToHiragana are shared with the MeCab proposer.
 */
#include "readings/readingrules.h"

#include <QChar>
#include <array>
#include <optional>

namespace utamark {

namespace {

// The hiragana block, katakana ァ to ヺ, and ー, ヽ and ヾ. ヵ and ヶ fall inside the range, but
// segmentsOf tests IsReadingRunChar first, so they count as runs.
bool isKana(char32_t c) {
    return (c >= 0x3041 && c <= 0x309F) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC ||
           c == 0x30FD || c == 0x30FE;
}

// True only if every character is one of the numerals. An empty view is false, so a zero-length
// word never starts a numeral group.
bool isHanNumeral(QStringView s) {
    static const QString numerals = QStringLiteral("〇一二三四五六七八九十百千万");
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!numerals.contains(c))
            return false;
    return true;
}

enum class Part { Run, Kana, Other };

// Consecutive code points of one Part form a segment; start and length are in UTF-16 units, so a
// surrogate pair counts as two.
struct Segment {
    Part part;
    qsizetype start; // into the word's surface
    qsizetype length;
    QString kana;    // hiragana, for Part::Kana
};

// 食べ物 gives three segments: Run 食, Kana べ, Run 物. Kana written in katakana are kept as hiragana so
// that they compare with the hiragana reading.
std::vector<Segment> segmentsOf(QStringView surface) {
    std::vector<Segment> out;
    for (qsizetype at = 0; at < surface.size();) {
        const qsizetype width = CodePointWidth(surface, at);
        const char32_t c = CodePointAt(surface, at);
        const Part p = IsReadingRunChar(c) ? Part::Run : isKana(c) ? Part::Kana : Part::Other;
        if (out.empty() || out.back().part != p)
            out.push_back(Segment{p, at, 0, {}});
        at += width;
        out.back().length = at - out.back().start;
    }
    for (Segment& s : out)
        if (s.part == Part::Kana)
            s.kana = ToHiragana(surface.mid(s.start, s.length));
    return out;
}

// Shares the reading out over the segments: kana must meet their own spelling, each run and
// each other part takes at least one kana, the shortest first. `taken` receives each segment's
// share of the reading.
bool align(const std::vector<Segment>& segs, std::size_t i, QStringView reading, qsizetype pos,
           std::vector<QStringView>& taken) {
    // Success needs every segment placed and the reading used up exactly.
    if (i == segs.size())
        return pos == reading.size();
    const Segment& s = segs[i];
    if (s.part == Part::Kana) {
        // A kana segment must appear verbatim at pos; otherwise this branch fails and the caller
        // tries a longer share for the segment before.
        if (pos + s.kana.size() > reading.size())
            return false;
        for (qsizetype k = 0; k < s.kana.size(); ++k)
            if (s.kana[k] != reading[pos + k])
                return false;
        taken[i] = reading.mid(pos, s.kana.size());
        return align(segs, i + 1, reading, pos + s.kana.size(), taken);
    }
    // Shortest share first, with backtracking. 食べ物 with たべもの: 食 takes た, then べ matches at 1, then
    // 物 tries も, which ends at 3 of 4 and fails, and then もの, which ends exactly at 4.
    for (qsizetype n = 1; pos + n <= reading.size(); ++n) {
        taken[i] = reading.mid(pos, n);
        if (align(segs, i + 1, reading, pos + n, taken))
            return true;
    }
    return false;
}

// A word without any kanji run proposes nothing. When the reading is empty or cannot be aligned,
// each run is still proposed, with an empty reading.
void proposeForWord(QStringView line, qsizetype start, qsizetype length, const QString& reading,
                    std::vector<ReadingProposal>& out) {
    const QStringView surface = line.mid(start, length);
    const std::vector<Segment> segs = segmentsOf(surface);
    const bool hasRun =
        std::any_of(segs.begin(), segs.end(), [](const Segment& s) { return s.part == Part::Run; });
    if (!hasRun)
        return;
    std::vector<QStringView> taken(segs.size());
    const QString hira = ToHiragana(reading);
    const bool aligned = !hira.isEmpty() && align(segs, 0, hira, 0, taken);
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (segs[i].part != Part::Run)
            continue;
        out.push_back(ReadingProposal{start + segs[i].start, segs[i].length,
                                      aligned ? taken[i].toString() : QString()});
    }
}

// Counters whose first sound changes after a numeral: after the small tsu of 一 六 八 十 百
// (いっぽん), after ん (さんぼん), after よん.
struct CounterRule {
    const char16_t* surface;
    bool afterAllSokuon; // 六 and 百 too, not only 一 八 十
    const char16_t* afterSokuon;
    const char16_t* afterN;
    const char16_t* afterYon;
};

// afterAllSokuon decides how many forms of numberReading's sokuon table apply: all seven, or only
// いち, はち and じゅう. A null form keeps the counter's own reading, so 一回 becomes いっ plus かい.
constexpr CounterRule kCounters[] = {
    {u"本", true, u"ぽん", u"ぼん", u"ほん"},   {u"匹", true, u"ぴき", u"びき", u"ひき"},
    {u"杯", true, u"ぱい", u"ばい", u"はい"},   {u"分", true, u"ぷん", u"ぷん", u"ぷん"},
    {u"歩", true, u"ぽ", u"ぽ", u"ほ"},         {u"発", true, u"ぱつ", u"ぱつ", u"はつ"},
    {u"回", true, nullptr, nullptr, nullptr},   {u"個", true, nullptr, nullptr, nullptr},
    {u"階", true, nullptr, u"がい", nullptr},   {u"軒", true, nullptr, u"げん", nullptr},
    {u"曲", true, nullptr, nullptr, nullptr},   {u"ヶ月", true, nullptr, nullptr, nullptr},
    {u"か月", true, nullptr, nullptr, nullptr}, {u"ヵ月", true, nullptr, nullptr, nullptr},
    {u"箇月", true, nullptr, nullptr, nullptr}, {u"通", false, nullptr, nullptr, nullptr},
    {u"冊", false, nullptr, nullptr, nullptr},  {u"歳", false, nullptr, nullptr, nullptr},
    {u"才", false, nullptr, nullptr, nullptr},  {u"頭", false, nullptr, nullptr, nullptr},
};

// Whole numeral + counter words that are read as words of their own.
struct FixedReading {
    const char16_t* surface;
    const char16_t* reading;
};
// Compared with the whole span from the first numeral to the counter, before any other rule.
// Digits are turned into kanji first, so 2人 meets 二人 here too.
constexpr FixedReading kFixed[] = {
    {u"一人", u"ひとり"}, {u"二人", u"ふたり"}, {u"二日", u"ふつか"},   {u"三日", u"みっか"},
    {u"四日", u"よっか"}, {u"五日", u"いつか"}, {u"六日", u"むいか"},   {u"七日", u"なのか"},
    {u"八日", u"ようか"}, {u"九日", u"ここのか"}, {u"十日", u"とおか"}, {u"二十日", u"はつか"},
    {u"二十歳", u"はたち"},
};

// The numeral's own reading where a counter changes it (四人 よにん, 九時 くじ).
struct NumeralBeforeCounter {
    const char16_t* numeral;
    const char16_t* counters; // any of these characters as the whole counter
    const char16_t* reading;
};
// Every matching entry replaces the last numeral's own reading in head; the two entries for 四 have
// counter sets that do not overlap.
constexpr NumeralBeforeCounter kNumeralChanges[] = {
    {u"四", u"人時年円", u"よ"}, {u"四", u"月", u"し"}, {u"七", u"時月", u"しち"},
    {u"九", u"時月", u"く"},
};

// Concatenates the numerals' hiragana readings and changes the sound at 百 and 千 by what came
// before: 三百 gives さん + びゃく, 六百 turns ろく into ろっ + ぴゃく, and 八千 turns はち into はっ before the
// dictionary's せん.
QString joinNumerals(const std::vector<const AnalysedWord*>& numerals, QStringView line) {
    QString out;
    for (const AnalysedWord* w : numerals) {
        const QStringView s = line.mid(w->start, w->length);
        QString r = ToHiragana(w->reading);
        // 三百 さんびゃく, 六百 ろっぴゃく, 三千 さんぜん, 八千 はっせん.
        if (s == u"百" || s == u"千") {
            const bool hundred = s == u"百";
            if (out.endsWith(u"さん"))
                r = hundred ? QStringLiteral("びゃく") : QStringLiteral("ぜん");
            else if (out.endsWith(u"ろく") && hundred)
                out.chop(1), out += u'っ', r = QStringLiteral("ぴゃく");
            else if (out.endsWith(u"はち"))
                out.chop(1), out += u'っ', r = hundred ? QStringLiteral("ぴゃく") : r;
        }
        out += r;
    }
    return out;
}

// The reading of numerals and the counter after them: the numerals' part and the counter's
// part, or one reading for both when the pair is read as a word of its own (二人 ふたり).
struct NumberReading {
    QString head;
    QString tail;
    bool whole = false;
};

// Nothing when a part has no reading.
std::optional<NumberReading> numberReading(const std::vector<const AnalysedWord*>& numerals,
                                           const AnalysedWord* counter, QStringView line) {
    // A single numeral without a reading leaves the whole group without one, and the caller then
    // proposes its runs with an empty reading.
    for (const AnalysedWord* w : numerals)
        if (w->reading.isEmpty())
            return std::nullopt;
    const qsizetype begin = numerals.front()->start;
    const AnalysedWord* last = counter ? counter : numerals.back();
    const QStringView whole = line.mid(begin, last->start + last->length - begin);
    for (const FixedReading& f : kFixed)
        if (whole == QStringView(f.surface))
            return NumberReading{QString::fromUtf16(f.reading), QString(), true};
    // Numerals with no counter, such as 三百, need only joinNumerals.
    if (!counter)
        return NumberReading{joinNumerals(numerals, line), QString(), false};
    if (counter->reading.isEmpty())
        return std::nullopt;

    const QStringView counterText = line.mid(counter->start, counter->length);
    QString head = joinNumerals(numerals, line);
    QString tail = ToHiragana(counter->reading);
    const QStringView lastNumeral = line.mid(numerals.back()->start, numerals.back()->length);
    for (const NumeralBeforeCounter& c : kNumeralChanges) {
        if (lastNumeral == QStringView(c.numeral) && counterText.size() == 1 &&
            QStringView(c.counters).contains(counterText[0])) {
            // Takes off exactly the last numeral's own share. For 四人, head よん loses its two kana
            // and becomes よ, which the counter's own reading then follows.
            head.chop(ToHiragana(numerals.back()->reading).size());
            head += QString::fromUtf16(c.reading);
        }
    }
    for (const CounterRule& rule : kCounters) {
        if (counterText != QStringView(rule.surface))
            continue;
        static const std::array<std::pair<QStringView, QStringView>, 7> sokuon = {{
            {u"いち", u"いっ"}, {u"はち", u"はっ"}, {u"じゅう", u"じゅっ"},
            {u"ろく", u"ろっ"}, {u"ひゃく", u"ひゃっ"}, {u"びゃく", u"びゃっ"},
            {u"ぴゃく", u"ぴゃっ"},
        }};
        // The first matching sokuon form applies, and it also rules out the ん forms below. 一本
        // turns いち into いっ and the tail into ぽん; 三本 has no sokuon, ends in ん and takes ぼん.
        const std::size_t forms = rule.afterAllSokuon ? sokuon.size() : 3;
        bool changed = false;
        for (std::size_t k = 0; k < forms && !changed; ++k) {
            if (head.endsWith(sokuon[k].first)) {
                head.chop(sokuon[k].first.size());
                head += sokuon[k].second;
                if (rule.afterSokuon)
                    tail = QString::fromUtf16(rule.afterSokuon);
                changed = true;
            }
        }
        // よん is tested before the bare ん, so 四本 takes ほん, not ぼん.
        if (!changed && head.endsWith(u"よん") && rule.afterYon)
            tail = QString::fromUtf16(rule.afterYon);
        else if (!changed && head.endsWith(u'ん') && rule.afterN)
            tail = QString::fromUtf16(rule.afterN);
        // The first rule whose surface equals the counter ends the search.
        break;
    }
    return NumberReading{head, tail, false};
}

// A number written in digits (ASCII or full width), 1 to 9999, as kanji numerals with their
// readings; nothing for anything else.
std::optional<std::pair<QString, std::vector<AnalysedWord>>> digitsAsNumerals(QStringView digits) {
    // At most four digits and a value of at least 1. Any other character, digits of other scripts
    // included, gives nothing.
    if (digits.isEmpty() || digits.size() > 4)
        return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        const int d = c.digitValue();
        if (d < 0 || !(c.unicode() < 0x80 || (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)))
            return std::nullopt;
        value = value * 10 + d;
    }
    if (value < 1)
        return std::nullopt;
    static const char16_t* const kanji[] = {u"", u"一", u"二", u"三", u"四", u"五",
                                            u"六", u"七", u"八", u"九"};
    static const char16_t* const reading[] = {u"", u"イチ", u"ニ", u"サン", u"ヨン", u"ゴ",
                                              u"ロク", u"ナナ", u"ハチ", u"キュウ"};
    QString text;
    std::vector<AnalysedWord> words;
    const auto add = [&](const char16_t* k, const char16_t* r) {
        words.push_back(AnalysedWord{text.size(), 1, QString::fromUtf16(r), true, false});
        text += QString::fromUtf16(k);
    };
    static const std::array<std::pair<int, std::pair<const char16_t*, const char16_t*>>, 3> units =
        {{{1000, {u"千", u"セン"}}, {100, {u"百", u"ヒャク"}}, {10, {u"十", u"ジュウ"}}}};
    // A digit above one is written before its unit; a digit of one leaves the unit alone. So 2305
    // gives 二千三百五, read ニ セン サン ヒャク ゴ, and 1010 gives 千十.
    for (const auto& [unit, name] : units) {
        const int d = value / unit % 10;
        if (d > 1)
            add(kanji[d], reading[d]);
        if (d > 0)
            add(name.first, name.second);
    }
    if (value % 10)
        add(kanji[value % 10], reading[value % 10]);
    return std::pair(text, words);
}

} // namespace

// 2 only for a high surrogate followed by a low one. A lone surrogate counts as one unit, so a
// loop that adds this width always moves on.
qsizetype CodePointWidth(QStringView text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                            : 1;
}

char32_t CodePointAt(QStringView text, qsizetype i) {
    return CodePointWidth(text, i) == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                        : text[i].unicode();
}

// Besides Han letters, 々, 〻, ヵ and ヶ belong to a run, so 三ヶ月 forms a single run.
bool IsReadingRunChar(char32_t c) {
    if (c == 0x3005 || c == 0x303B || c == 0x30F5 || c == 0x30F6)
        return true;
    return QChar::script(c) == QChar::Script_Han && QChar::isLetter(c);
}

// Shifts katakana ァ to ヶ, and ヽ and ヾ, down by 0x60 onto the hiragana block, so ト becomes と. ー and
// every other character are kept.
QString ToHiragana(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if ((u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE)
            c = QChar(char16_t(u - 0x60));
    }
    return out;
}

std::vector<ReadingProposal> ProposalsFromWords(QStringView line,
                                                const std::vector<AnalysedWord>& words) {
    // 々 that the analyser cut off from its kanji goes back to the word before it.
    std::vector<AnalysedWord> joined;
    joined.reserve(words.size());
    for (const AnalysedWord& w : words) {
        // A 々 word that begins exactly where the word before it ends is joined to it: 人 and 々
        // become 人々. The reading is kept only if both parts had one, and the joined word is no
        // longer a number or a counter.
        const bool repeats = w.length > 0 && (line[w.start] == u'々' || line[w.start] == u'〻');
        if (repeats && !joined.empty() &&
            joined.back().start + joined.back().length == w.start) {
            AnalysedWord& prev = joined.back();
            prev.length += w.length;
            prev.reading = prev.reading.isEmpty() || w.reading.isEmpty()
                               ? QString()
                               : prev.reading + w.reading;
            prev.number = prev.counter = false;
            continue;
        }
        joined.push_back(w);
    }

    std::vector<ReadingProposal> out;
    for (std::size_t i = 0; i < joined.size();) {
        const AnalysedWord& w = joined[i];
        // A kanji numeral group is made of adjacent number words spelt only in kanji numerals,
        // plus at most one adjacent counter. A single numeral without a counter falls through and
        // is handled as an ordinary word.
        if (w.number && isHanNumeral(line.mid(w.start, w.length))) {
            std::vector<const AnalysedWord*> numerals;
            std::size_t j = i;
            while (j < joined.size() && joined[j].number &&
                   isHanNumeral(line.mid(joined[j].start, joined[j].length)) &&
                   (numerals.empty() ||
                    numerals.back()->start + numerals.back()->length == joined[j].start))
                numerals.push_back(&joined[j++]);
            const AnalysedWord* counter = nullptr;
            if (j < joined.size() && joined[j].counter &&
                numerals.back()->start + numerals.back()->length == joined[j].start)
                counter = &joined[j++];
            if (numerals.size() > 1 || counter) {
                const AnalysedWord* last = counter ? counter : numerals.back();
                const qsizetype length = last->start + last->length - w.start;
                const auto r = numberReading(numerals, counter, line);
                // The group is one word for proposeForWord: 三本 is all one run and gets さんぼん.
                // Without a reading, the run is proposed with none.
                proposeForWord(line, w.start, length, r ? r->head + r->tail : QString(), out);
                i = j;
                continue;
            }
        }
        // Digits get no reading, but they decide how the counter after them is read (1本 ぽん,
        // 3本 ぼん); a pair read as one word (2人 ふたり) leaves the counter without one.
        if (w.number && i + 1 < joined.size() && joined[i + 1].counter &&
            w.start + w.length == joined[i + 1].start) {
            if (const auto numerals = digitsAsNumerals(line.mid(w.start, w.length))) {
                const AnalysedWord& c = joined[i + 1];
                QString text = numerals->first;
                AnalysedWord counter = c;
                // The counter is placed right after the kanji form in a new text, so
                // numberReading's offsets point into that text: 1本 becomes 一本 with the counter at
                // 1, and the tail is ぽん.
                counter.start = text.size();
                text += line.mid(c.start, c.length);
                std::vector<const AnalysedWord*> parts;
                for (const AnalysedWord& n : numerals->second)
                    parts.push_back(&n);
                const auto r = numberReading(parts, &counter, text);
                proposeForWord(line, c.start, c.length, r && !r->whole ? r->tail : QString(), out);
                i += 2;
                continue;
            }
        }
        // Everything else goes on its own, digits that digitsAsNumerals rejects included. Such
        // digits hold no run and give nothing, and the counter after them is read as the analyser
        // gave it.
        proposeForWord(line, w.start, w.length, w.reading, out);
        ++i;
    }
    return out;
}

} // namespace utamark
