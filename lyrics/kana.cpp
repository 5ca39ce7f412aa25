#include "lyrics/kana.h"

namespace utamark {

namespace {

// Full-width katakana U+30A1..U+30FC as half-width text; "" where none exists (ヮ ヰ ヱ ヵ ヶ
// and the rarer forms stay as they are).
constexpr const char16_t* kKatakanaToHalf[] = {
    u"ｧ",  u"ｱ",  u"ｨ",  u"ｲ",  u"ｩ",  u"ｳ",  u"ｪ",  u"ｴ",  u"ｫ",  u"ｵ",   // ァ..オ
    u"ｶ",  u"ｶﾞ", u"ｷ",  u"ｷﾞ", u"ｸ",  u"ｸﾞ", u"ｹ",  u"ｹﾞ", u"ｺ",  u"ｺﾞ",  // カ..ゴ
    u"ｻ",  u"ｻﾞ", u"ｼ",  u"ｼﾞ", u"ｽ",  u"ｽﾞ", u"ｾ",  u"ｾﾞ", u"ｿ",  u"ｿﾞ",  // サ..ゾ
    u"ﾀ",  u"ﾀﾞ", u"ﾁ",  u"ﾁﾞ", u"ｯ",  u"ﾂ",  u"ﾂﾞ", u"ﾃ",  u"ﾃﾞ", u"ﾄ",   // タ..ト
    u"ﾄﾞ", u"ﾅ",  u"ﾆ",  u"ﾇ",  u"ﾈ",  u"ﾉ",                                // ド..ノ
    u"ﾊ",  u"ﾊﾞ", u"ﾊﾟ", u"ﾋ",  u"ﾋﾞ", u"ﾋﾟ", u"ﾌ",  u"ﾌﾞ", u"ﾌﾟ",        // ハ..プ
    u"ﾍ",  u"ﾍﾞ", u"ﾍﾟ", u"ﾎ",  u"ﾎﾞ", u"ﾎﾟ",                              // ヘ..ポ
    u"ﾏ",  u"ﾐ",  u"ﾑ",  u"ﾒ",  u"ﾓ",                                      // マ..モ
    u"ｬ",  u"ﾔ",  u"ｭ",  u"ﾕ",  u"ｮ",  u"ﾖ",                                // ャ..ヨ
    u"ﾗ",  u"ﾘ",  u"ﾙ",  u"ﾚ",  u"ﾛ",                                      // ラ..ロ
    u"",   u"ﾜ",  u"",   u"",   u"ｦ",  u"ﾝ",  u"ｳﾞ", u"",   u"",            // ヮ..ヶ
    u"",   u"",   u"",   u"",                                               // ヷ..ヺ
    u"･",  u"ｰ",                                                            // ・ ー
};
static_assert(std::size(kKatakanaToHalf) == 0x30FC - 0x30A1 + 1);

// Half-width U+FF61..U+FF9F in full width.
constexpr char16_t kHalfToFull[] = u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソ"
                                   u"タチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
static_assert(std::size(kHalfToFull) - 1 == 0xFF9F - 0xFF61 + 1);

} // namespace

void NarrowTextInto(QStringView text, QString& out, std::vector<qsizetype>* origin) {
    // A character narrows to at most two.
    out.resize(text.size() * 2);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = o;
    if (origin) {
        origin->clear();
        origin->reserve(text.size() * 2);
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char16_t single = c;
        if (c < 0x3000) {
            // ASCII, Latin and most symbols: nothing to narrow.
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            single = c - 0xFF01 + 0x21;
        } else if (c >= 0x30A1 && c <= 0x30FC) {
            const char16_t* half = kKatakanaToHalf[c - 0x30A1];
            if (*half) {
                for (const char16_t* p = half; *p; ++p) {
                    *o++ = *p;
                    if (origin)
                        origin->push_back(i);
                }
                continue;
            }
        } else {
            switch (c) {
            case 0x3000: single = u' '; break;
            case 0x3002: single = 0xFF61; break; // 。
            case 0x300C: single = 0xFF62; break; // 「
            case 0x300D: single = 0xFF63; break; // 」
            case 0x3001: single = 0xFF64; break; // 、
            case 0x309B: single = 0xFF9E; break; // ゛
            case 0x309C: single = 0xFF9F; break; // ゜
            default: break;
            }
        }
        *o++ = single;
        if (origin)
            origin->push_back(i);
    }
    out.truncate(o - begin);
}

QString NarrowText(QStringView text, std::vector<qsizetype>* origin) {
    QString out;
    NarrowTextInto(text, out, origin);
    return out;
}

QChar WidenChar(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= 0x21 && c <= 0x7E)
        return QChar(char16_t(c - 0x21 + 0xFF01));
    if (c == u' ')
        return QChar(char16_t(0x3000));
    if (c >= 0xFF61 && c <= 0xFF9F)
        return QChar(kHalfToFull[c - 0xFF61]);
    return ch;
}

QString WidenKanaPair(QChar kana, QChar mark) {
    const char16_t base = WidenChar(kana).unicode();
    const bool voiced = mark.unicode() == 0xFF9E;
    // Katakana that take the voiced mark have their voiced form at the next code point; the
    // ハ row takes the semi-voiced one two code points on.
    const bool kaToTo = base >= u'カ' && base <= u'ト' && (base - u'カ') % 2 == 0 &&
                        base != u'ッ';
    const bool tsu = base == u'ツ' || base == u'テ' || base == u'ト';
    const bool ha = base >= u'ハ' && base <= u'ホ' && (base - u'ハ') % 3 == 0;
    if (voiced) {
        if (base == u'ウ')
            return QStringLiteral("ヴ");
        if (kaToTo || tsu || ha)
            return QString(QChar(char16_t(base + 1)));
    } else if (ha) {
        return QString(QChar(char16_t(base + 2)));
    }
    return QString(QChar(base)) + WidenChar(mark);
}

} // namespace utamark

namespace utamark {

namespace {

// Small kana that are sung together with the kana before them.
bool joinsPrevious(char16_t c) {
    switch (c) {
    case u'ゃ': case u'ゅ': case u'ょ': case u'ぁ': case u'ぃ': case u'ぅ': case u'ぇ':
    case u'ぉ': case u'ゎ':
    case u'ャ': case u'ュ': case u'ョ': case u'ァ': case u'ィ': case u'ゥ': case u'ェ':
    case u'ォ': case u'ヮ':
    case 0x3099: case 0x309A: // combining sound marks
    case u'ﾞ': case u'ﾟ':
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList SplitMorae(QStringView reading) {
    QStringList morae;
    for (qsizetype i = 0; i < reading.size(); ++i) {
        qsizetype n = 1;
        if (reading[i].isHighSurrogate() && i + 1 < reading.size() &&
            reading[i + 1].isLowSurrogate())
            n = 2;
        const QStringView c = reading.mid(i, n);
        if (n == 1 && joinsPrevious(c[0].unicode()) && !morae.isEmpty())
            morae.back() += c;
        else
            morae.push_back(c.toString());
        i += n - 1;
    }
    return morae;
}

} // namespace utamark
