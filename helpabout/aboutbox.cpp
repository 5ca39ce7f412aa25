#include "helpabout/aboutbox.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace utamark {

QString ProgramVersion() {
    // UTAMARK_VERSION comes from the build, and it must be a string literal for QStringLiteral to
    // accept it.
    return QStringLiteral(UTAMARK_VERSION);
}

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Utamark のバージョン情報"));
    setModal(true);
    // Every control below is placed in absolute pixels inside this size, so changing it means
    // moving them too.
    setFixedSize(371, 89);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(8, 8, 32, 32);
    // The icon is the application's window icon drawn at 32 by 32; with none set, the label stays
    // blank.
    image->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    // Each label is sized after its font is set, so adjustSize measures the text in that font.
    const auto label = [this](const char* name, const QString& text, int x, int y,
                              const QFont& font) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(font);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    QFont title(QStringLiteral("MS UI Gothic"));
    title.setPointSizeF(20.25);
    // The name label is kept because the version is placed from its measured right edge: a right
    // edge of 170 puts the version at 178, not 168.
    QLabel* name = label("Label1", QStringLiteral("Utamark"), 56, 16, title);
    QFont small(QStringLiteral("ＭＳ Ｐゴシック"));
    small.setPointSize(12);
    // The version follows the name on its baseline, however wide the substitute font draws it.
    label("Label2", QStringLiteral("Version ") + ProgramVersion(),
          std::max(168, name->geometry().right() + 8), 27, small);
    QFont plain(QStringLiteral("ＭＳ Ｐゴシック"));
    plain.setPointSize(9);
    label("Label3", QStringLiteral("© 2026 Utamark developers"), 56, 56, plain);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setGeometry(264, 56, 97, 25);
    // As the default button, OK also accepts on Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace utamark
