/*
 * Registers Qt font substitutions so that the Windows Japanese font names, in both full-width and
 * ASCII spelling, are looked up in the listed IPA and Noto families in turn, with one list for the
 * fixed-width gothic names and another for the proportional ones.
 */
#include "render/fontnames.h"

#include <QFont>
#include <QStringList>

namespace utamark {

void InstallFontSubstitutes() {
    const QStringList gothic = {"IPAGothic", "IPAexGothic", "Noto Sans CJK JP", "Noto Sans Mono CJK JP"};
    const QStringList proportional = {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "IPAGothic"};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), gothic);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), gothic);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), proportional);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), proportional);
    QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), proportional);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ 明朝"), {"IPAMincho", "Noto Serif CJK JP"});
}

} // namespace utamark
