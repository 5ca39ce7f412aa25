#include "editor/tagadjustdialog.h"

#include "editor/cellcanvas.h"
#include "editor/mainwindow.h"
#include "editor/textview.h"
#include "editor/viewswitcher.h"
#include "lyrics/timetag.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace utamark {

namespace {

// The caption under each row of three boxes, so that the row reads as a tag.
const QString kRowCaption = QStringLiteral("[　　　:　　　:　　　]");

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

} // namespace

TagAdjustDialog::TagAdjustDialog(EditorParts& parts)
    // A tool window of the main window stays above it; kept above every window, it would also
    // cover the editor's own message boxes (the tag check's finding).
    : QDialog(&parts.window, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      parts_(parts), window_(parts.window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("タイムタグ調整"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Shown, it leaves the keyboard where it was; only a click into a box takes it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    const QString options[3] = {QStringLiteral("現在選択中のタイムタグ"),
                                QStringLiteral("現在の行のタイムタグ"),
                                QStringLiteral("すべてのタイムタグ")};
    for (int i = 0; i < 3; ++i) {
        option_[i] = new QRadioButton(options[i], this);
        option_[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        option_[i]->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(option_[i]);
        connect(option_[i], &QRadioButton::clicked, this,
                [this, i] {
                    onScope(static_cast<Scope>(i));
                    returnKeyboard();
                });
    }
    option_[0]->setChecked(true);

    label2_ = new QLabel(QStringLiteral("選択中のタイムタグ："), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(label2_);
    auto* baseRow = new QHBoxLayout;
    picture1_ = makeRow("Picture1", 0);
    picture1_->installEventFilter(this);
    baseRow->addWidget(picture1_);
    command1_ = new QToolButton(this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    command1_->setIconSize(QSize(16, 16));
    command1_->setFocusPolicy(Qt::NoFocus);
    connect(command1_, &QToolButton::clicked, this, [this] {
        reset();
        returnKeyboard();
    });
    baseRow->addWidget(command1_);
    baseRow->addStretch();
    layout->addLayout(baseRow);

    // The single-tag group and the shift group take the same place; one of them shows.
    frame2_ = new QFrame(this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    auto* single = new QVBoxLayout(frame2_);
    single->setContentsMargins(0, 0, 0, 0);
    auto* label8 = new QLabel(QStringLiteral("変更後のタイムタグ："), frame2_);
    label8->setObjectName(QStringLiteral("Label8"));
    single->addWidget(label8);
    auto* singleRow = new QHBoxLayout;
    singleRow->addWidget(makeRow("Picture3", 6));
    vscroll1_ = new QScrollBar(Qt::Vertical, frame2_);
    vscroll1_->setObjectName(QStringLiteral("VScroll1"));
    vscroll1_->setRange(0, 2);
    vscroll1_->setSingleStep(1);
    vscroll1_->setPageStep(1);
    vscroll1_->setValue(1);
    vscroll1_->setFixedHeight(36);
    vscroll1_->setFocusPolicy(Qt::NoFocus);
    connect(vscroll1_, &QScrollBar::valueChanged, this, &TagAdjustDialog::onUnitSpin);
    connect(vscroll1_, &QScrollBar::actionTriggered, this, &TagAdjustDialog::returnKeyboard);
    singleRow->addWidget(vscroll1_);
    singleRow->addStretch();
    single->addLayout(singleRow);
    layout->addWidget(frame2_);

    frame1_ = new QFrame(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* shift = new QVBoxLayout(frame1_);
    shift->setContentsMargins(0, 0, 0, 0);
    auto* label4 = new QLabel(QStringLiteral("変更後のタイムタグ："), frame1_);
    label4->setObjectName(QStringLiteral("Label4"));
    shift->addWidget(label4);
    shift->addWidget(makeRow("Picture2", 3));
    auto* amountRow = new QHBoxLayout;
    auto* label5 = new QLabel(QStringLiteral("シフト量[msec]："), frame1_);
    label5->setObjectName(QStringLiteral("Label5"));
    amountRow->addWidget(label5);
    text1_ = new QLineEdit(QStringLiteral("0"), frame1_);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setAlignment(Qt::AlignRight);
    text1_->setFixedWidth(60);
    text1_->setFocusPolicy(Qt::ClickFocus);
    text1_->setValidator(new QIntValidator(-1000, 1000, text1_));
    // A typed shift applies when it is complete (Enter or leaving the box), not digit by digit.
    connect(text1_, &QLineEdit::editingFinished, this, &TagAdjustDialog::applyTypedShift);
    amountRow->addWidget(text1_);
    vscroll2_ = new QScrollBar(Qt::Vertical, frame1_);
    vscroll2_->setObjectName(QStringLiteral("VScroll2"));
    vscroll2_->setRange(0, 2000);
    vscroll2_->setSingleStep(10);
    vscroll2_->setPageStep(10);
    vscroll2_->setValue(1000);
    vscroll2_->setFixedHeight(36);
    vscroll2_->setFocusPolicy(Qt::NoFocus);
    connect(vscroll2_, &QScrollBar::valueChanged, this, &TagAdjustDialog::onShiftSpin);
    connect(vscroll2_, &QScrollBar::actionTriggered, this, &TagAdjustDialog::returnKeyboard);
    amountRow->addWidget(vscroll2_);
    amountRow->addStretch();
    shift->addLayout(amountRow);
    layout->addWidget(frame1_);
    frame1_->hide();
    // Both groups are measured, so that the window keeps one size whichever shows.
    const QSize group = frame1_->sizeHint().expandedTo(frame2_->sizeHint());
    frame1_->setMinimumSize(group);
    frame2_->setMinimumSize(group);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    picture1_->setEnabled(false);
    selectBox(SelectedField);
}

// A box that has the focus loses it while QDialog hides the window in its destructor, and would
// apply its text to a dialog that is already half gone.
TagAdjustDialog::~TagAdjustDialog() {
    for (QLineEdit* box : findChildren<QLineEdit*>())
        disconnect(box, nullptr, this, nullptr);
}

QWidget* TagAdjustDialog::makeRow(const char* name, int firstBox) {
    auto* row = new QWidget(this);
    row->setObjectName(QString::fromLatin1(name));
    auto* caption = new QLabel(kRowCaption, row);
    const QFontMetrics fm(caption->font());
    caption->adjustSize();
    const int box = fm.horizontalAdvance(QStringLiteral("00")) + 8;
    const int gap = fm.horizontalAdvance(QStringLiteral("　　　"));
    int x = fm.horizontalAdvance(QStringLiteral("["));
    const int height = fm.height() + 6;
    row->setFixedSize(caption->sizeHint().width(), height);
    caption->move(0, (height - caption->sizeHint().height()) / 2);
    for (int k = 0; k < 3; ++k) {
        const int i = firstBox + k;
        auto* e = new QLineEdit(QStringLiteral("00"), row);
        e->setObjectName(QStringLiteral("adj%1").arg(i));
        e->setMaxLength(2);
        e->setAlignment(Qt::AlignRight);
        e->setFrame(false);
        // The adjusted row takes typed digits; the base and shifted rows only show.
        const bool typed = i >= 6;
        e->setReadOnly(!typed);
        e->setFocusPolicy(typed ? Qt::ClickFocus : Qt::NoFocus);
        if (typed) {
            e->setValidator(new QIntValidator(0, 99, e));
            connect(e, &QLineEdit::editingFinished, this, [this, i] { applyTypedField(i); });
        }
        e->setGeometry(x + (gap - box) / 2, 0, box, height);
        e->installEventFilter(this);
        adj_[i] = e;
        x += gap + fm.horizontalAdvance(u':');
    }
    return row;
}

TagAdjustDialog::Scope TagAdjustDialog::scope() const {
    return option_[2]->isChecked()   ? Scope::All
           : option_[1]->isChecked() ? Scope::Line
                                     : Scope::Single;
}

void TagAdjustDialog::showBesideEditor() {
    if (!placed_) {
        placed_ = true;
        adjustSize();
        const QRect main = window_.frameGeometry();
        QPoint at(main.right() - width() - 24, main.top() + 120);
        if (const QScreen* s = window_.screen()) {
            const QRect free = s->availableGeometry();
            at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - width())));
            at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - height())));
        }
        move(at);
    }
    // A shift session ends with the dialog hidden: shown again, it starts from the tags as they are.
    if (!isVisible())
        SyncAdjustDialog();
    show();
    raise();
}

void TagAdjustDialog::closeEvent(QCloseEvent* event) {
    emit closing();
    QDialog::closeEvent(event);
}

// Keys typed into the dialog stay in it: Enter finishes the box being typed into (its value is
// applied) and Escape gives the keyboard back; neither closes the dialog nor reaches the cells.
void TagAdjustDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        returnKeyboard();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* box = qobject_cast<QLineEdit*>(focusWidget()))
            box->selectAll();
        break;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

