/*
 * Builds and lays out the editor's main window: the toolbar and menus from the command table and
 * the menu layout, the transport panel, three exclusive view buttons, the cell viewport with its
 * canvas, a hidden text view and an optional waveform lane above the cells. layoutCentralArea
 * places these whenever the client area resizes or the lane or view choice changes. The window's
 * outer size, frame included, can only be measured once the window manager has framed it, so a
 * requested outer size may stay pending and be applied on a later event. A close goes through the
 * closeCheck and shutdown callbacks.
 */
#include "editor/mainwindow.h"

#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/menulayout.h"
#include "ui/colors.h"
#include "ui/fonts.h"
#include "ui/prompts.h"
#include "ui/themeicon.h"
#include "editor/textview.h"
#include "lyrics/filenames.h"
#include "player/transportpanel.h"
#include "settings/corevalues.h"
#include "settings/settingsfile.h"
#include "settings/startupsize.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <stdexcept>
#include <string>

namespace utamark {

namespace {

// Window geometry is laid out in twips; 15 twips are a pixel.
constexpr int px(int twips) { return twips / 15; }

// px(1140) = 76, so the view buttons start at y = 82, 25 pixels high, and the views start at 82 +
// 24 = 106. The step of 128 is one pixel less than the width of 129, so neighbouring buttons
// overlap by one pixel.
constexpr int kFrameHeight = px(1140);
constexpr int kOptionTop = kFrameHeight + 6;
constexpr int kOptionWidth = px(1935);
constexpr int kOptionStep = px(1920);
constexpr int kOptionHeight = px(375);
constexpr int kViewTop = kOptionTop + px(360);

// The window's outer size seen through what the start-up size needs of it.
class WindowSizer final : public StartupWindow {
public:
    explicit WindowSizer(MainWindow& w) : w_(w) {}
    // Falls back to the primary screen while the window has none, and to 1024×768 when there is no
    // screen at all.
    QSize screenSize() const override {
        const QScreen* s = w_.screen() ? w_.screen() : QGuiApplication::primaryScreen();
        return s ? s->geometry().size() : QSize(1024, 768);
    }
    QSize outerSize() const override { return w_.outerSize(); }
    void setOuterSize(QSize size) override { w_.setOuterSize(size); }
    // Adds the maximized flag and keeps any other state flags the window has.
    void showMaximized() override { w_.setWindowState(w_.windowState() | Qt::WindowMaximized); }

private:
    MainWindow& w_;
};

QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback) {
    return ThemeIcon(QString::fromLatin1(name), fallback);
}

} // namespace

// Sets up everything that needs no command: the title with no document, the modified mark tied to
// the editor, the document's metrics, an empty fixed toolbar and the central area. Menus and
// toolbar items come later, through buildMenusAndToolBar.
MainWindow::MainWindow(Settings& settings, LyricsDocument& doc, DocumentEditor& edits,
                       FontCellMetrics& metrics, Prompts& prompts, QString settingsPath)
    : settings_(settings), doc_(doc), metrics_(metrics), prompts_(prompts),
      settingsPath_(std::move(settingsPath)), edits_(edits) {
    setObjectName(QStringLiteral("Form1"));
    showDocumentTitle(QString());
    // setWindowModified drives the [*] placeholder that each title set below contains.
    connect(&edits_, &DocumentEditor::modifiedChanged, this, &MainWindow::setWindowModified);
    doc_.setMetrics(metrics_);
    // The toolbar's items and the menus come with the commands: buildMenusAndToolBar.
    toolbar1_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar1_->setMovable(false);
    toolbar1_->setFloatable(false);
    toolbar1_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar1_->setIconSize(QSize(20, 20));
    // The disabled toggle action means the toolbar cannot be switched off.
    toolbar1_->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    buildCentralArea();
    // Made here so that the default size leaves the views the room they had without it.
    statusBar()->setSizeGripEnabled(false);
}

MainWindow::~MainWindow() = default;

