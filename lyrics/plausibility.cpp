/*
 * Chooses between the UTF-8 and code page 932 readings of the same bytes by counting characters
 * that are unlikely in Japanese lyrics. ImplausibleCharacters walks the text by code point,
 * looking at each one's neighbours through at(). It checks whether code page 932 has the
 * character, then falls back to plausibleOutsideCp932. ICU's charset detector is consulted only
 * when both readings score the same.
 */
#include "lyrics/plausibility.h"

#include "lyrics/cp932.h"

#include <memory>

#include <unicode/ucsdet.h>

namespace utamark {

namespace {

// ASCII letters and digits count as a word. Beyond ASCII, only Latin, Greek and Cyrillic letters
// do.
bool isWordLetter(char32_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    const QChar::Script s = QChar::script(c);
    return QChar::isLetter(c) &&
           (s == QChar::Script_Latin || s == QChar::Script_Greek || s == QChar::Script_Cyrillic);
}

// Returns the code point at i, joining a surrogate pair whether i points at its high or its low
// half. Outside the text it returns 0, which isWordLetter rejects, so the first and last
// characters have no word neighbour there.
char32_t at(QStringView t, qsizetype i) {
    if (i < 0 || i >= t.size())
        return 0;
    if (t[i].isLowSurrogate() && i > 0 && t[i - 1].isHighSurrogate())
        return QChar::surrogateToUcs4(t[i - 1], t[i]);
    if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(t[i], t[i + 1]);
    return t[i].unicode();
}

// Whether a character outside code page 932 belongs in lyrics, given its neighbours.
bool plausibleOutsideCp932(char32_t c, char32_t prev, char32_t next) {
    if (c >= 0x10000)
        return true; // emoji, rare kanji: their four bytes never read as clean code page 932
    if ((c >= 0x2150 && c <= 0x218F) || (c >= 0x3400 && c <= 0x4DBF))
        return false;
    const bool nearWord = isWordLetter(prev) || isWordLetter(next);
    const QChar::Script script = QChar::script(c);
    // Below U+0800 are the characters UTF-8 writes in two bytes. They pass only beside a word
    // letter, and only in these scripts.
    if (c < 0x800)
        return nearWord && (script == QChar::Script_Latin || script == QChar::Script_Greek ||
                            script == QChar::Script_Cyrillic || script == QChar::Script_Common ||
                            script == QChar::Script_Inherited);
    switch (script) {
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return nearWord;
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
        return true;
    case QChar::Script_Inherited:
        // A combining mark passes only after a letter.
        return prev != 0 && QChar::isLetter(prev);
    case QChar::Script_Common:
        // Common-script symbols and punctuation pass; digits, number forms, controls and
        // unassigned, private or surrogate code points do not.
        switch (QChar::category(c)) {
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
        case QChar::Other_Control:
        case QChar::Other_NotAssigned:
        case QChar::Other_PrivateUse:
        case QChar::Other_Surrogate:
            return false;
        default:
            return true;
        }
    default:
        return false;
    }
}

// Lets unique_ptr call ucsdet_close on every return path of confidences.
struct DetectorCloser {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

// ICU's confidence (0-100) in Shift_JIS and in UTF-8 for the bytes.
std::pair<int, int> confidences(QByteArrayView bytes) {
    std::pair<int, int> r{0, 0};
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> det(ucsdet_open(&err));
    if (U_FAILURE(err))
        return r;
    // At most the first 1 << 20 bytes (1 MiB) are handed to the detector.
    ucsdet_setText(det.get(), bytes.data(), int32_t(std::min<qsizetype>(bytes.size(), 1 << 20)),
                   &err);
    int32_t n = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(det.get(), &n, &err);
    if (U_FAILURE(err))
        return r;
    // The detector may list a name more than once, so the highest confidence per name is kept. On
    // any failure the pair stays at 0, 0.
    for (int32_t k = 0; k < n; ++k) {
        UErrorCode e = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[k], &e);
        const int confidence = ucsdet_getConfidence(matches[k], &e);
        if (U_FAILURE(e) || !name)
            continue;
        if (qstrcmp(name, "Shift_JIS") == 0)
            r.first = std::max(r.first, confidence);
        else if (qstrcmp(name, "UTF-8") == 0)
            r.second = std::max(r.second, confidence);
    }
    return r;
}

} // namespace

int ImplausibleCharacters(QStringView text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = at(text, i);
        // A supplementary code point takes two UTF-16 units. Its next neighbour is read past both,
        // and i is moved onto its low half so the loop skips it.
        const qsizetype width = c >= 0x10000 ? 2 : 1;
        const char32_t prev = at(text, i - 1);
        const char32_t next = at(text, i + width);
        i += width - 1;
        if (c < 0x80)
            continue;
        // C1 controls, U+FFFD and BMP private use count whatever code page 932 holds.
        if (c <= 0x9F || c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF)) {
            ++count;
            continue;
        }
        if (!IsCp932Char(c) && !plausibleOutsideCp932(c, prev, next))
            ++count;
    }
    return count;
}

bool PreferCp932Reading(QByteArrayView bytes, QStringView utf8, QStringView cp932) {
    const int u = ImplausibleCharacters(utf8);
    const int s = ImplausibleCharacters(cp932);
    // The counts decide first. For example, a UTF-8 reading with 2 implausible characters loses to
    // a code page 932 reading with 0.
    if (u != s)
        return s < u;
    const auto [shiftJis, utf8Confidence] = confidences(bytes);
    // The comparison is strict, so equal confidences, including 0 and 0 after a detector failure,
    // keep the UTF-8 reading.
    return shiftJis > utf8Confidence;
}

} // namespace utamark
