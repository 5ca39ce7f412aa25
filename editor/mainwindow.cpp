#include "editor/mainwindow.h"

#include "lyrics/caretmapping.h"
#include "editor/cellcanvas.h"
#include "ui/colors.h"
#include "ui/fonts.h"
#include "ui/prompts.h"
#include "editor/textview.h"
#include "lyrics/filenames.h"
#include "lyrics/reader.h"
#include "lyrics/writer.h"
#include "player/transportpanel.h"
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
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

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
    return QIcon::fromTheme(QString::fromLatin1(name),
                            QApplication::style()->standardIcon(fallback));
}

} // namespace

MainWindow::MainWindow(Settings& settings, LyricsDocument& doc, FontCellMetrics& metrics,
                       Prompts& prompts, QString settingsPath)
    : settings_(settings), doc_(doc), metrics_(metrics), prompts_(prompts),
      settingsPath_(std::move(settingsPath)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(WindowTitle(QString()));
    doc_.setMetrics(metrics_);
    buildMenus();
    buildToolBar();
    buildCentralArea();
    // The client area the window has when the settings do not size it.
    resize(1005, 434 + menuBar()->sizeHint().height() + toolbar1_->sizeHint().height());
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
    return findChild<QAction*>(QString::fromLatin1(name));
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

    QMenu* view = menu("mnuView", QStringLiteral("表示(&V)"));
    connect(addAction(view, "mnuEditView", QStringLiteral("標準(&S)"), QKeySequence(Qt::CTRL | Qt::Key_F1)),
            &QAction::triggered, this, [this] { selectView(ViewMode::Standard); });
    connect(addAction(view, "mnuTextView", QStringLiteral("テキスト(&T)"), QKeySequence(Qt::CTRL | Qt::Key_F2)),
            &QAction::triggered, this, [this] { selectView(ViewMode::Text); });
    connect(addAction(view, "mnuPreView", QStringLiteral("プレビュー(&V)"), QKeySequence(Qt::CTRL | Qt::Key_F3)),
            &QAction::triggered, this, [this] { selectView(ViewMode::Preview); });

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
    connect(viewButtons_, &QButtonGroup::idClicked, this,
            [this](int id) { selectView(static_cast<ViewMode>(id)); });

    viewport_ = new CellViewport(doc_, metrics_, central_);
    canvas_ = viewport_->canvas();
    text_ = new LyricsTextEdit(central_);
    text_->hide();

    connect(canvas_, &CellCanvas::cellClicked, this, &MainWindow::onCellClicked);
    connect(canvas_, &CellCanvas::keyDown, this, &MainWindow::cellKeyDown);
    connect(canvas_, &CellCanvas::wheelStep, this, &MainWindow::cellWheelStep);
    // Edits in the text view are pending until the cells take them in; the text's own undo
    // back to where it was taken from makes them none again.
    connect(text_->document(), &QTextDocument::modificationChanged, this,
            [this](bool changed) { edits_.setPendingChanges(changed); });
    connect(text_, &LyricsTextEdit::clicked, this, [this](const QString& tag) {
        if (!tag.isEmpty())
            emit seekToTagRequested(tag);
        SyncAdjustDialog();
    });
}

void MainWindow::layoutCentralArea() {
    const int w = central_->width();
    const int h = central_->height();
    frame1_->move(-px(120), 0);
    frame1_->stretchToWindow(w, frameGeometry().width());
    const QRect view(0, kViewTop, w, std::max(0, h - kViewTop));
    viewport_->setGeometry(view);
    text_->setGeometry(view);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == central_ && event->type() == QEvent::Resize)
        layoutCentralArea();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        view_ == ViewMode::Standard)
        canvas_->setFocus(Qt::ActiveWindowFocusReason);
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

void MainWindow::startUp(const QString& commandLineFile) {
    InitMP3Data();
    enterStandardView();
    // The video button starts disabled; a video named on the command line enables it again.
    if (QAction* video = action("Toolbar1Button10"))
        video->setEnabled(false);
    if (!commandLineFile.isEmpty() && openFile)
        openFile(commandLineFile);
}

