// The settings dialog's four pages and the number boxes with spins they are made of.

#include "settingsui/colourbox.h"
#include "settingsui/settingsdialog.h"
#include "settingsui/settingssamples.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>

namespace utamark {

namespace {

// Makes a right-aligned caption owned by the page, so the texts line up against the controls in
// the next grid column.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// Builds a number box with a vertical scroll bar beside it as its spin, and hands both back
// through the reference parameters so the caller can store them in text_ and spin_. The spin is
// cut to the box's height, and the trailing stretch keeps the pair at the left of its grid cell.
QWidget* SettingsDialog::spinBox(QLineEdit*& box, QScrollBar*& spin, const char* boxName,
                                 const char* spinName, int maxLength) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    box = new QLineEdit(holder);
    box->setObjectName(QString::fromLatin1(boxName));
    box->setAlignment(Qt::AlignRight);
    box->setMaxLength(maxLength);
    box->setFixedWidth(48);
    spin = new QScrollBar(Qt::Vertical, holder);
    spin->setObjectName(QString::fromLatin1(spinName));
    spin->setFixedHeight(box->sizeHint().height());
    row->addWidget(box);
    row->addWidget(spin);
    row->addStretch();
    return holder;
}

void SettingsDialog::connectSpin(QScrollBar* spin, QLineEdit* box, int top, bool selectBox,
                                 const std::function<void()>& redraw) {
    // The up arrow lowers a scroll bar's value; the number shown counts down from `top`, so the
    // up arrow raises it.
    connect(spin, &QScrollBar::valueChanged, this, [=](int v) {
        // With top 50 and range 0..50, value 0 shows 50 and value 50 shows 0; with top 42 and
        // range 10..32, value 26 shows 16, so the shown number still runs 10..32.
        box->setText(QString::number(top - v));
        // Focusing and selecting the box lets a following keystroke replace the number; the
        // input-correction box passes false and keeps the focus where it was.
        if (selectBox) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
        // The redraw may be empty, as for the input-correction box, so it is checked before it is
        // called.
        if (redraw)
            redraw();
    });
}

void SettingsDialog::acceptTyping(QScrollBar* spin, QLineEdit* box, int top, int low, int high,
                                  const std::function<void()>& redraw) {
    // A minus sign is allowed only when the range reaches below zero, which here is only the
    // input-correction box (-500..500); an empty box or a lone "-" gets past the validator but
    // fails toInt below.
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(low < 0 ? QStringLiteral("-?[0-9]*") : QStringLiteral("[0-9]*")), box));
    // A number typed in range moves the spin without the spin taking the box back; anything
    // else is put back to the spin's number when the box is left.
    connect(box, &QLineEdit::textEdited, this, [=] {
        bool ok = false;
        const int n = box->text().toInt(&ok);
        // A number not yet in range, such as "1" on the way to "16" in the size box, leaves the
        // spin where it is, so the sample keeps its last valid look.
        if (!ok || n < low || n > high)
            return;
        {
            // Without the blocker, valueChanged would run the connectSpin handler, which rewrites
            // the box text and selects it while the user is still typing.
            const QSignalBlocker block(spin);
            // Typing 16 with top 42 sets the value to 26; typing -500 with top 500 sets 1000, the
            // top of that spin's range.
            spin->setValue(top - n);
        }
        if (redraw)
            redraw();
    });
    connect(box, &QLineEdit::editingFinished, this, [=] {
        // When the box is left, whatever it holds is replaced by the spin's own number, so a
        // refused entry such as "5" in the size box goes back to the last valid size.
        if (box->text() != QString::number(top - spin->value()))
            box->setText(QString::number(top - spin->value()));
    });
}

QComboBox* SettingsDialog::fontList(const char* name, const char* substituteName,
                                    QLabel*& substitute) {
    // The list holds the installed font families in sorted order and is not editable, so only a
    // listed family can be chosen.
    auto* list = new QComboBox;
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    QStringList families = QFontDatabase::families();
    families.sort();
    list->addItems(families);
    // The label has no parent yet; the page's grid takes ownership when the caller adds it. It
    // stays empty until selectFont fills it.
    substitute = new QLabel;
    substitute->setObjectName(QString::fromLatin1(substituteName));
    return list;
}

