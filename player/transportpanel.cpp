#include "player/transportpanel.h"

#include "ui/colors.h"
#include "ui/themeicon.h"
#include "lyrics/timetag.h"
#include "player/dragtipslider.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

namespace utamark {

namespace {

// The panel is laid out in twips, 15 to a pixel, relative to the panel.
constexpr int px(int twips) {
    return twips / 15;
}

constexpr QSize kPanelSize(px(12615), px(1140));
constexpr QRect kToolBar2(px(4920), px(240), px(7695), px(600));
constexpr QRect kSlider2(px(4560), px(120), px(255), px(735));
constexpr QRect kSlider3(px(4800), px(120), px(255), px(735));
constexpr QRect kPicture3(px(240), px(170), px(4275), px(675));
constexpr int kLine1Y = px(405);
constexpr int kLine1Length = px(4200);
constexpr QRect kLabel1(px(195), px(-45), px(1650), px(495));
constexpr QRect kLabel3(px(1920), px(-30), px(360), px(525));
constexpr QRect kLabel2(px(2355), px(-45), px(1650), px(495));
constexpr QPoint kLabel4(px(120), px(435));
constexpr QRect kSlider1(px(120), px(820), px(9255), px(255));

// Colours as 0x00BBGGRR.
constexpr std::int32_t kDisplayBack = 0x00404040;
constexpr std::int32_t kLineColor = 0x00E0E0E0;
constexpr std::int32_t kTimeColor = 0x00C0C000;
constexpr std::int32_t kNameColor = 0x00FFFFFF;

const QString kZeroTime = QStringLiteral("00:00:00");

// Level 0 is the top of the volume slider. The first steps down leave the volume alone, so the
// slider has some play at the top.
constexpr std::array<int, 11> kVolumeTable = {0,     0,     0,     -100,  -400,  -700,
                                              -1000, -2000, -5000, -7000, -10000};

QString volumeText(int level) {
    return QStringLiteral("音量：%1").arg(10 - level);
}
QString rateText(int level) {
    return QStringLiteral("再生速度：%1%").arg(TransportPanel::RateForLevel(level));
}
QString speedText(int level) {
    return QStringLiteral("速度 %1%").arg(TransportPanel::RateForLevel(level));
}

void setTextColor(QWidget* w, std::int32_t bgr) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, BgrToColor(bgr));
    w->setPalette(p);
}

void setBackColor(QWidget* w, std::int32_t bgr) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, BgrToColor(bgr));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

DragTipSlider* makeSlider(Qt::Orientation orientation, const char* name, QWidget* parent) {
    auto* s = new DragTipSlider(orientation, parent);
    s->setObjectName(QLatin1String(name));
    s->setTickPosition(QSlider::NoTicks);
    return s;
}

} // namespace

TransportPanel::TransportPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Frame1"));
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    resize(kPanelSize);

    slider2_ = makeSlider(Qt::Vertical, "Slider2", this);
    slider3_ = makeSlider(Qt::Vertical, "Slider3", this);
    for (DragTipSlider* s : {slider2_, slider3_}) {
        s->setRange(0, 10);
        s->setPageStep(5);
        // 0 at the top, and the Up key moves towards it.
        s->setInvertedAppearance(true);
        s->setInvertedControls(true);
    }
    slider2_->setToolTip(volumeText(0));
    slider2_->setDragText(volumeText(0));
    // Below half speed the stretched voice smears too much to place a tag by ear, and 0 %
    // would stop the player.
    slider3_->setRange(0, kSlowestRateLevel);
    slider3_->setPageStep(1);
    slider3_->setToolTip(rateText(0));
    slider3_->setDragText(rateText(0));
    connect(slider2_, &DragTipSlider::userMoved, this, &TransportPanel::onVolumeMoved);
    connect(slider3_, &DragTipSlider::userMoved, this, &TransportPanel::onRateMoved);

    buildTimeDisplay();
    buildToolBar();

    slider1_ = makeSlider(Qt::Horizontal, "Slider1", this);
    slider1_->setRange(0, 0);
    slider1_->setSingleStep(1000);
    slider1_->setPageStep(10000);
    slider1_->setToolTip(MsecToTag(0));
    slider1_->setDragText(MsecToTag(0));
    connect(slider1_, &QAbstractSlider::valueChanged, this,
            [this](int msec) { slider1_->setDragText(MsecToTag(msec)); });
    connect(slider1_, &DragTipSlider::userMoved, this, &TransportPanel::onSeekMoved);

    layoutTimeDisplay();
}

