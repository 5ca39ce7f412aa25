/*
 * Builds the four-page settings dialog and moves values between a Settings and its controls.
 * setValues fills the fonts, colour boxes, folder boxes, combos and spins, then redraws the
 * samples. values reads them back onto a copy of the starting settings and refuses some entries
 * with a warning that turns to the page at fault. accept keeps the result only when values
 * succeeds. The sample redraws do nothing until their sample widgets exist.
 */
#include "settingsui/settingsdialog.h"

#include "settings/settingschecks.h"
#include "settingsui/colourbox.h"
#include "settingsui/folderpicker.h"
#include "settingsui/settingssamples.h"
#include "ui/colors.h"
#include "ui/prompts.h"

#include <QComboBox>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace utamark {

namespace {

const QString kTitle = QStringLiteral("設定");

// Packs a colour with red in the low byte, green next and blue above, the order BgrToColor reads
// back. Pure red gives 0x0000FF and pure blue gives 0xFF0000.
std::int32_t toBgr(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

int number(const QLineEdit* box) {
    // Surrounding spaces are ignored; text that is not a whole integer gives 0.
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
    // The dialog is kept after it closes, so result and tagSkip can still be read once exec
    // returns.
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
        // autoDefault is off on every button, so Enter triggers only OK, which is set as the
        // default below.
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

    // The eleven colour boxes are made while the pages are built, so this wiring must follow the
    // page building. Each box opens the picker for its own index.
    for (int i = 0; i < 11; ++i)
        col_[i]->clicked = [this, i] { pickColour(i); };
    // setValues runs only now because it fills controls on every page and redraws the samples.
    setValues(settings);
    tabs_->setCurrentIndex(0);
}

void SettingsDialog::selectFont(QComboBox* list, QLabel* substitute, const QString& name) {
    // A stored font that is no longer installed stays as stored, so that OK keeps it; the font
    // that stands in for it is told beside the list.
    int i = list->findText(name, Qt::MatchExactly);
    if (i < 0) {
        i = 0;
        // An unlisted name is inserted in sorted position: the index moves past every item that
        // compares below it. With items A and C, name B goes in at index 1.
        while (i < list->count() && list->itemText(i).compare(name) < 0)
            ++i;
        list->insertItem(i, name);
    }
    list->setCurrentIndex(i);
    // QFontInfo reports the family actually used for the name. When it differs, the label names
    // it; otherwise the label is cleared.
    const QString used = QFontInfo(QFont(name)).family();
    substitute->setText(used == name ? QString() : QStringLiteral("（表示：%1）").arg(used));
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
    // Stored values are clamped so each combo gets a valid index. RewindSeconds 1–15 maps to items
    // 0–14, so 20 shows as item 14 and 0 as item 0.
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
    // The spins run opposite to the values: a spin holds 50 minus spacing or margin, 42 minus a
    // font size, or 500 minus the correction. A stored correction of 20 sets spin 5 to 480; index
    // 0 is unused.
    for (int i = 1; i <= 5; ++i) {
        const QSignalBlocker block(spin_[i]);
        spin_[i]->setValue(spinValues[i]);
    }
    for (int i = 1; i <= 5; ++i) {
        const int v = spin_[i]->value();
        // Emitting by hand runs each spin's handlers in index order, once all five spins hold
        // their values.
        emit spin_[i]->valueChanged(v);
    }
    EditPreview();
    TextPreview();
}

std::optional<Settings> SettingsDialog::values() {
    // Starting from the initial settings keeps every field the dialog has no control for.
    Settings s = initial_;
    // Line spacing and left margin are read from their boxes through number, so text that is not a
    // number gives 0.
    s.LineSpacing = std::int16_t(number(text_[1]));
    s.LeftMargin = std::int16_t(number(text_[2]));
    // A typed number takes effect only when it is in range: the spin holds the last that was.
    s.EditFontSize = std::int16_t(42 - spin_[3]->value());
    // A typed size outside the spin's range, or no number at all, keeps the size there was.
    if (const std::optional<int> size = ParseTextFontSize(text_[4]->text()))
        s.TextFontSize = std::int16_t(*size);
    // The correction is read back by undoing the 500-minus mapping: a spin at 480 gives 20.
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

    // refuse turns to the page, shows the warning, and focuses and selects the box when one is
    // given. It returns nullopt so each check can return its result directly.
    const auto refuse = [&](int page, QLineEdit* box, const QString& text) {
        tabs_->setCurrentIndex(page);
        prompts_.message(PromptIcon::Warning, kTitle, text, PromptButtons::Ok);
        if (box) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
        return std::nullopt;
    };
    // The checks run in order and only the first refusal is shown. Every check turns to page index
    // 3.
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
    // The sample look takes the cell font name, its size from box 3, spacing and margin from boxes
    // 1 and 2, and the eleven colours in box order.
    return {combo_[1]->currentText(), number(text_[3]),  number(text_[1]),  number(text_[2]),
            col_[0]->colour(),        col_[1]->colour(), col_[2]->colour(), col_[3]->colour(),
            col_[4]->colour(),        col_[5]->colour(), col_[6]->colour(), col_[7]->colour(),
            col_[8]->colour(),        col_[9]->colour(), col_[10]->colour()};
}

void SettingsDialog::EditPreview() {
    // Both samples must exist. This also redraws the preview sample, since both are drawn from the
    // same look.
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
    // The point size is at least 1, so an empty or zero box still gives a usable font.
    font.setPointSize(std::max(1, number(text_[4])));
    text8_->setFont(font);
}

QString SettingsDialog::helpPage() const {
    // The page number is the tab index plus one, padded to two digits: the third tab gives
    // "set03.htm".
    return QStringLiteral("set%1.htm").arg(tabs_->currentIndex() + 1, 2, 10, QLatin1Char('0'));
}

void SettingsDialog::pickFolder(QLineEdit* box) {
    const QString chosen = BrowseForFolder(prompts_, box->text());
    // A cancelled pick leaves the box as it was, and a chosen folder gets a trailing separator.
    // Focus returns to the box either way.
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
    // The tag skip is reset separately, as it is not part of Settings.
    setTagSkip(TagSkip::None);
}

void SettingsDialog::setTagSkip(TagSkip skip) { tagSkip_->setCurrentIndex(TagSkipToInt(skip)); }

TagSkip SettingsDialog::tagSkip() const { return TagSkipFromInt(tagSkip_->currentIndex()); }

void SettingsDialog::accept() {
    const std::optional<Settings> s = values();
    // An invalid entry keeps the dialog open and leaves result_ as it was; result_ changes only on
    // a valid OK.
    if (!s)
        return;
    result_ = *s;
    QDialog::accept();
}

} // namespace utamark
