#pragma once
// The tag check: the first tag, in reading order, whose time is smaller than the tag before it.

#include <QString>
#include <QStringView>

namespace utamark {

struct TagCheckResult {
    bool found = false;
    int line = 0;  // line of the finding, from 1
    int block = 0; // number of the cell that carries the tag, as the standard view numbers cells
    // Where the tag stands in the checked text (it may be written in full-width characters).
    qsizetype tagStart = -1;
    qsizetype tagLength = 0;
    QString title;
    QString text;
};

inline const QString kCheckOkTitle = QStringLiteral("タグチェック - ミスは見つかりませんでした");
inline const QString kCheckOkText = QStringLiteral("ミスは見つかりませんでした");
inline const QString kCheckErrorTitle = QStringLiteral("タグチェック - ミスがあります");

// Checks the text as the text view holds it. The cell numbers follow the reader exactly,
// including the widening of `wideSymbols`.
TagCheckResult CheckTagsText(QStringView text, const QString& wideSymbols);

} // namespace utamark