void TransportPanel::buildTimeDisplay() {
    picture3_ = new QFrame(this);
    picture3_->setObjectName(QStringLiteral("Picture3"));
    picture3_->setFrameStyle(QFrame::NoFrame);
    picture3_->setFocusPolicy(Qt::NoFocus);
    setBackColor(picture3_, kDisplayBack);
    picture3_->installEventFilter(this);

    // Made before the labels so that the time texts are drawn over it.
    line1_ = new QWidget(picture3_);
    line1_->setObjectName(QStringLiteral("Line1"));
    setBackColor(line1_, kLineColor);

    QFont timeFont(QStringLiteral("ＭＳ Ｐゴシック"));
    timeFont.setPointSize(24);
    const auto label = [this, &timeFont](const char* name, const QString& text) {
        auto* l = new QLabel(text, picture3_);
        l->setObjectName(QLatin1String(name));
        l->setFont(timeFont);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setTextColor(l, kTimeColor);
        return l;
    };
    label1_ = label("Label1", kZeroTime);
    label3_ = label("Label3", QStringLiteral("/"));
    label2_ = label("Label2", kZeroTime);

    label4_ = new QLabel(picture3_);
    label4_->setObjectName(QStringLiteral("Label4"));
    setTextColor(label4_, kNameColor);

    // The speed sits on the name's line, at its right end, in the time's colour: at a glance
    // the user sees that the song is not playing at its own pace.
    speedLabel_ = new QLabel(speedText(0), picture3_);
    speedLabel_->setObjectName(QStringLiteral("SpeedLabel"));
    speedLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setTextColor(speedLabel_, kTimeColor);

    // Hidden until a line loops: the user hears the same bar again and should see why.
    loopLabel_ = new QLabel(QStringLiteral("ループ"), picture3_);
    loopLabel_->setObjectName(QStringLiteral("LoopLabel"));
    loopLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setTextColor(loopLabel_, kTimeColor);
    loopLabel_->hide();

    // A click anywhere on the display, labels included, is a click on the display.
    for (QLabel* l : {label1_, label2_, label3_, label4_, speedLabel_, loopLabel_}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setFocusPolicy(Qt::NoFocus);
    }
}

void TransportPanel::setLooping(bool looping) {
    if (looping == !loopLabel_->isHidden())
        return;
    loopLabel_->setVisible(looping);
    layoutTimeDisplay();
}

void TransportPanel::buildToolBar() {
    toolbar2_ = new QToolBar(QStringLiteral("Toolbar2"), this);
    toolbar2_->setObjectName(QStringLiteral("Toolbar2"));
    toolbar2_->setMovable(false);
    toolbar2_->setFloatable(false);
    toolbar2_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar2_->setIconSize(QSize(16, 16));
    toolbar2_->setFocusPolicy(Qt::NoFocus);
    // The panel is only 76 pixels high: without the layout's margins the buttons, captions
    // under their icons, take about the 40 pixels the bar was drawn for.
    toolbar2_->layout()->setContentsMargins(0, 0, 0, 0);

    struct Button {
        const char* caption;
        const char* theme;
        QStyle::StandardPixmap fallback;
    };
    const Button buttons[] = {
        {"巻戻し", "media-seek-backward", QStyle::SP_MediaSeekBackward},
        {"再生", "media-playback-start", QStyle::SP_MediaPlay},
        {"一時停止", "media-playback-pause", QStyle::SP_MediaPause},
        {"停止", "media-playback-stop", QStyle::SP_MediaStop},
        {"早送り", "media-seek-forward", QStyle::SP_MediaSeekForward},
    };
    int number = 0;
    for (const Button& b : buttons) {
        QAction* a = toolbar2_->addAction(ThemeIcon(QLatin1String(b.theme), b.fallback),
                                          QString::fromUtf8(b.caption));
        a->setObjectName(QStringLiteral("Toolbar2Button%1").arg(++number));
    }
    // The keyboard stays with the view: tag keys must not land on a transport button.
    for (QWidget* w : toolbar2_->findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);
    connect(toolbar2_, &QToolBar::actionTriggered, this, &TransportPanel::onToolBarAction);
}

