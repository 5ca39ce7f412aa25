/*
 * Each check makes one pass over the string and keeps no state.
 */
#include "settings/settingschecks.h"

namespace utamark {

std::optional<int> ParseTextFontSize(const QString& text) {
    bool ok = false;
    // trimmed lets surrounding spaces pass, and base 10 refuses a leading 0x.
    const int size = text.trimmed().toInt(&ok, 10);
    if (!ok || size < 10 || size > 32)
        return std::nullopt;
    return size;
}

QString RefusedWideSymbols(const QString& symbols) {
    QString refused;
    for (QChar c : symbols) {
        const bool tagChar = c == u'[' || c == u']' || c == u':' || (c >= u'0' && c <= u'9');
        if (tagChar && !refused.contains(c))
            refused += c;
    }
    return refused;
}

bool StartupSizeAcceptable(const QString& size) {
    return !size.contains(u',');
}

bool FolderAcceptable(const QString& folder) {
    // The literal is a quote followed by a comma, the pair that ends a quoted field early when the
    // file is read back.
    return !folder.contains(QStringLiteral("\","));
}

} // namespace utamark
