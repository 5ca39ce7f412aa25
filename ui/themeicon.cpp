/*
 * Builds icons whose engine resolves a theme name lazily. The first paint, pixmap, size or name
 * request looks the name up in the desktop theme and, if that gives nothing drawable, falls back
 * to the style's standard pixmap. The result is cached in the engine, and every drawing and
 * measuring call forwards to it. clone copies the resolved state along with the name.
 */
#include "ui/themeicon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>

namespace utamark {

namespace {

class ThemeIconEngine final : public QIconEngine {
public:
    ThemeIconEngine(QString name, QStyle::StandardPixmap fallback)
        : name_(std::move(name)), fallback_(fallback) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // Qt asks in device pixels, while QIcon::pixmap takes a logical size and a scale, so 48×48
        // at scale 2 becomes 24×24 at 2.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    // Asked while laying out: answered without the lookup. The style has an icon for each of
    // its standard pixmaps.
    bool isNull() override { return resolved_ && icon_.isNull(); }
    QString key() const override { return QStringLiteral("utamark-theme-icon"); }
    QIconEngine* clone() const override { return new ThemeIconEngine(*this); }

private:
    const QIcon& icon() {
        if (!resolved_) {
            resolved_ = true;
            icon_ = QIcon::fromTheme(name_);
            // A theme entry that offers no sizes is treated as missing.
            if (icon_.isNull() || icon_.availableSizes().isEmpty())
                icon_ = QApplication::style()->standardIcon(fallback_);
        }
        return icon_;
    }

    QString name_;
    QStyle::StandardPixmap fallback_;
    bool resolved_ = false;
    QIcon icon_;
};

} // namespace

QIcon ThemeIcon(const QString& name, QStyle::StandardPixmap fallback) {
    return QIcon(new ThemeIconEngine(name, fallback));
}

} // namespace utamark
