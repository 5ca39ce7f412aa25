#include "lyrics/tagskip.h"

namespace utamark {

namespace {

bool isSmallKana(char16_t c) {
    switch (c) {
    case u'ゃ': case u'ゅ': case u'ょ': case u'ぁ': case u'ぃ': case u'ぅ': case u'ぇ':
    case u'ぉ': case u'ゎ': case u'っ':
    case u'ャ': case u'ュ': case u'ョ': case u'ァ': case u'ィ': case u'ゥ': case u'ェ':
    case u'ォ': case u'ヮ': case u'ッ':
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsPassedCell(QStringView caption, TagSkip skip) {
    if (skip == TagSkip::None || caption.isEmpty())
        return false;
    if (caption.size() == 1 && isSmallKana(caption[0].unicode()))
        return true;
    if (skip != TagSkip::SmallKanaPunctuation)
        return false;
    // The reader narrows the ideographic space to a space and keeps 、。「」 full width; a run
    // of half-width characters is one cell, passed when none of it is a letter or digit.
    for (QChar c : caption)
        if (!c.isPunct() && !c.isSpace())
            return false;
    return true;
}

int TagSkipToInt(TagSkip skip) { return int(skip); }

TagSkip TagSkipFromInt(int value) {
    switch (value) {
    case 1: return TagSkip::SmallKana;
    case 2: return TagSkip::SmallKanaPunctuation;
    default: return TagSkip::None;
    }
}

} // namespace utamark
