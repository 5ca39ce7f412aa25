#include "editor/tagtools.h"

#include "editor/cellcanvas.h"
#include "editor/mainwindow.h"
#include "editor/tagadjustdialog.h"
#include "editor/textview.h"
#include "lyrics/tagcheck.h"
#include "lyrics/writer.h"
#include "ui/prompts.h"

#include <QAction>
#include <QSignalBlocker>

namespace utamark {

TagTools::TagTools(MainWindow& window) : QObject(&window), window_(window) {
    const auto bind = [this](const char* name, auto handler) {
        if (QAction* a = window_.action(name))
            connect(a, &QAction::triggered, this, handler);
    };
    bind("mnuTagChk", [this] { CheckTags(); });
    bind("Toolbar1Button7", [this] { CheckTags(); });
    bind("AllDelTag", [this] { RemoveAllTags(); });
    bind("Toolbar1Button6", [this] { RemoveAllTags(); });
    bind("Toolbar1Button6Item1", [this] { RemoveAllTags(); });
    bind("DelNotHeadTag", [this] { RemoveInnerTags(); });
    bind("Toolbar1Button6Item2", [this] { RemoveInnerTags(); });
    bind("mnuTagAdj", [this] { toggleAdjustDialog(); });
    bind("Toolbar1Button8", [this] { toggleAdjustDialog(); });
    connect(window_.textBox(), &LyricsTextEdit::adjustTagRequested, this,
            &TagTools::toggleAdjustDialog);

    connect(&window_, &MainWindow::adjustDialogSyncRequested, this,
            [this] { adjustDialog().SyncAdjustDialog(); });
    // Every change of the selection, by key as well as by mouse, so that the dialog never acts on
    // a tag other than the one it shows.
    connect(window_.textBox(), &LyricsTextEdit::selectionChanged, this, [this] {
        if (window_.activeView() == ViewMode::Text && window_.textBox()->isVisible())
            window_.SyncAdjustDialog();
    });
    // Undo and redo move the current cell and may change the tag there.
    connect(&window_.edits(), &DocumentEditor::cursorMoved, this, [this] {
        if (window_.activeView() == ViewMode::Standard)
            window_.SyncAdjustDialog();
    });
}

TagTools::~TagTools() {
    delete dialog_;
}

TagAdjustDialog& TagTools::adjustDialog() {
    if (!dialog_) {
        dialog_ = new TagAdjustDialog(window_);
        connect(dialog_, &TagAdjustDialog::closing, this, [this] { setTogglePressed(false); });
        dialog_->SyncAdjustDialog();
    }
    return *dialog_;
}

bool TagTools::adjustDialogVisible() const {
    return dialog_ && dialog_->isVisible();
}

void TagTools::setTogglePressed(bool pressed) {
    for (const char* name : {"Toolbar1Button8", "mnuTagAdj"}) {
        if (QAction* a = window_.action(name)) {
            const QSignalBlocker block(a);
            a->setChecked(pressed);
        }
    }
}

void TagTools::toggleAdjustDialog() {
    TagAdjustDialog& dialog = adjustDialog();
    if (dialog.isVisible()) {
        setTogglePressed(false);
        dialog.hide();
    } else {
        setTogglePressed(true);
        dialog.showBesideEditor();
    }
    if (window_.activeView() == ViewMode::Text)
        window_.textBox()->setFocus(Qt::OtherFocusReason);
}

void TagTools::CheckTags() {
    const ViewMode view = window_.activeView();
    if (view == ViewMode::Preview)
        return;
    LyricsDocument& doc = window_.document();
    // The check reads the text in memory; in the standard view that is the cells as text.
    const QString text = view == ViewMode::Standard ? CellsToText(doc) : window_.textBox()->text();
    const TagCheckResult r = CheckTagsText(text, doc.layout().WideSymbols);
    if (!r.found) {
        window_.prompts().message(PromptIcon::Information, r.title, r.text, PromptButtons::Ok);
        return;
    }
    window_.prompts().message(PromptIcon::Critical, r.title, r.text, PromptButtons::Ok);
    if (view == ViewMode::Text) {
        window_.textBox()->setSelection(TextSelection{r.tagStart, r.tagLength});
        window_.textBox()->setFocus(Qt::OtherFocusReason);
    } else {
        window_.edits().setCellColor(r.block, window_.settings().ErrorTagColor);
        window_.goToCellAndPlace(r.block);
    }
    window_.SyncAdjustDialog();
}

void TagTools::remove(TagRemoval which) {
    const ViewMode view = window_.activeView();
    if (view == ViewMode::Preview)
        return;
    const RemovalQuestion q = RemovalQuestionFor(which);
    if (window_.prompts().message(PromptIcon::Question, q.title, q.text, PromptButtons::YesNo) !=
        PromptAnswer::Yes)
        return;
    DocumentEditor& edits = window_.edits();
    if (view == ViewMode::Standard) {
        edits.beginStep();
        RemoveTags(edits, which);
        window_.document().GoToCell(1);
        edits.endStep();
        window_.goToCellAndPlace(1);
        window_.viewport()->placeCanvas();
    } else {
        // Through the cells and back: the switch takes in the text as one step, the removal is
        // one more, and the text view shows the result. Each switch rebuilds completely, so
        // nothing is ever left half built.
        window_.enterStandardView();
        window_.viewport()->hide();
        RemoveTags(edits, which);
        window_.enterTextView();
    }
    window_.SyncAdjustDialog();
}

TagTools& installTagTools(MainWindow& window) {
    return *new TagTools(window);
}

} // namespace utamark
