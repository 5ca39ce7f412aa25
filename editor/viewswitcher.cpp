#include "editor/viewswitcher.h"

#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/karaokepreview.h"
#include "editor/mainwindow.h"
#include "editor/textview.h"
#include "lyrics/caretmapping.h"
#include "lyrics/textcodec.h"
#include "lyrics/writer.h"
#include "ui/colors.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QTextDocument>

namespace utamark {

ViewSwitcher::ViewSwitcher(MainWindow& window, LyricsDocument& doc, DocumentEditor& edits,
                           const Settings& settings)
    : QObject(&window), window_(window), doc_(doc), edits_(edits), settings_(settings) {
    CellCanvas* canvas = window_.canvas();
    LyricsTextEdit* text = window_.textBox();
    connect(window_.viewButtons(), &QButtonGroup::idClicked, this,
            [this](int id) { selectView(static_cast<ViewMode>(id)); });
    connect(canvas, &CellCanvas::cellClicked, this, &ViewSwitcher::onCellClicked);
    // Edits in the text view are pending until the cells take them in; the text's own undo
    // back to where it was taken from makes them none again.
    connect(text->document(), &QTextDocument::modificationChanged, this,
            [this](bool changed) { edits_.setPendingChanges(changed); });
    connect(text->document(), &QTextDocument::undoAvailable, this, &ViewSwitcher::undoStateChanged);
    connect(text->document(), &QTextDocument::redoAvailable, this, &ViewSwitcher::undoStateChanged);
    connect(text, &LyricsTextEdit::clicked, this, [this](const QString& tag) {
        if (!tag.isEmpty())
            emit seekToTagRequested(tag);
        SyncAdjustDialog();
    });
    connect(&window_, &MainWindow::activated, this, [this] {
        if (view_ == ViewMode::Standard)
            window_.canvas()->setFocus(Qt::ActiveWindowFocusReason);
    });

    connect(&edits_, &DocumentEditor::cellsChanged, this, [this](int first, int last) {
        window_.canvas()->cellsChanged(first, last);
        noteCurrentTag();
    });
    connect(&edits_, &DocumentEditor::documentReset, this, [this] {
        window_.canvas()->documentChanged();
        noteCurrentTag();
    });
    // The first reading makes room above the rows, the last one takes it away again.
    connect(&edits_, &DocumentEditor::rubyChanged, this, [this](int first, int last) {
        if ((doc_.RubyRoom() > 0) != !doc_.rubies.empty()) {
            doc_.setRubyRoom(!doc_.rubies.empty());
            window_.canvas()->documentChanged();
            window_.viewport()->placeCanvas();
            PlaceCursor();
            noteCurrentTag();
            return;
        }
        window_.canvas()->rubiesChanged(first, last);
        noteCurrentTag();
    });
    // Undo and redo put the current cell back: the rows follow it.
    connect(&edits_, &DocumentEditor::cursorMoved, this, [this] {
        window_.viewport()->placeCanvas();
        PlaceCursor();
        SyncAdjustDialog();
    });
    connect(&edits_, &DocumentEditor::historyChanged, this, &ViewSwitcher::undoStateChanged);
}

void ViewSwitcher::checkButton(ViewMode view) {
    if (QAbstractButton* b = window_.viewButtons()->button(int(view)))
        b->setChecked(true);
}

void ViewSwitcher::selectView(ViewMode view) {
    if (viewEntered_ && view == view_) {
        checkButton(view_);
        return;
    }
    switch (view) {
    case ViewMode::Standard: enterStandardView(); break;
    case ViewMode::Text: enterTextView(); break;
    case ViewMode::Preview: enterPreview(); break;
    }
}

void ViewSwitcher::refresh() {
    if (view_ == ViewMode::Text) {
        enterTextView();
    } else if (view_ == ViewMode::Preview && preview_) {
        // A new document has no cells yet: they come from its (empty) text.
        if (doc_.state.LastCell == 0)
            takeInText(0);
        enterPreview();
    } else {
        enterStandardView();
    }
}

void ViewSwitcher::takeInText(int keepCell) {
    LyricsTextEdit* textBox = window_.textBox();
    const QString text = textBox->text();
    const bool edited = textBox->document()->isModified();
    // The text is read as a file holding it followed by one line break; edits made in the text
    // view become one undo step.
    edits_.replaceText(QString(text + u'\n'), [&] {
        if (const int cell = CaretToCell(doc_, text, textBox->selection()))
            doc_.GoToCell(cell);
        if (keepCell > 0)
            doc_.GoToCell(keepCell);
    });
    window_.canvas()->documentChanged();
    window_.viewport()->placeCanvas();
    if (edited && !doc_.rubyProblems.isEmpty())
        emit rubyLinesUnread(doc_.rubyProblems);
}

void ViewSwitcher::leavePreview() {
    if (view_ == ViewMode::Preview && preview_)
        preview_->leave();
}

void ViewSwitcher::enterPreview() {
    if (!preview_) {
        checkButton(view_);
        return;
    }
    if (view_ == ViewMode::Text && viewEntered_) {
        takeInText(0);
    } else if (view_ == ViewMode::Standard) {
        // Leaving the preview rebuilds the cells from the text: it must hold what the cells do.
        QString text = CellsToText(doc_);
        text = ToLf(text);
        window_.textBox()->setPlainText(text);
    }
    window_.textBox()->hide();
    window_.viewport()->show();
    view_ = ViewMode::Preview;
    viewEntered_ = true;
    checkButton(view_);
    // The preview is a display: the lane for tagging is not shown with it.
    window_.setCellViewActive(false);
    preview_->enter();
    SyncAdjustDialog();
    emit viewChanged(view_);
    emit undoStateChanged();
}

void ViewSwitcher::enterStandardView() {
    const int previewCell = view_ == ViewMode::Preview ? doc_.state.CursorIndex : 0;
    leavePreview();
    CellViewport* viewport = window_.viewport();
    LyricsTextEdit* textBox = window_.textBox();
    viewport->setBackColor(BgrToColor(settings_.ViewBackColor));
    takeInText(previewCell);
    PlaceCursor();
    textBox->hide();
    viewport->show();
    window_.canvas()->cursorFrame()->show();
    view_ = ViewMode::Standard;
    viewEntered_ = true;
    checkButton(view_);
    window_.setCellViewActive(true);
    window_.canvas()->setFocus(Qt::OtherFocusReason);
    noteCurrentTag();
    SyncAdjustDialog();
    emit viewChanged(view_);
    emit undoStateChanged();
}

void ViewSwitcher::enterTextView() {
    leavePreview();
    LyricsTextEdit* textBox = window_.textBox();
    QString text = CellsToText(doc_);
    text = ToLf(text);
    textBox->setPlainText(text);
    window_.viewport()->hide();
    textBox->show();
    textBox->setFocus(Qt::OtherFocusReason);
    if (const auto sel = CellToCaret(doc_, text, doc_.state.CurrentLine, doc_.state.CursorIndex))
        textBox->setSelection(*sel);
    view_ = ViewMode::Text;
    viewEntered_ = true;
    checkButton(view_);
    window_.setCellViewActive(false);
    SyncAdjustDialog();
    emit viewChanged(view_);
    emit undoStateChanged();
}

// Every move of the current cell ends in placing the cursor frame, and every change of a tag comes
// as a change of cells: between them they see each change of the current cell or of its tag.
void ViewSwitcher::PlaceCursor() {
    window_.canvas()->PlaceCursor();
    noteCurrentTag();
}

void ViewSwitcher::noteCurrentTag() {
    if (view_ != ViewMode::Standard || !viewEntered_) {
        reportedCell_ = -1;
        return;
    }
    const int cell = doc_.state.CursorIndex;
    const QString tag = cell >= 1 && cell <= doc_.state.LastCell
                            ? doc_.obj[std::size_t(cell)].ToolTipText
                            : QString();
    if (cell == reportedCell_ && tag == reportedTag_)
        return;
    reportedCell_ = cell;
    reportedTag_ = tag;
    emit currentTagChanged();
}

void ViewSwitcher::goToCellAndPlace(int index) {
    if (doc_.GoToCell(index) != 0)
        window_.viewport()->placeCanvas();
    PlaceCursor();
}

void ViewSwitcher::onCellClicked(int index, Qt::MouseButton button) {
    goToCellAndPlace(index);
    if (button == Qt::LeftButton)
        emit seekToTagRequested(doc_.obj[index].ToolTipText);
    SyncAdjustDialog();
}

// The text view has its own editing history; the cell views share the document's.
bool ViewSwitcher::canUndo() const {
    if (view_ == ViewMode::Text)
        return window_.textBox()->document()->isUndoAvailable();
    return view_ == ViewMode::Standard && edits_.canUndo();
}

bool ViewSwitcher::canRedo() const {
    if (view_ == ViewMode::Text)
        return window_.textBox()->document()->isRedoAvailable();
    return view_ == ViewMode::Standard && edits_.canRedo();
}

void ViewSwitcher::undo() {
    if (view_ == ViewMode::Text)
        window_.textBox()->undo();
    else if (view_ == ViewMode::Standard)
        edits_.undo();
}

void ViewSwitcher::redo() {
    if (view_ == ViewMode::Text)
        window_.textBox()->redo();
    else if (view_ == ViewMode::Standard)
        edits_.redo();
}

void ViewSwitcher::registerCommands(CommandTable& commands) {
    const auto view = [&](const char* id, const QString& caption, int key, ViewMode mode) {
        commands.add({QLatin1String(id), caption, {QKeySequence(Qt::CTRL | key)},
                      [this, mode] { selectView(mode); }, {}, {}});
    };
    view("mnuEditView", QStringLiteral("標準(&S)"), Qt::Key_F1, ViewMode::Standard);
    view("mnuTextView", QStringLiteral("テキスト(&T)"), Qt::Key_F2, ViewMode::Text);
    view("mnuPreView", QStringLiteral("プレビュー(&V)"), Qt::Key_F3, ViewMode::Preview);
    commands.add({QStringLiteral("mnuEditUndo"), QStringLiteral("元に戻す(&U)"),
                  {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { undo(); },
                  [this] { return canUndo(); }, {}});
    commands.add({QStringLiteral("mnuEditRedo"), QStringLiteral("やり直し(&R)"),
                  {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
                  [this] { redo(); }, [this] { return canRedo(); }, {}});
}

} // namespace utamark