// The text view keeps the keyboard: pointing at the base row or clicking the dialog hands it back.
bool TagAdjustDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture1_ && event->type() == QEvent::Enter)
        focusTextView();
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 6; i <= 8; ++i) {
            if (watched == adj_[i] && adj_[i]->isEnabled()) {
                SelectedField = i;
                adj_[i]->setFocus(Qt::MouseFocusReason);
                selectBox(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TagAdjustDialog::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    returnKeyboard();
}

void TagAdjustDialog::returnKeyboard() {
    if (isActiveWindow()) {
        window_.activateWindow();
    } else {
        // The window manager may activate the dialog for the click only after the click has
        // been handled here; a box clicked into since keeps the keyboard.
        QTimer::singleShot(150, this, [this] {
            if (isActiveWindow() && !qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                window_.activateWindow();
        });
    }
    if (parts_.views.activeView() == ViewMode::Text)
        window_.textBox()->setFocus(Qt::OtherFocusReason);
    else if (parts_.views.activeView() == ViewMode::Standard)
        window_.canvas()->setFocus(Qt::OtherFocusReason);
}

void TagAdjustDialog::applyTypedShift() {
    const int typed = std::clamp(text1_->text().toInt(), -1000, 1000);
    text1_->setText(QString::number(typed));
    // Through the spin, as its arrows would: the guard and the computation run the same way.
    if (vscroll2_->value() != 1000 - typed)
        vscroll2_->setValue(1000 - typed);
    else
        shiftComputation();
}

void TagAdjustDialog::applyTypedField(int index) {
    QLineEdit* box = adj_[index];
    box->setText(twoDigits(std::clamp(box->text().toInt(), 0, 99)));
    if (rowTag(6) == currentTag())
        return;
    fillRow(6, readRow(6));
    writeSingleTag();
    SelectedField = index;
    selectBox(index);
}

void TagAdjustDialog::focusTextView() {
    if (parts_.views.activeView() == ViewMode::Text)
        window_.textBox()->setFocus(Qt::OtherFocusReason);
}

void TagAdjustDialog::selectBox(int index) {
    for (int i = 6; i <= 8; ++i)
        adj_[i]->deselect();
    if (index >= 0 && index < 9)
        adj_[index]->setSelection(0, 2);
}

void TagAdjustDialog::setControlsEnabled(bool enabled) {
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(enabled);
    picture1_->setEnabled(false);
}

void TagAdjustDialog::fillRow(int firstBox, int msec) {
    const int t = ClampTagMsec(msec);
    adj_[firstBox]->setText(twoDigits(t / 60000));
    adj_[firstBox + 1]->setText(twoDigits((t % 60000) / 1000));
    adj_[firstBox + 2]->setText(twoDigits((t % 60000 % 1000) / 10));
}

QString TagAdjustDialog::rowTag(int firstBox) const {
    return u'[' + adj_[firstBox]->text() + u':' + adj_[firstBox + 1]->text() + u':' +
           adj_[firstBox + 2]->text() + u']';
}

int TagAdjustDialog::readRow(int firstBox) const {
    return TagToMsec(rowTag(firstBox));
}

} // namespace utamark