QWidget* SettingsDialog::buildStandardPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(caption(QStringLiteral("行間隔[px]："), page), 0, 0);
    grid->addWidget(spinBox(text_[1], spin_[1], "Text1", "VScroll1", 2), 0, 1);
    grid->addWidget(caption(QStringLiteral("左余白[px]："), page), 1, 0);
    grid->addWidget(spinBox(text_[2], spin_[2], "Text2", "VScroll2", 2), 1, 1);
    grid->addWidget(caption(QStringLiteral("フォント名："), page), 2, 0);
    combo_[1] = fontList("Combo1", "FontUsed1", substitute_[1]);
    grid->addWidget(combo_[1], 2, 1, 1, 3);
    grid->addWidget(substitute_[1], 3, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("サイズ[pt]："), page), 4, 0);
    grid->addWidget(spinBox(text_[3], spin_[3], "Text3", "VScroll3", 2), 4, 1);
    // Line spacing and left margin are changed only through their spins; only the size box also
    // takes typing.
    for (int i : {1, 2})
        text_[i]->setReadOnly(true);

    const QString names[7] = {QStringLiteral("タグ無し色："), QStringLiteral("タグ有り色："),
                              QStringLiteral("新タグ色："),   QStringLiteral("誤りタグ色："),
                              QStringLiteral("カーソル色："), QStringLiteral("文字色："),
                              QStringLiteral("背景色：")};
    // Seven colour boxes, two to a row from row 5: i = 0 goes to row 5, column 0; i = 1 to row 5,
    // column 2; i = 6 to row 8, column 0.
    for (int i = 0; i < 7; ++i) {
        col_[i] = new ColourBox(page, i);
        const int row = 5 + i / 2;
        const int column = (i % 2) * 2;
        grid->addWidget(caption(names[i], page), row, column);
        grid->addWidget(col_[i], row, column + 1);
    }
    cellSample_ = new CellSample(page);
    cellSample_->setMinimumSize(330, 150);
    grid->addWidget(cellSample_, 9, 0, 1, 4);
    // The stretch under the sample keeps the controls packed at the top when the dialog grows.
    grid->setRowStretch(10, 1);

    spin_[1]->setRange(0, 50);
    spin_[2]->setRange(0, 50);
    spin_[3]->setRange(10, 32);
    const auto redraw = [this] { EditPreview(); };
    connectSpin(spin_[1], text_[1], 50, true, redraw);
    connectSpin(spin_[2], text_[2], 50, true, redraw);
    connectSpin(spin_[3], text_[3], 42, true, redraw);
    acceptTyping(spin_[3], text_[3], 42, 10, 32, redraw);
    // The font is selected first, so its substitute label is up to date before the sample is
    // redrawn with it.
    connect(combo_[1], &QComboBox::currentIndexChanged, this, [this] {
        selectFont(combo_[1], substitute_[1], combo_[1]->currentText());
        EditPreview();
    });
    return page;
}

QWidget* SettingsDialog::buildTextPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(caption(QStringLiteral("フォント名："), page), 0, 0);
    combo_[2] = fontList("Combo2", "FontUsed2", substitute_[2]);
    grid->addWidget(combo_[2], 0, 1);
    grid->addWidget(substitute_[2], 1, 1);
    grid->addWidget(caption(QStringLiteral("サイズ[pt]："), page), 2, 0);
    // This size box gets a spin but no acceptTyping.
    grid->addWidget(spinBox(text_[4], spin_[4], "Text4", "VScroll4", 32767), 2, 1);
    text8_ = new QPlainTextEdit(page);
    text8_->setObjectName(QStringLiteral("Text8"));
    text8_->setReadOnly(true);
    text8_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text8_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text8_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each character of the two colour lines is preceded by a zero timestamp tag and the line ends
    // with one more, so "タグ" becomes "[00:00:00]タ[00:00:00]グ[00:00:00]"; the space between the
    // words is tagged like any other character.
    QString sample = QStringLiteral("これは サンプル です\n");
    for (const QString& line :
         {QStringLiteral("タグ無し色 タグ有り色"), QStringLiteral("新タグ色 誤りタグ色")}) {
        for (QChar c : line)
            sample += QStringLiteral("[00:00:00]") + c;
        sample += QStringLiteral("[00:00:00]\n");
    }
    text8_->setPlainText(sample);
    grid->addWidget(text8_, 3, 0, 1, 2);
    grid->setRowStretch(3, 1);

    spin_[4]->setRange(10, 32);
    connectSpin(spin_[4], text_[4], 42, true, [this] { TextPreview(); });
    connect(combo_[2], &QComboBox::currentIndexChanged, this, [this] {
        selectFont(combo_[2], substitute_[2], combo_[2]->currentText());
        TextPreview();
    });
    return page;
}

