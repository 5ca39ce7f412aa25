#include "editor/mainwindow.h"

#include "editor/cellcanvas.h"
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
    QSize screenSize() const override {
        const QScreen* s = w_.screen() ? w_.screen() : QGuiApplication::primaryScreen();
        return s ? s->geometry().size() : QSize(1024, 768);
    }
    QSize outerSize() const override { return w_.outerSize(); }
    void setOuterSize(QSize size) override { w_.setOuterSize(size); }
    void showMaximized() override { w_.setWindowState(w_.windowState() | Qt::WindowMaximized); }

private:
    MainWindow& w_;
};

QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback) {
    return ThemeIcon(QString::fromLatin1(name), fallback);
}

} // namespace

MainWindow::MainWindow(Settings& settings, LyricsDocument& doc, DocumentEditor& edits,
                       FontCellMetrics& metrics, Prompts& prompts, QString settingsPath)
    : settings_(settings), doc_(doc), metrics_(metrics), prompts_(prompts),
      settingsPath_(std::move(settingsPath)), edits_(edits) {
    setObjectName(QStringLiteral("Form1"));
    showDocumentTitle(QString());
    connect(&edits_, &DocumentEditor::modifiedChanged, this, &MainWindow::setWindowModified);
    doc_.setMetrics(metrics_);
    buildMenus();
    buildToolBar();
    buildCentralArea();
    // Made here so that the default size below leaves the views the room they had without it.
    statusBar()->setSizeGripEnabled(false);
    // The client area the window has when the settings do not size it.
    resize(1005, 434 + menuBar()->sizeHint().height() + toolbar1_->sizeHint().height() +
                     statusBar()->sizeHint().height());
    setMinimumSize(minimumOuterSize());
}

MainWindow::~MainWindow() = default;

QSize MainWindow::minimumOuterSize() { return QSize(px(9300), (3550 + 14) / 15); }

QAction* MainWindow::addAction(QMenu* menu, const char* name, const QString& caption,
                               const QKeySequence& shortcut) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    return a;
}

