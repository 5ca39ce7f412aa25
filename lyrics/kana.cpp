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

QString NarrowText(QStringView text, std::vector<qsizetype>* origin) {
    QString out;
    out.reserve(text.size() + 8);
    if (origin) {
        origin->clear();
        origin->reserve(text.size() + 8);
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t* half = nullptr;
        char16_t single = 0;
        if (c >= 0xFF01 && c <= 0xFF5E)
            single = c - 0xFF01 + 0x21;
        else if (c == 0x3000)
            single = u' ';
        else if (c >= 0x30A1 && c <= 0x30FC)
            half = kKatakanaToHalf[c - 0x30A1];
        else if (c == 0x3002)
            single = 0xFF61; // 。
        else if (c == 0x300C)
            single = 0xFF62; // 「
        else if (c == 0x300D)
            single = 0xFF63; // 」
        else if (c == 0x3001)
            single = 0xFF64; // 、
        else if (c == 0x309B)
            single = 0xFF9E; // ゛
        else if (c == 0x309C)
            single = 0xFF9F; // ゜
        if (half && *half) {
            for (const char16_t* p = half; *p; ++p) {
                out += QChar(*p);
                if (origin)
                    origin->push_back(i);
            }
            continue;
        }
        out += QChar(single ? single : c);
        if (origin)
            origin->push_back(i);
    }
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