QWidget* SettingsDialog::buildPreviewPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const QString names[4] = {QStringLiteral("アクティブ色："), QStringLiteral("アクティブ行色："),
                              QStringLiteral("非アクティブ色："), QStringLiteral("背景色：")};
    // These boxes carry indexes 7..10 of col_, after the first page's 0..6, and sit two to a row:
    // i = 0 at row 0, column 0 and i = 3 at row 1, column 2.
    for (int i = 0; i < 4; ++i) {
        col_[7 + i] = new ColourBox(page, 7 + i);
        grid->addWidget(caption(names[i], page), i / 2, (i % 2) * 2);
        grid->addWidget(col_[7 + i], i / 2, (i % 2) * 2 + 1);
    }
    auto* note =
        new QLabel(QStringLiteral("※フォント、フォントサイズは、編集時の物が適用されます。"), page);
    note->setObjectName(QStringLiteral("Label20"));
    grid->addWidget(note, 2, 0, 1, 4);
    previewSample_ = new PreviewSample(page);
    previewSample_->setMinimumSize(330, 150);
    grid->addWidget(previewSample_, 3, 0, 1, 4);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* SettingsDialog::buildOtherPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // The lambda captures grid and page by reference; it is only called while this function runs.
    const auto folderRow = [&](int row, const QString& text, int box, const char* boxName,
                               const char* buttonName) {
        grid->addWidget(caption(text, page), row, 0);
        text_[box] = new QLineEdit(page);
        text_[box]->setObjectName(QString::fromLatin1(boxName));
        text_[box]->setMinimumWidth(260);
        auto* browse = new QPushButton(QStringLiteral("..."), page);
        browse->setObjectName(QString::fromLatin1(buttonName));
        // Without this, a push button inside a dialog can become the default button, and Return
        // would open the folder picker instead of pressing OK.
        browse->setAutoDefault(false);
        browse->setFixedWidth(32);
        auto* holder = new QHBoxLayout;
        holder->addWidget(text_[box]);
        holder->addWidget(browse);
        grid->addLayout(holder, row, 1);
        // The click handler captures the box pointer itself, so each browse button fills its own
        // folder box.
        QLineEdit* target = text_[box];
        connect(browse, &QPushButton::clicked, this, [this, target] { pickFolder(target); });
    };
    folderRow(0, QStringLiteral("MP3フォルダのパス："), 5, "Text5", "Command1");
    folderRow(1, QStringLiteral("歌詞フォルダのパス："), 6, "Text6", "Command2");

    grid->addWidget(caption(QStringLiteral("入力補正時間[msec]："), page), 2, 0);
    grid->addWidget(spinBox(text_[9], spin_[5], "Text9", "VScroll5", 4), 2, 1);
    // With top 500, value 0 shows 500 and value 1000 shows -500; steps of 10 make each arrow click
    // or page click change the shown time by 10 ms, and a length of 4 fits "-500".
    spin_[5]->setRange(0, 1000);
    spin_[5]->setSingleStep(10);
    spin_[5]->setPageStep(10);
    connectSpin(spin_[5], text_[9], 500, false, {});
    acceptTyping(spin_[5], text_[9], 500, -500, 500, {});

    // Each list sits in its own row layout with a stretch, so it keeps its natural width at the
    // left rather than filling the column.
    const auto list = [&](int row, const QString& text, const char* name, bool editable) {
        grid->addWidget(caption(text, page), row, 0);
        auto* c = new QComboBox(page);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        auto* holder = new QHBoxLayout;
        holder->addWidget(c);
        holder->addStretch();
        grid->addLayout(holder, row, 1);
        return c;
    };
    combo_[3] = list(3, QStringLiteral("自動読み込み："), "Combo3", false);
    // The three choices are told apart only by their position in the list.
    combo_[3]->addItems({QStringLiteral("同名のMP3･歌詞ファイルを自動的に読み込まない"),
                         QStringLiteral("同名のMP3･歌詞ファイルを自動的に読み込む"),
                         QStringLiteral("同名のMP3･歌詞ファイルを読み込む際に尋ねる")});
    // This list is editable, so a size not listed can be typed; its first two entries are the
    // shared startup constants rather than sizes.
    combo_[4] = list(4, QStringLiteral("起動時サイズ："), "Combo4", true);
    combo_[4]->addItems({kStartupMaximized, kStartupSizeAtExit, QStringLiteral("640x480"),
                         QStringLiteral("800x600"), QStringLiteral("1024x768")});
    combo_[4]->setMinimumWidth(140);
    combo_[5] = list(5, QStringLiteral("巻戻し量[sec]："), "Combo5", false);
    combo_[6] = list(6, QStringLiteral("早送り量[sec]："), "Combo6", false);
    // Both lists hold "1" to "15", so the item at index i stands for i + 1 seconds.
    for (int i = 1; i <= 15; ++i) {
        combo_[5]->addItem(QString::number(i));
        combo_[6]->addItem(QString::number(i));
    }
    grid->addWidget(caption(QStringLiteral("全角にする記号："), page), 7, 0);
    text_[7] = new QLineEdit(page);
    text_[7]->setObjectName(QStringLiteral("Text7"));
    grid->addWidget(text_[7], 7, 1);
    tagSkip_ = list(8, QStringLiteral("タグ付けで飛ばす文字："), "TagSkipList", false);
    tagSkip_->addItems({QStringLiteral("なし"), QStringLiteral("小さいかな（ゃ ゅ ょ っ など）"),
                        QStringLiteral("小さいかな、句読点と空白")});
    grid->setRowStretch(9, 1);
    return page;
}

} // namespace utamark
