#include "editor/tagtools.h"

#include "editor/cellcanvas.h"
#include "editor/commandtable.h"
#include "editor/mainwindow.h"
#include "editor/tagadjustdialog.h"
#include "editor/textview.h"
#include "editor/viewswitcher.h"
#include "lyrics/rubylines.h"
#include "lyrics/tagcheck.h"
#include "lyrics/writer.h"
#include "ui/prompts.h"

#include <QAction>
#include <QSignalBlocker>
#include <algorithm>

namespace utamark {

namespace {

// The first stop, in the order they are sung, whose time is smaller than one before it, as the
// check judges: {cell, mora}, {0, 0} for none.
std::pair<int, int> FirstOutOfOrder(const LyricsDocument& doc) {
    int previous = 0;
    for (const TimedPoint& p : TimedPoints(doc)) {
        if (p.ms < previous)
            return {p.cell, std::max(p.mora, 0)};
        previous = p.ms;
    }
    return {0, 0};
}

// Whether the stop still comes too early for a stop before it.
bool StillOutOfOrder(const LyricsDocument& doc, int cell, int mora) {
    int previous = 0;
    for (const TimedPoint& p : TimedPoints(doc)) {
        if (p.cell == cell && std::max(p.mora, 0) == mora)
            return p.ms < previous;
        previous = std::max(previous, p.ms);
    }
    return false;
}

} // namespace

TagTools::TagTools(EditorParts& parts)
    : QObject(&parts.window), parts_(parts), window_(parts.window) {
    connect(window_.textBox(), &LyricsTextEdit::adjustTagRequested, this,
            &TagTools::toggleAdjustDialog);

    // Every change of the selection, by key as well as by mouse, so that the dialog never acts on
    // a tag other than the one it shows.
    connect(window_.textBox(), &LyricsTextEdit::selectionChanged, this, [this] {
        if (parts_.views.activeView() == ViewMode::Text && window_.textBox()->isVisible())
            parts_.views.SyncAdjustDialog();
    });
}

void TagTools::syncAdjustDialog() {
    // A dialog not made yet has nothing to follow: it reads the current tag when it is made.
    if (dialog_)
        dialog_->SyncAdjustDialog();
}

void TagTools::cursorMoved() {
    if (parts_.views.activeView() == ViewMode::Standard)
        parts_.views.SyncAdjustDialog();
}

void TagTools::recheckMark() {
    const int cell = markedCell_;
    if (cell == 0 || cell > parts_.doc.state.LastCell) {
        markedCell_ = 0;
        return;
    }
    if (StillOutOfOrder(parts_.doc, cell, markedMora_))
        return;
    markedCell_ = 0;
    // A change of the cell's own tag gave it the mark of that tag already.
    if (parts_.doc.obj[std::size_t(cell)].Mark == CellMark::ErrorTag)
        parts_.edits.setCellMark(cell, markBefore_);
}

void TagTools::registerCommands(CommandTable& commands) {
    // In the preview the tag tools have nothing to act on.
    const auto notPreview = [this] { return parts_.views.activeView() != ViewMode::Preview; };
    commands.add({QStringLiteral("mnuTagChk"), QStringLiteral("タグチェック(&C)"), {},
                  [this] { CheckTags(); }, notPreview, {}});
    commands.add({QStringLiteral("AllDelTag"), QStringLiteral("すべてのタイムタグを除去(&R)"), {},
                  [this] { RemoveAllTags(); }, notPreview, {}});
    commands.add({QStringLiteral("DelNotHeadTag"),
                  QStringLiteral("行頭タイムタグを残して他を除去(&H)"), {},
                  [this] { RemoveInnerTags(); }, notPreview, {}});
    commands.add({QStringLiteral("mnuTagAdj"), QStringLiteral("タグ調整(&A)"), {},
                  [this] { toggleAdjustDialog(); }, notPreview, [this] { return adjustShown_; }});
}

TagTools::~TagTools() {
    delete dialog_;
}

TagAdjustDialog& TagTools::adjustDialog() {
    if (!dialog_) {
        dialog_ = new TagAdjustDialog(parts_);
        connect(dialog_, &TagAdjustDialog::closing, this, [this] { setAdjustShown(false); });
        dialog_->SyncAdjustDialog();
    }
    return *dialog_;
}

bool TagTools::adjustDialogVisible() const {
    return dialog_ && dialog_->isVisible();
}

void TagTools::setAdjustShown(bool shown) {
    if (adjustShown_ == shown)
        return;
    adjustShown_ = shown;
    emit adjustDialogShownChanged();
}

void TagTools::toggleAdjustDialog() {
    TagAdjustDialog& dialog = adjustDialog();
    if (dialog.isVisible()) {
        setAdjustShown(false);
        dialog.hide();
    } else {
        setAdjustShown(true);
        dialog.showBesideEditor();
    }
    if (parts_.views.activeView() == ViewMode::Text)
        window_.textBox()->setFocus(Qt::OtherFocusReason);
}

void TagTools::CheckTags() {
    const ViewMode view = parts_.views.activeView();
    if (view == ViewMode::Preview)
        return;
    LyricsDocument& doc = parts_.doc;
    // The check reads the text in memory; in the standard view that is the cells as text.
    const QString text = view == ViewMode::Standard ? CellsToText(doc) : window_.textBox()->text();
    const TagCheckResult r = CheckTagsText(text, doc.layout().WideSymbols);
    if (!r.found) {
        parts_.prompts.message(PromptIcon::Information, r.title, r.text, PromptButtons::Ok);
        return;
    }
    parts_.prompts.message(PromptIcon::Critical, r.title, r.text, PromptButtons::Ok);
    if (view == ViewMode::Text) {
        window_.textBox()->setSelection(TextSelection{r.tagStart, r.tagLength});
        window_.textBox()->setFocus(Qt::OtherFocusReason);
    } else {
        // The check names the cell; a reading's mora at fault is found again in the cells.
        const auto [cell, mora] = FirstOutOfOrder(doc);
        const int faultyMora = cell == r.block ? mora : 0;
        // Another cell marked before goes back to its own mark: one mark at a time.
        if (markedCell_ != 0 && markedCell_ != r.block && markedCell_ <= doc.state.LastCell &&
            doc.obj[std::size_t(markedCell_)].Mark == CellMark::ErrorTag)
            parts_.edits.setCellMark(markedCell_, markBefore_);
        const CellMark before = doc.obj[std::size_t(r.block)].Mark;
        if (before != CellMark::ErrorTag)
            markBefore_ = before;
        else if (markedCell_ != r.block)
            markBefore_ = doc.obj[std::size_t(r.block)].ToolTipText.isEmpty() ? CellMark::NoTag
                                                                               : CellMark::Tag;
        markedCell_ = 0;
        parts_.edits.setCellMark(r.block, CellMark::ErrorTag);
        markedCell_ = r.block;
        markedMora_ = faultyMora;
        parts_.views.goToCellAndPlace(r.block);
        doc.state.CursorMora = faultyMora;
        parts_.views.PlaceCursor();
    }
    parts_.views.SyncAdjustDialog();
}

void TagTools::remove(TagRemoval which) {
    const ViewMode view = parts_.views.activeView();
    if (view == ViewMode::Preview)
        return;
    const RemovalQuestion q = RemovalQuestionFor(which);
    if (parts_.prompts.message(PromptIcon::Question, q.title, q.text, PromptButtons::YesNo) !=
        PromptAnswer::Yes)
        return;
    DocumentEditor& edits = parts_.edits;
    if (view == ViewMode::Standard) {
        edits.beginStep();
        RemoveTags(edits, which);
        parts_.doc.GoToCell(1);
        edits.endStep();
        parts_.views.goToCellAndPlace(1);
        window_.viewport()->placeCanvas();
    } else {
        // Through the cells and back: the switch takes in the text as one step, the removal is
        // one more, and the text view shows the result. Each switch rebuilds completely, so
        // nothing is ever left half built.
        parts_.views.enterStandardView();
        window_.viewport()->hide();
        RemoveTags(edits, which);
        parts_.views.enterTextView();
    }
    parts_.views.SyncAdjustDialog();
}

TagTools& installTagTools(EditorParts& parts) {
    return *new TagTools(parts);
}

} // namespace utamark