// The time display is laid out for the width that its times take in the display font, which
// can be wider than the room the layout was drawn for (and is, for the fonts that stand in for
// the Windows one, and for media of 100 minutes and more); everything right of the display
// moves over by as much as the display grows.
void TransportPanel::layoutTimeDisplay() {
    const QFontMetrics fm(label1_->font());
    timeLabelWidth_ = kLabel1.width();
    for (const QString& text : {kZeroTime, label1_->text(), label2_->text()})
        timeLabelWidth_ = std::max(timeLabelWidth_, fm.horizontalAdvance(text) + 2);
    const int grow = timeLabelWidth_ - kLabel1.width();
    const int timeHeight = std::max(kLabel1.height(), fm.height());

    picture3_->setGeometry(kPicture3.adjusted(0, 0, 2 * grow, 0));
    line1_->setGeometry(0, kLine1Y, kLine1Length + 2 * grow, 1);
    label1_->setGeometry(kLabel1.x(), kLabel1.y(), timeLabelWidth_, timeHeight);
    label3_->setGeometry(kLabel3.x() + grow, kLabel3.y(),
                         std::max(kLabel3.width(), fm.horizontalAdvance(label3_->text()) + 2),
                         std::max(kLabel3.height(), fm.height()));
    label2_->setGeometry(kLabel2.x() + grow, kLabel2.y(), timeLabelWidth_, timeHeight);
    label4_->move(kLabel4);
    label4_->adjustSize();
    const QFontMetrics speedMetrics(speedLabel_->font());
    const int speedWidth = speedMetrics.horizontalAdvance(QStringLiteral("速度 100%")) + 4;
    speedLabel_->setGeometry(picture3_->width() - speedWidth - kLabel4.x(), kLabel4.y(),
                             speedWidth, speedMetrics.height());
    const int loopWidth = speedMetrics.horizontalAdvance(loopLabel_->text()) + 4;
    loopLabel_->setGeometry(speedLabel_->x() - loopWidth - 8, kLabel4.y(), loopWidth,
                            speedMetrics.height());
    // The name gives way to the speed (and the loop mark) rather than running under them.
    const int nameEnd = !loopLabel_->isHidden() ? loopLabel_->x() : speedLabel_->x();
    label4_->resize(std::min(label4_->width(), nameEnd - kLabel4.x() - 4), label4_->height());

    slider2_->setGeometry(kSlider2.translated(2 * grow, 0));
    slider3_->setGeometry(kSlider3.translated(2 * grow, 0));

    // The toolbar keeps its designed height if its buttons fit; otherwise it takes the height
    // they need, and the seek bar below it moves down as far as the panel allows.
    // It starts right after the rate slider: at the window's smallest width all five buttons
    // then still fit.
    const int toolBarLeft = slider3_->geometry().right() + 2;
    const int toolBarWidth =
        outerWidth_ > 0 ? std::max(0, outerWidth_ - toolBarLeft) : kToolBar2.width();
    fitToolBarButtons(toolBarWidth);
    const int toolBarHeight = std::max(kToolBar2.height(), toolbar2_->sizeHint().height());
    toolbar2_->setGeometry(toolBarLeft, kToolBar2.y(), toolBarWidth, toolBarHeight);
    const int seekTop = std::clamp(toolbar2_->geometry().bottom() + 1, kSlider1.y(),
                                   kPanelSize.height() - kSlider1.height());
    slider1_->setGeometry(kSlider1.x(), seekTop, kSlider1.width(), kSlider1.height());
}

void TransportPanel::setTimeText(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    label->setText(text);
    if (label->fontMetrics().horizontalAdvance(text) + 2 > timeLabelWidth_)
        layoutTimeDisplay();
}

void TransportPanel::showPosition(double seconds) {
    // Clamped only so that a wild report cannot overflow; real positions are far inside.
    const double ms = std::nearbyint(seconds * 1000.0);
    const int msec = ms > 0.0 ? static_cast<int>(std::min(ms, double(INT_MAX))) : 0;
    slider1_->setValue(msec);
    // The texts follow the position even if the seek bar's range has not caught up with a new
    // file yet: the current-time label is where tags are taken from.
    const QString tag = MsecToTag(msec);
    slider1_->setToolTip(tag);
    slider1_->setDragText(tag);
    shownMsec_ = msec;
    setTimeText(label1_, MsecToTimeText(msec));
}