QAction* MainWindow::action(const char* name) const {
    QAction* a = findChild<QAction*>(QString::fromLatin1(name));
    // A wrong name is a programming error: it must fail where it is made, not leave a dead
    // control.
    if (!a)
        throw std::logic_error(std::string("no action named ") + name);
    return a;
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    const auto menu = [bar](const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu* file = menu("mnuFile", QStringLiteral("ファイル(&F)"));
    addAction(file, "mnuNewFile", QStringLiteral("新規作成(&N)"));
    addAction(file, "mnuMP3Open", QStringLiteral("メディアファイルを開く(&M)"));
    addAction(file, "mnuTextOpen", QStringLiteral("歌詞ファイルを開く(&O)"));
    addAction(file, "mnuTextOpenAs", QStringLiteral("文字コードを指定して開く(&E)..."));
    file->addSeparator();
    addAction(file, "mnuSaveAs", QStringLiteral("歌詞を上書き保存(&A)"));
    QMenu* saveNew = file->addMenu(QStringLiteral("歌詞に名前を付けて保存(&S)"));
    saveNew->setObjectName(QStringLiteral("mnuSaveNew"));
    saveNew->menuAction()->setObjectName(QStringLiteral("mnuSaveNew"));
    addAction(saveNew, "mnuSaveKra", QStringLiteral("カラオケタグ(*.kra)形式で保存"));
    addAction(saveNew, "mnuSaveSAMI", QStringLiteral("SAMI V.1.0(*.smi)形式で保存"));
    file->addSeparator();
    addAction(file, "mnuQuit", QStringLiteral("終了(&X)"));

    // Undo and redo have no menu of their own in the classic layout; an edit menu is where
    // every desktop editor keeps them.
    QMenu* edit = menu("mnuEdit", QStringLiteral("編集(&E)"));
    addAction(edit, "mnuEditUndo", QStringLiteral("元に戻す(&U)"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = addAction(edit, "mnuEditRedo", QStringLiteral("やり直し(&R)"),
                              QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    QMenu* view = menu("mnuView", QStringLiteral("表示(&V)"));
    addAction(view, "mnuEditView", QStringLiteral("標準(&S)"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    addAction(view, "mnuTextView", QStringLiteral("テキスト(&T)"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    addAction(view, "mnuPreView", QStringLiteral("プレビュー(&V)"), QKeySequence(Qt::CTRL | Qt::Key_F3));

    QMenu* control = menu("mnuControl", QStringLiteral("操作(&C)"));
    addAction(control, "mnuPlayBack", QStringLiteral("再生(&P)"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    addAction(control, "mnuPause", QStringLiteral("一時停止(&S)"), QKeySequence(Qt::SHIFT | Qt::Key_F2));
    addAction(control, "mnuStop", QStringLiteral("停止(&E)"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    control->addSeparator()->setObjectName(QStringLiteral("sepline8"));
    addAction(control, "mnuRewind", QStringLiteral("巻戻し(&R)"));
    addAction(control, "mnuFwind", QStringLiteral("早送り(&F)"));

    QMenu* tool = menu("mnuTool", QStringLiteral("ツール(&T)"));
    QMenu* tagDel = tool->addMenu(QStringLiteral("タグ除去(&D)"));
    tagDel->setObjectName(QStringLiteral("mnuTagDel"));
    tagDel->menuAction()->setObjectName(QStringLiteral("mnuTagDel"));
    addAction(tagDel, "AllDelTag", QStringLiteral("すべてのタイムタグを除去(&R)"));
    addAction(tagDel, "DelNotHeadTag", QStringLiteral("行頭タイムタグを残して他を除去(&H)"));
    addAction(tool, "mnuTagChk", QStringLiteral("タグチェック(&C)"));
    addAction(tool, "mnuTagAdj", QStringLiteral("タグ調整(&A)"))->setCheckable(true);
    tool->addSeparator();
    addAction(tool, "mnuSet", QStringLiteral("設定(&S)"));

    QMenu* help = menu("mnuHelp", QStringLiteral("ヘルプ(&H)"));
    addAction(help, "mnuCateg", QStringLiteral("目次(&C)"));
    help->addSeparator();
    addAction(help, "mnuVersion", QStringLiteral("バージョン情報(&A)..."));
}

void MainWindow::buildToolBar() {
    toolbar1_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar1_->setMovable(false);
    toolbar1_->setFloatable(false);
    toolbar1_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar1_->setIconSize(QSize(20, 20));
    toolbar1_->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    const auto button = [this](int number, const QString& caption, QIcon icon) {
        QAction* a = toolbar1_->addAction(icon, caption);
        a->setObjectName(QStringLiteral("Toolbar1Button%1").arg(number));
        return a;
    };
    button(1, QStringLiteral("新規作成"), themeIcon("document-new", QStyle::SP_FileIcon));
    button(2, QStringLiteral("ﾒﾃﾞｨｱ開く"), themeIcon("audio-x-generic", QStyle::SP_DriveCDIcon));
    button(3, QStringLiteral("歌詞開く"), themeIcon("document-open", QStyle::SP_DialogOpenButton));
    button(4, QStringLiteral("保存"), themeIcon("document-save-as", QStyle::SP_DialogSaveButton));
    toolbar1_->addSeparator();

    // "ﾀｸﾞ除去": the button removes every tag; its drop-down offers both removals.
    QAction* remove = button(6, QStringLiteral("ﾀｸﾞ除去"),
                             themeIcon("edit-clear", QStyle::SP_DialogResetButton));
    auto* removeMenu = new QMenu(this);
    removeMenu->setObjectName(QStringLiteral("Toolbar1Button6Menu"));
    removeMenu->addAction(QStringLiteral("すべてのタイムタグを除去"))
        ->setObjectName(QStringLiteral("Toolbar1Button6Item1"));
    removeMenu->addAction(QStringLiteral("行頭タイムタグを残して他を除去"))
        ->setObjectName(QStringLiteral("Toolbar1Button6Item2"));
    remove->setMenu(removeMenu);
    tagRemoveButton_ = qobject_cast<QToolButton*>(toolbar1_->widgetForAction(remove));
    if (tagRemoveButton_)
        tagRemoveButton_->setPopupMode(QToolButton::MenuButtonPopup);

    button(7, QStringLiteral("ﾀｸﾞﾁｪｯｸ"), themeIcon("tools-check-spelling", QStyle::SP_DialogApplyButton));
    button(8, QStringLiteral("ﾀｸﾞ調整"), themeIcon("preferences-other", QStyle::SP_FileDialogDetailedView))
        ->setCheckable(true);
    toolbar1_->addSeparator();
    QAction* video = button(10, QStringLiteral("動画表示"), themeIcon("video-display", QStyle::SP_ComputerIcon));
    video->setCheckable(true);
    toolbar1_->addSeparator();
    button(12, QStringLiteral("設定"), themeIcon("preferences-system", QStyle::SP_FileDialogContentsView));
    button(13, QStringLiteral("ヘルプ"), themeIcon("help-contents", QStyle::SP_DialogHelpButton));
    for (QAction* a : toolbar1_->actions())
        if (QWidget* w = toolbar1_->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::buildCentralArea() {
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("Form1Client"));
    central_->installEventFilter(this);
    setCentralWidget(central_);

    frame1_ = new TransportPanel(central_);

    viewButtons_ = new QButtonGroup(this);
    viewButtons_->setExclusive(true);
    const QString captions[3] = {QStringLiteral("標準"), QStringLiteral("テキスト"),
                                 QStringLiteral("プレビュー")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(captions[i], central_);
        b->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(i * kOptionStep, kOptionTop, kOptionWidth, kOptionHeight);
        viewButtons_->addButton(b, i);
        option_[i] = b;
    }
    option_[0]->setChecked(true);

    viewport_ = new CellViewport(doc_, metrics_, central_);
    canvas_ = viewport_->canvas();
    text_ = new LyricsTextEdit(central_);
    text_->hide();

    connect(canvas_, &CellCanvas::keyDown, this, &MainWindow::cellKeyDown);
    connect(canvas_, &CellCanvas::wheelStep, this, &MainWindow::cellWheelStep);
}

void MainWindow::layoutCentralArea() {
    const int w = central_->width();
    const int h = central_->height();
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
        lane_->setVisible(shown);
    }
    viewport_->setGeometry(cells);
}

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
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit activated();
}

void MainWindow::closeEvent(QCloseEvent* event) {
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
    resize(size - frame);
    // Until the window manager has framed the window its frame is unknown (and may stay zero
    // without one): the size then goes to the inside, and is corrected once the frame is known,
    // so that the outer size stored at exit is the one applied at the next start.
    pendingOuterSize_ = frame.isEmpty() ? size : QSize();
}

void MainWindow::fitPendingOuterSize() {
    if (!pendingOuterSize_.isValid() || !isVisible() ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QSize frame = frameExtent();
    if (frame.isEmpty())
        return;
    const QSize outer = pendingOuterSize_;
    pendingOuterSize_ = QSize();
    resize(outer - frame);
}

// No event says that the frame has become known: under openbox it is there by the time the
// window is activated or the pointer enters, with no move in between. So every event is a
// chance, while a size is pending.
bool MainWindow::event(QEvent* event) {
    if (pendingOuterSize_.isValid() && event->type() != QEvent::Paint)
        fitPendingOuterSize();
    return QMainWindow::event(event);
}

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

void MainWindow::InitMP3Data() {
    doc_.state = EditState();
    // Fields the file does not give keep their defaults: a missing or read-only settings file
    // must not leave the views with zero-sized fonts or black on black.
    settings_ = DefaultSettings();
    QStringList problems;
    LoadOrCreateSettings(settingsPath_, settings_, &problems);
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
    textFont.setPointSize(settings_.TextFontSize > 0 ? settings_.TextFontSize : 14);
    text_->setFont(textFont);
    canvas_->cursorFrame()->setColor(BgrToColor(settings_.CursorColor));
}

void MainWindow::setTitleFileName(const QString& name) {
    setWindowTitle(QStringLiteral("Utamark - ") + name + QStringLiteral("[*]"));
}

void MainWindow::showDocumentTitle(const QString& lyricsPath) {
    setWindowTitle(WindowTitle(lyricsPath) + QStringLiteral("[*]"));
}

} // namespace utamark
