#include "settingsui/settingsdialog.h"

#include "settings/settingschecks.h"
#include "settingsui/folderpicker.h"
#include "settingsui/settingssamples.h"
#include "ui/colors.h"
#include "ui/prompts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace utamark {

// A bordered rectangle filled with its colour; a click picks another.
class ColourBox final : public QFrame {
public:
    ColourBox(QWidget* parent, int index) : QFrame(parent) {
        setObjectName(QStringLiteral("Col%1").arg(index));
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setFixedSize(48, 20);
        setAutoFillBackground(true);
        setCursor(Qt::PointingHandCursor);
    }
    QColor colour() const { return colour_; }
    void setColour(const QColor& c) {
        colour_ = c;
        QPalette p = palette();
        p.setColor(QPalette::Window, c);
        setPalette(p);
    }
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && clicked)
            clicked();
    }

private:
    QColor colour_;
};

namespace {

const QString kTitle = QStringLiteral("設定");

std::int32_t toBgr(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

int number(const QLineEdit* box) {
    return box->text().trimmed().toInt();
}

} // namespace

SettingsDialog::SettingsDialog(const Settings& settings, Prompts& prompts,
                               std::function<void(const QString&)> help, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      initial_(settings), result_(settings), prompts_(prompts), help_(std::move(help)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(kTitle);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabs_->addTab(buildStandardPage(), QStringLiteral("標準(&S)"));
    tabs_->addTab(buildTextPage(), QStringLiteral("テキスト(&T)"));
    tabs_->addTab(buildPreviewPage(), QStringLiteral("プレビュー(&P)"));
    tabs_->addTab(buildOtherPage(), QStringLiteral("その他(&O)"));
    for (int i = 0; i < 4; ++i)
        tabs_->widget(i)->setObjectName(QStringLiteral("Page%1").arg(i));
    layout->addWidget(tabs_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = button("Command3", QStringLiteral("&OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::accept);
    connect(button("Command4", QStringLiteral("キャンセル(&C)")), &QPushButton::clicked, this,
            &SettingsDialog::reject);
    connect(button("Command5", QStringLiteral("デフォルト(&D)")), &QPushButton::clicked, this,
            &SettingsDialog::setDefaults);
    connect(button("Command6", QStringLiteral("ヘルプ(&H)")), &QPushButton::clicked, this, [this] {
        if (help_)
            help_(helpPage());
    });
    layout->addLayout(buttons);

    for (int i = 0; i < 11; ++i)
        col_[i]->clicked = [this, i] { pickColour(i); };
    setValues(settings);
    tabs_->setCurrentIndex(0);
}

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
        box->setText(QString::number(top - v));
        if (selectBox) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
        if (redraw)
            redraw();
    });
}

void SettingsDialog::acceptTyping(QScrollBar* spin, QLineEdit* box, int top, int low, int high,
                                  const std::function<void()>& redraw) {
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(low < 0 ? QStringLiteral("-?[0-9]*") : QStringLiteral("[0-9]*")), box));
    // A number typed in range moves the spin without the spin taking the box back; anything
    // else is put back to the spin's number when the box is left.
    connect(box, &QLineEdit::textEdited, this, [=] {
        bool ok = false;
        const int n = box->text().toInt(&ok);
        if (!ok || n < low || n > high)
            return;
        {
            const QSignalBlocker block(spin);
            spin->setValue(top - n);
        }
        if (redraw)
            redraw();
    });
    connect(box, &QLineEdit::editingFinished, this, [=] {
        if (box->text() != QString::number(top - spin->value()))
            box->setText(QString::number(top - spin->value()));
    });
}

QComboBox* SettingsDialog::fontList(const char* name, const char* substituteName,
                                    QLabel*& substitute) {
    auto* list = new QComboBox;
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    QStringList families = QFontDatabase::families();
    families.sort();
    list->addItems(families);
    substitute = new QLabel;
    substitute->setObjectName(QString::fromLatin1(substituteName));
    return list;
}