void TransportPanel::resetPosition() {
    shownMsec_ = 0;
    setTimeText(label1_, kZeroTime);
    slider1_->setValue(0);
}

void TransportPanel::setMedia(const QString& name, const QString& durationText, int durationMs) {
    label2_->setText(durationText);
    label4_->setText(name);
    label4_->setToolTip(name);
    slider1_->setMaximum(std::max(0, durationMs));
    layoutTimeDisplay();
}

void TransportPanel::clearMedia() {
    label4_->clear();
    label4_->setToolTip(QString());
    shownMsec_ = 0;
    label1_->setText(kZeroTime);
    label2_->setText(kZeroTime);
    slider1_->setMaximum(0);
    layoutTimeDisplay();
}

int TransportPanel::VolumeForLevel(int v) {
    return kVolumeTable[static_cast<std::size_t>(std::clamp(v, 0, 10))];
}

int TransportPanel::RateForLevel(int v) {
    return 100 - 10 * v;
}

int TransportPanel::currentRate() const {
    return RateForLevel(slider3_->value());
}

void TransportPanel::setRateLevel(int level) {
    slider3_->setValue(std::clamp(level, slider3_->minimum(), slider3_->maximum()));
    onRateMoved(slider3_->value());
}

void TransportPanel::applyRate() {
    emit rateChanged(currentRate());
}

int TransportPanel::currentVolume() const {
    return VolumeForLevel(slider2_->value());
}

void TransportPanel::applyVolume() {
    const int level = slider2_->value();
    slider2_->setToolTip(volumeText(level));
    slider2_->setDragText(volumeText(level));
    emit volumeChanged(VolumeForLevel(level));
}

void TransportPanel::stretchToWindow(int innerWidth, int outerWidth) {
    outerWidth_ = outerWidth;
    resize(innerWidth + px(200), height());
    const int toolBarWidth = std::max(0, outerWidth - toolbar2_->x());
    fitToolBarButtons(toolBarWidth);
    toolbar2_->resize(toolBarWidth, toolbar2_->height());
}

// In a narrow window the buttons lose their captions (which stay as tool tips) rather than
// the last of them going into an overflow menu.
void TransportPanel::fitToolBarButtons(int width) {
    if (toolbar2_->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
        toolbar2_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    int needed = 0;
    for (QAction* a : toolbar2_->actions())
        if (QWidget* button = toolbar2_->widgetForAction(a))
            needed += button->sizeHint().width();
    if (needed > width)
        toolbar2_->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TransportPanel::onToolBarAction(QAction* action) {
    const QString caption = action->text();
    if (caption == QStringLiteral("再生"))
        emit playClicked();
    else if (caption == QStringLiteral("一時停止"))
        emit pauseClicked();
    else if (caption == QStringLiteral("停止"))
        emit stopClicked();
    else if (caption == QStringLiteral("巻戻し"))
        emit rewindClicked();
    else if (caption == QStringLiteral("早送り"))
        emit forwardClicked();
}

void TransportPanel::onSeekMoved(int msec) {
    const QString tag = MsecToTag(msec);
    slider1_->setToolTip(tag);
    slider1_->setDragText(tag);
    emit seekRequested(msec / 1000.0);
    emit focusReturnRequested();
}

void TransportPanel::onVolumeMoved() {
    applyVolume();
    emit focusReturnRequested();
}

void TransportPanel::onRateMoved(int level) {
    slider3_->setToolTip(rateText(level));
    slider3_->setDragText(rateText(level));
    speedLabel_->setText(speedText(level));
    emit rateChanged(RateForLevel(level));
    emit focusReturnRequested();
}

bool TransportPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture3_) {
        if (event->type() == QEvent::MouseButtonPress) {
            displayPressed_ = true;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && displayPressed_) {
            displayPressed_ = false;
            const auto* e = static_cast<QMouseEvent*>(event);
            if (picture3_->rect().contains(e->position().toPoint()))
                emit displayClicked();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace utamark
