/*
 * Converts a ruby's morae to and from the reading as typed, where "|" marks stops the kana rules
 * would not make.
 */
#include "lyrics/ruby.h"

#include "lyrics/kana.h"

namespace utamark {

QString Ruby::reading() const {
    QString s;
    for (const Mora& m : morae)
        s += m.kana;
    return s;
}

QStringList MoraeFromInput(QStringView input) {
    if (!input.contains(u'|'))
        return SplitMorae(input);
    QStringList morae;
    for (QStringView piece : input.tokenize(u'|'))
        if (!piece.isEmpty())
            morae.push_back(piece.toString());
    return morae;
}

QString InputFromMorae(const std::vector<Mora>& morae) {
    QString plain;
    QStringList kana;
    for (const Mora& m : morae) {
        plain += m.kana;
        kana.push_back(m.kana);
    }
    // あ and した give あ|した, since the kana rules cut あした into three.
    return SplitMorae(plain) == kana ? plain : kana.join(u'|');
}

} // namespace utamark
