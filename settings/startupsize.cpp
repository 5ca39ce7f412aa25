#include "settings/startupsize.h"

#include "settings/settings.h"

#include <cmath>
#include <limits>

namespace utamark {

namespace {

// The number at the start of a text, the way a user's "800 x 600" is meant: spaces anywhere are
// ignored, reading stops at the first character that cannot continue the number, no number is
// 0. The integer part is taken.
double leadingNumber(QStringView text) {
    QString digits;
    for (QChar c : text) {
        if (c == u' ' || c == u'\t')
            continue;
        const bool sign = (c == u'+' || c == u'-') && digits.isEmpty();
        const bool dot = c == u'.' && !digits.contains(u'.');
        if (!(c.isDigit() && c.unicode() < 128) && !sign && !dot)
            break;
        digits += c;
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? std::trunc(v) : 0.0;
}

bool fitsInt16(double v) {
    return v >= std::numeric_limits<std::int16_t>::min() &&
           v <= std::numeric_limits<std::int16_t>::max();
}

} // namespace

void ApplyStartupSize(StartupWindow& window, QString& size) {
    if (size == kStartupMaximized) {
        window.showMaximized();
        return;
    }
    const qsizetype x = size.indexOf(u'x', 0, Qt::CaseInsensitive);
    if (x < 0)
        return;
    const bool atExit = size.startsWith(u'@');
    const QStringView body = QStringView(size).mid(atExit ? 1 : 0);
    const qsizetype bx = atExit ? x - 1 : x;
    const double w = leadingNumber(body.left(bx));
    const double h = leadingNumber(body.mid(bx + 1));
    // A size that does not fit a 16-bit number is not a size: the window keeps its own.
    if (!fitsInt16(w) || !fitsInt16(h))
        return;
    const int W = int(w);
    const int H = int(h);
    if (W <= 0 || H <= 0) {
        window.setOuterSize(QSize(640, 480));
        size = QStringLiteral("640x480");
        return;
    }
    const QSize screen = window.screenSize();
    if (W > screen.width() || H > screen.height()) {
        // Cut what is too large to the screen and keep the other dimension as asked.
        window.setOuterSize(QSize(std::min(W, screen.width()), std::min(H, screen.height())));
        const QSize got = window.outerSize();
        const int newW = W > screen.width() ? got.width() : W;
        const int newH = H > screen.height() ? got.height() : H;
        size = QStringLiteral("%1x%2").arg(newW).arg(newH);
        return;
    }
    window.setOuterSize(QSize(W, H));
    if (atExit)
        size = kStartupSizeAtExit;
}

} // namespace utamark