// The width is px(9300) = 620. The height rounds 3550 twips up, (3550 + 14) / 15 = 237, where px
// would truncate it to 236.
QSize MainWindow::minimumOuterSize() { return QSize(px(9300), (3550 + 14) / 15); }

QAction* MainWindow::action(const char* name) const {
    QAction* a = findChild<QAction*>(QString::fromLatin1(name));
    // A wrong name is a programming error: it must fail where it is made, not leave a dead
    // control.
    if (!a)
        throw std::logic_error(std::string("no action named ") + name);
    return a;
}

void MainWindow::buildMenusAndToolBar(CommandTable& commands,
                                      const std::map<QString, QMenu*>& ownMenus) {
    QMenuBar* bar = menuBar();
    // Each top menu and its title action get the node's id as object name, so findChild can reach
    // them by id.
    for (const MenuNode& node : MenuBarLayout()) {
        QMenu* m = bar->addMenu(node.title);
        m->setObjectName(node.id);
        m->menuAction()->setObjectName(node.id);
        addMenuItems(m, node.items, commands, ownMenus);
    }
    buildToolBar(commands);
    // The client area the window has when the settings do not size it.
    resize(1005, 434 + menuBar()->sizeHint().height() + toolbar1_->sizeHint().height() +
                     statusBar()->sizeHint().height());
    setMinimumSize(minimumOuterSize());
}

// Fills a menu from layout nodes, recursing into submenus. A separator node is only remembered,
// and is added under the last such node's id just before the next item actually placed. For
// example, A, separator, a missing optional X, separator, B gives A, one separator, B.
void MainWindow::addMenuItems(QMenu* menu, const std::vector<MenuNode>& items,
                              CommandTable& commands, const std::map<QString, QMenu*>& ownMenus) {
    // A separator only between items: none first, last or twice where an item was left out.
    bool separate = false;
    QString separatorName;
    const auto place = [&](auto add) {
        if (separate && !menu->isEmpty())
            menu->addSeparator()->setObjectName(separatorName);
        separate = false;
        add();
    };
    for (const MenuNode& node : items) {
        switch (node.kind) {
        case MenuNode::Kind::Separator:
            separate = true;
            separatorName = node.id;
            break;
        case MenuNode::Kind::OptionalItem:
            // An optional item is dropped when the command table lacks its command; a present one
            // is handled as a plain item.
            if (!commands.contains(node.id))
                break;
            [[fallthrough]];
        case MenuNode::Kind::Item:
            place([&] { menu->addAction(commands.makeMenuItem(node.id, menu)); });
            break;
        case MenuNode::Kind::Submenu:
            place([&] {
                QMenu* sub = menu->addMenu(node.title);
                sub->setObjectName(node.id);
                sub->menuAction()->setObjectName(node.id);
                addMenuItems(sub, node.items, commands, ownMenus);
                commands.bindSubmenu(sub);
            });
            break;
        case MenuNode::Kind::Slot:
            // A slot takes a menu the caller supplies by id. A missing or null one is skipped, and
            // any pending separator carries over to the next item.
            if (const auto it = ownMenus.find(node.id); it != ownMenus.end() && it->second)
                place([&] { menu->addMenu(it->second); });
            break;
        }
    }
}