void MainWindow::InitMP3Data() {
    doc_.state = EditState();
    // Fields the file does not give keep their defaults: a missing or read-only settings file
    // must not leave the views with zero-sized fonts or black on black.
    settings_ = DefaultSettings();
    LoadOrCreateSettings(settingsPath_, settings_);
    applySettings();
    WindowSizer sizer(*this);
    ApplyStartupSize(sizer, settings_.StartupSize);
}

void MainWindow::applySettings() {
    metrics_.setFont(CellFont(settings_.EditFontName, settings_.EditFontSize));
    doc_.setLayout(CellLayoutFrom(settings_));
    viewport_->setBackColor(BgrToColor(settings_.ViewBackColor));
    QFont textFont(settings_.TextFontName);
    textFont.setPointSize(settings_.TextFontSize > 0 ? settings_.TextFontSize : 14);
    text_->setFont(textFont);
    canvas_->cursorFrame()->setColor(BgrToColor(settings_.CursorColor));
}

void MainWindow::setTagToolsEnabled(bool enabled) {
    for (const char* name : {"Toolbar1Button6", "Toolbar1Button7", "Toolbar1Button8", "mnuTagDel",
                             "mnuTagChk", "mnuTagAdj"})
        if (QAction* a = action(name))
            a->setEnabled(enabled);
}

void MainWindow::selectView(ViewMode view) {
    if (viewEntered_ && view == view_) {
        option_[int(view_)]->setChecked(true);
        return;
    }
    switch (view) {
    case ViewMode::Standard: enterStandardView(); break;
    case ViewMode::Text: enterTextView(); break;
    case ViewMode::Preview:
        // The karaoke preview is not built yet: stay in the view that is showing.
        option_[int(view_)]->setChecked(true);
        break;
    }
}

void MainWindow::enterStandardView() {
    setTagToolsEnabled(true);
    const int previewCell = view_ == ViewMode::Preview ? doc_.state.CursorIndex : 0;
    viewport_->setBackColor(BgrToColor(settings_.ViewBackColor));
    const QString text = text_->text();
    // The text is read as a file holding it followed by one line break; edits made in the text
    // view become one undo step.
    edits_.replaceText(QString(text + u'\n'), [&] {
        if (const int cell = CaretToCell(doc_, text, text_->selection()))
            doc_.GoToCell(cell);
        if (previewCell > 0)
            doc_.GoToCell(previewCell);
    });
    canvas_->documentChanged();
    viewport_->placeCanvas();
    PlaceCursor();
    text_->hide();
    viewport_->show();
    canvas_->cursorFrame()->show();
    view_ = ViewMode::Standard;
    viewEntered_ = true;
    option_[0]->setChecked(true);
    canvas_->setFocus(Qt::OtherFocusReason);
    SyncAdjustDialog();
}

void MainWindow::enterTextView() {
    setTagToolsEnabled(true);
    QString text = CellsToText(doc_);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(text);
    viewport_->hide();
    text_->show();
    text_->setFocus(Qt::OtherFocusReason);
    if (const auto sel = CellToCaret(doc_, text, doc_.state.CurrentLine, doc_.state.CursorIndex))
        text_->setSelection(*sel);
    view_ = ViewMode::Text;
    viewEntered_ = true;
    option_[1]->setChecked(true);
    SyncAdjustDialog();
}

void MainWindow::PlaceCursor() { canvas_->PlaceCursor(); }

void MainWindow::goToCellAndPlace(int index) {
    if (doc_.GoToCell(index) != 0)
        viewport_->placeCanvas();
    PlaceCursor();
}

void MainWindow::onCellClicked(int index, Qt::MouseButton button) {
    goToCellAndPlace(index);
    if (button == Qt::LeftButton)
        emit seekToTagRequested(doc_.obj[index].ToolTipText);
    SyncAdjustDialog();
}

void MainWindow::setTitleFileName(const QString& name) {
    setWindowTitle(QStringLiteral("Utamark - ") + name);
}

} // namespace utamark