void SettingsDialog::selectFont(QComboBox* list, QLabel* substitute, const QString& name) {
    // A stored font that is no longer installed stays as stored, so that OK keeps it; the font
    // that stands in for it is told beside the list.
    int i = list->findText(name, Qt::MatchExactly);
    if (i < 0) {
        i = 0;
        while (i < list->count() && list->itemText(i).compare(name) < 0)
            ++i;
        list->insertItem(i, name);
    }
    list->setCurrentIndex(i);
    const QString used = QFontInfo(QFont(name)).family();
    substitute->setText(used == name ? QString() : QStringLiteral("（表示：%1）").arg(used));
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
    for (int i : {1, 2})
        text_[i]->setReadOnly(true);

    const QString names[7] = {QStringLiteral("タグ無し色："), QStringLiteral("タグ有り色："),
                              QStringLiteral("新タグ色："),   QStringLiteral("誤りタグ色："),
                              QStringLiteral("カーソル色："), QStringLiteral("文字色："),
                              QStringLiteral("背景色：")};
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
    grid->setRowStretch(10, 1);

    spin_[1]->setRange(0, 50);
    spin_[2]->setRange(0, 50);
    spin_[3]->setRange(10, 32);
    const auto redraw = [this] { EditPreview(); };
    connectSpin(spin_[1], text_[1], 50, true, redraw);
    connectSpin(spin_[2], text_[2], 50, true, redraw);
    connectSpin(spin_[3], text_[3], 42, true, redraw);
    acceptTyping(spin_[3], text_[3], 42, 10, 32, redraw);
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
    grid->addWidget(spinBox(text_[4], spin_[4], "Text4", "VScroll4", 32767), 2, 1);
    text8_ = new QPlainTextEdit(page);
    text8_->setObjectName(QStringLiteral("Text8"));
    text8_->setReadOnly(true);
    text8_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text8_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text8_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    const auto folderRow = [&](int row, const QString& text, int box, const char* boxName,
                               const char* buttonName) {
        grid->addWidget(caption(text, page), row, 0);
        text_[box] = new QLineEdit(page);
        text_[box]->setObjectName(QString::fromLatin1(boxName));
        text_[box]->setMinimumWidth(260);
        auto* browse = new QPushButton(QStringLiteral("..."), page);
        browse->setObjectName(QString::fromLatin1(buttonName));
        browse->setAutoDefault(false);
        browse->setFixedWidth(32);
        auto* holder = new QHBoxLayout;
        holder->addWidget(text_[box]);
        holder->addWidget(browse);
        grid->addLayout(holder, row, 1);
        QLineEdit* target = text_[box];
        connect(browse, &QPushButton::clicked, this, [this, target] { pickFolder(target); });
    };
    folderRow(0, QStringLiteral("MP3フォルダのパス："), 5, "Text5", "Command1");
    folderRow(1, QStringLiteral("歌詞フォルダのパス："), 6, "Text6", "Command2");

    grid->addWidget(caption(QStringLiteral("入力補正時間[msec]："), page), 2, 0);
    grid->addWidget(spinBox(text_[9], spin_[5], "Text9", "VScroll5", 4), 2, 1);
    spin_[5]->setRange(0, 1000);
    spin_[5]->setSingleStep(10);
    spin_[5]->setPageStep(10);
    connectSpin(spin_[5], text_[9], 500, false, {});
    acceptTyping(spin_[5], text_[9], 500, -500, 500, {});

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
    combo_[3]->addItems({QStringLiteral("同名のMP3･歌詞ファイルを自動的に読み込まない"),
                         QStringLiteral("同名のMP3･歌詞ファイルを自動的に読み込む"),
                         QStringLiteral("同名のMP3･歌詞ファイルを読み込む際に尋ねる")});
    combo_[4] = list(4, QStringLiteral("起動時サイズ："), "Combo4", true);
    combo_[4]->addItems({kStartupMaximized, kStartupSizeAtExit, QStringLiteral("640x480"),
                         QStringLiteral("800x600"), QStringLiteral("1024x768")});
    combo_[4]->setMinimumWidth(140);
    combo_[5] = list(5, QStringLiteral("巻戻し量[sec]："), "Combo5", false);
    combo_[6] = list(6, QStringLiteral("早送り量[sec]："), "Combo6", false);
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

void SettingsDialog::setValues(const Settings& s) {
    selectFont(combo_[1], substitute_[1], s.EditFontName);
    selectFont(combo_[2], substitute_[2], s.TextFontName);
    const std::int32_t colours[11] = {s.NoTagColor,    s.TagColor,        s.NewTagColor,
                                      s.ErrorTagColor, s.CursorColor,     s.CharColor,
                                      s.ViewBackColor, s.ActiveColor,     s.ActiveLineColor,
                                      s.InactiveColor, s.PreviewBackColor};
    for (int i = 0; i < 11; ++i)
        col_[i]->setColour(BgrToColor(colours[i]));
    text_[5]->setText(s.MediaFolder);
    text_[6]->setText(s.LyricsFolder);
    text_[7]->setText(s.WideSymbols);
    combo_[3]->setCurrentIndex(std::clamp<int>(s.AutoLoad, 0, 2));
    combo_[4]->setEditText(s.StartupSize);
    combo_[5]->setCurrentIndex(std::clamp<int>(s.RewindSeconds, 1, 15) - 1);
    combo_[6]->setCurrentIndex(std::clamp<int>(s.ForwardSeconds, 1, 15) - 1);
    // The spins set their boxes; a value outside a spin's range is shown as the spin holds it.
    // Setting a box first makes the handlers run even when the spin already has the value.
    const int spinValues[6] = {0,
                               50 - s.LineSpacing,
                               50 - s.LeftMargin,
                               42 - s.EditFontSize,
                               42 - s.TextFontSize,
                               500 - s.InputCorrection};
    for (int i = 1; i <= 5; ++i) {
        const QSignalBlocker block(spin_[i]);
        spin_[i]->setValue(spinValues[i]);
    }
    for (int i = 1; i <= 5; ++i) {
        const int v = spin_[i]->value();
        emit spin_[i]->valueChanged(v);
    }
    EditPreview();
    TextPreview();
}

std::optional<Settings> SettingsDialog::values() {
    Settings s = initial_;
    s.LineSpacing = std::int16_t(number(text_[1]));
    s.LeftMargin = std::int16_t(number(text_[2]));
    // A typed number takes effect only when it is in range: the spin holds the last that was.
    s.EditFontSize = std::int16_t(42 - spin_[3]->value());
    // A typed size outside the spin's range, or no number at all, keeps the size there was.
    if (const std::optional<int> size = ParseTextFontSize(text_[4]->text()))
        s.TextFontSize = std::int16_t(*size);
    s.InputCorrection = std::int16_t(500 - spin_[5]->value());
    s.EditFontName = combo_[1]->currentText();
    s.TextFontName = combo_[2]->currentText();
    std::int32_t* colours[11] = {&s.NoTagColor,    &s.TagColor,        &s.NewTagColor,
                                 &s.ErrorTagColor, &s.CursorColor,     &s.CharColor,
                                 &s.ViewBackColor, &s.ActiveColor,     &s.ActiveLineColor,
                                 &s.InactiveColor, &s.PreviewBackColor};
    for (int i = 0; i < 11; ++i)
        *colours[i] = toBgr(col_[i]->colour());
    s.MediaFolder = text_[5]->text();
    s.LyricsFolder = text_[6]->text();
    s.WideSymbols = text_[7]->text();
    s.StartupSize = combo_[4]->currentText();
    s.AutoLoad = std::int16_t(combo_[3]->currentIndex());
    s.RewindSeconds = std::int16_t(combo_[5]->currentText().toInt());
    s.ForwardSeconds = std::int16_t(combo_[6]->currentText().toInt());

    const auto refuse = [&](int page, QLineEdit* box, const QString& text) {
        tabs_->setCurrentIndex(page);
        prompts_.message(PromptIcon::Warning, kTitle, text, PromptButtons::Ok);
        if (box) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
        return std::nullopt;
    };
    if (const QString refused = RefusedWideSymbols(s.WideSymbols); !refused.isEmpty())
        return refuse(3, text_[7],
                      QStringLiteral("全角にする記号に「%1」は使えません。\n"
                                     "「[」「]」「:」と数字はタイムタグに使われる文字です。")
                          .arg(refused));
    if (!StartupSizeAcceptable(s.StartupSize))
        return refuse(3, nullptr, QStringLiteral("起動時サイズに「,」は使えません。"));
    for (QLineEdit* box : {text_[5], text_[6]})
        if (!FolderAcceptable(box->text()))
            return refuse(3, box,
                          QStringLiteral("「\",」を含むフォルダは設定ファイルに保存できません。"));
    return s;
}

SampleLook SettingsDialog::look() const {
    return {combo_[1]->currentText(), number(text_[3]),  number(text_[1]),  number(text_[2]),
            col_[0]->colour(),        col_[1]->colour(), col_[2]->colour(), col_[3]->colour(),
            col_[4]->colour(),        col_[5]->colour(), col_[6]->colour(), col_[7]->colour(),
            col_[8]->colour(),        col_[9]->colour(), col_[10]->colour()};
}

void SettingsDialog::EditPreview() {
    if (!cellSample_ || !previewSample_)
        return;
    cellSample_->redraw(look());
    PreviewPreview();
}

void SettingsDialog::PreviewPreview() {
    if (previewSample_)
        previewSample_->redraw(look());
}

void SettingsDialog::TextPreview() {
    if (!text8_)
        return;
    QFont font(combo_[2]->currentText());
    font.setPointSize(std::max(1, number(text_[4])));
    text8_->setFont(font);
}

QString SettingsDialog::helpPage() const {
    return QStringLiteral("set%1.htm").arg(tabs_->currentIndex() + 1, 2, 10, QLatin1Char('0'));
}

void SettingsDialog::pickFolder(QLineEdit* box) {
    const QString chosen = BrowseForFolder(prompts_, box->text());
    if (!chosen.isEmpty())
        box->setText(WithTrailingSeparator(chosen));
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

void SettingsDialog::pickColour(int i) {
    if (const std::optional<QColor> c = prompts_.color(col_[i]->colour()))
        col_[i]->setColour(*c);
    EditPreview();
}

void SettingsDialog::setDefaults() {
    // Default refills the controls only; what is stored changes on OK.
    setValues(DefaultSettings());
    setTagSkip(TagSkip::None);
}

void SettingsDialog::setTagSkip(TagSkip skip) { tagSkip_->setCurrentIndex(TagSkipToInt(skip)); }

TagSkip SettingsDialog::tagSkip() const { return TagSkipFromInt(tagSkip_->currentIndex()); }

void SettingsDialog::accept() {
    const std::optional<Settings> s = values();
    if (!s)
        return;
    result_ = *s;
    QDialog::accept();
}

} // namespace utamark