// A node numbered 0 is a separator. Every other node becomes an action named
// Toolbar1Button<number> and bound to its command. A node with a drop-down list also gets a menu
// of bound items named ...Item1, ...Item2 and so on.
void MainWindow::buildToolBar(CommandTable& commands) {
    for (const ToolButtonNode& node : ToolBarLayout()) {
        if (node.number == 0) {
            toolbar1_->addSeparator();
            continue;
        }
        QAction* a = toolbar1_->addAction(themeIcon(node.icon, node.fallback), node.caption);
        a->setObjectName(QStringLiteral("Toolbar1Button%1").arg(node.number));
        commands.bind(a, node.command);
        if (node.dropDown.empty())
            continue;
        auto* dropDown = new QMenu(this);
        dropDown->setObjectName(a->objectName() + QStringLiteral("Menu"));
        for (std::size_t i = 0; i < node.dropDown.size(); ++i) {
            QAction* item = dropDown->addAction(node.dropDown[i].first);
            item->setObjectName(a->objectName() + QStringLiteral("Item%1").arg(i + 1));
            commands.bind(item, node.dropDown[i].second);
        }
        a->setMenu(dropDown);
        // With MenuButtonPopup, a click on the button triggers its own action, and only the arrow
        // opens the menu.
        if (auto* button = qobject_cast<QToolButton*>(toolbar1_->widgetForAction(a)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // No toolbar widget takes focus, so a click on one leaves the keyboard focus where it was.
    for (QAction* a : toolbar1_->actions())
        if (QWidget* w = toolbar1_->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::buildCentralArea() {
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("Form1Client"));
    // The event filter is how resizes of the client widget reach layoutCentralArea.
    central_->installEventFilter(this);
    setCentralWidget(central_);

    frame1_ = new TransportPanel(central_);

    viewButtons_ = new QButtonGroup(this);
    viewButtons_->setExclusive(true);
    // The group ids 0..2 follow this order: standard, text, preview. The first button starts
    // checked.
    const QString captions[3] = {QStringLiteral("標準"), QStringLiteral("テキスト"),
                                 QStringLiteral("プレビュー")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(captions[i], central_);
        b->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        // Positions are fixed, with no layout: button i sits at x = i × 128.
        b->setGeometry(i * kOptionStep, kOptionTop, kOptionWidth, kOptionHeight);
        viewButtons_->addButton(b, i);
        option_[i] = b;
    }
    option_[0]->setChecked(true);

    viewport_ = new CellViewport(doc_, metrics_, central_);
    canvas_ = viewport_->canvas();
    // The text view shares the views' rectangle with the cells and starts hidden.
    text_ = new LyricsTextEdit(central_);
    text_->hide();

    connect(canvas_, &CellCanvas::keyDown, this, &MainWindow::cellKeyDown);
    connect(canvas_, &CellCanvas::wheelStep, this, &MainWindow::cellWheelStep);
}

// The text view always gets the whole area below kViewTop. The lane, shown only when it is chosen
// and the cell view is active, takes at most half of that area from the top, and the cells take
// the rest. For example, a 500-pixel-high client area gives views from y = 106, 394 high; a lane
// asking for 300 gets 197, and the cells start at 303.
void MainWindow::layoutCentralArea() {
    const int w = central_->width();
    const int h = central_->height();
    // The transport frame sits px(120) = 8 pixels left of the client area's edge.
    frame1_->move(-px(120), 0);
    frame1_->stretchToWindow(w, frameGeometry().width());
    const QRect view(0, kViewTop, w, std::max(0, h - kViewTop));
    text_->setGeometry(view);
    QRect cells = view;
    if (lane_) {
        const bool shown = laneShown_ && cellViewActive_;
        if (shown) {
            const int laneHeight = std::min(lane_->sizeHint().height(), view.height() / 2);
            lane_->setGeometry(view.x(), view.y(), view.width(), laneHeight);
            cells.setTop(view.top() + laneHeight);
        }
        // The lane is hidden whenever it is not shown, so it never covers the cells or the text
        // view.
        lane_->setVisible(shown);
    }
    viewport_->setGeometry(cells);
}

// The lane becomes a child of the client area, so it follows that widget's lifetime and is laid
// out at once.
void MainWindow::setLane(QWidget* lane) {
    lane_ = lane;
    lane_->setParent(central_);
    layoutCentralArea();
}

void MainWindow::setCellViewActive(bool active) {
    cellViewActive_ = active;
    layoutCentralArea();
}

void MainWindow::setLaneShown(bool shown) {
    laneShown_ = shown;
    layoutCentralArea();
    // The canvas is placed again only in the cell view, after the viewport has its new height.
    if (cellViewActive_)
        viewport_->placeCanvas();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == central_ && event->type() == QEvent::Resize)
        layoutCentralArea();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Emitted only when the window gains activation, never when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit activated();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // An unset closeCheck lets the close go on; shutdown runs only once the close is certain.
    if (closeCheck && !closeCheck()) {
        event->ignore();
        return;
    }
    if (shutdown)
        shutdown();
    event->accept();
}

QSize MainWindow::frameExtent() const {
    // QWidget::frameGeometry() keeps the first frame it saw, which may be the empty one from
    // before the window manager framed the window; the platform window knows the current one.
    const QWindow* handle = windowHandle();
    // The size is empty while the window has no platform window or is hidden.
    if (!handle || !isVisible())
        return QSize();
    const QMargins m = handle->frameMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize MainWindow::outerSize() const {
    return size() + frameExtent();
}

void MainWindow::setOuterSize(QSize size) {
    const QSize frame = frameExtent();
    // For example, an outer size of 1000×700 with an 8×30 frame makes the inside 992×670. With an
    // empty frame, the inside gets the whole size.
    resize(size - frame);
    // Until the window manager has framed the window its frame is unknown (and may stay zero
    // without one): the size then goes to the inside, and is corrected once the frame is known,
    // so that the outer size stored at exit is the one applied at the next start.
    pendingOuterSize_ = frame.isEmpty() ? size : QSize();
}

// Applies the pending size once. It does nothing while maximized or full screen, or before the
// frame is known.
void MainWindow::fitPendingOuterSize() {
    if (!pendingOuterSize_.isValid() || !isVisible() ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QSize frame = frameExtent();
    if (frame.isEmpty())
        return;
    const QSize outer = pendingOuterSize_;
    // The pending size is cleared before the resize, so any event the resize raises finds nothing
    // pending.
    pendingOuterSize_ = QSize();
    resize(outer - frame);
}

// No event says that the frame has become known: under openbox it is there by the time the
// window is activated or the pointer enters, with no move in between. So every event is a
// chance, while a size is pending.
bool MainWindow::event(QEvent* event) {
    // Paint events are skipped, so a resize never starts from inside a paint.
    if (pendingOuterSize_.isValid() && event->type() != QEvent::Paint)
        fitPendingOuterSize();
    return QMainWindow::event(event);
}

// Centres the window on its screen's available area, only at the first show. centred_ is set
// before the state check, so a window first shown maximized is never centred later either.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (const QScreen* s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

// Resets the edit state and applies the settings. It then reports every settings problem in one
// warning, one per line, before the window is sized from the start-up size setting.
void MainWindow::InitMP3Data(const QStringList& problems) {
    doc_.state = EditState();
    applySettings();
    if (!problems.isEmpty())
        prompts_.message(PromptIcon::Warning, QStringLiteral("設定"), problems.join(u'\n'),
                         PromptButtons::Ok);
    WindowSizer sizer(*this);
    ApplyStartupSize(sizer, settings_.StartupSize);
}

void MainWindow::applySettings() {
    metrics_.setFont(CellFont(settings_.EditFontName, settings_.EditFontSize));
    doc_.setLayout(CellLayoutFrom(settings_));
    canvas_->setColors(CellColorsFrom(settings_));
    viewport_->setBackColor(BgrToColor(settings_.ViewBackColor));
    QFont textFont(settings_.TextFontName);
    // A text font size of 0 or less falls back to 14 points.
    textFont.setPointSize(settings_.TextFontSize > 0 ? settings_.TextFontSize : 14);
    text_->setFont(textFont);
    canvas_->cursorFrame()->setColor(BgrToColor(settings_.CursorColor));
}

void MainWindow::setTitleFileName(const QString& name) {
    // Qt replaces [*] with the modified mark while the window is modified.
    setWindowTitle(QStringLiteral("Utamark - ") + name + QStringLiteral("[*]"));
}

void MainWindow::showDocumentTitle(const QString& lyricsPath) {
    setWindowTitle(WindowTitle(lyricsPath) + QStringLiteral("[*]"));
}

} // namespace utamark
