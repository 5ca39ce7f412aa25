// The steps that take in a whole document at once: text from the text view, and content cut
// again from the cells. Each keeps only what differs, so a long song edited in one line costs a
// line in the history.

#include "lyrics/documenteditor.h"

#include "lyrics/reader.h"
#include "lyrics/writer.h"

#include <algorithm>

namespace utamark {

namespace {

// Moves both ends of a ruby's cell span: cells 5–6 shifted by 2 become 7–8.
Ruby shifted(Ruby r, int by) {
    r.firstCell += by;
    r.lastCell += by;
    return r;
}

} // namespace

void DocumentEditor::replaceText(const QString& text, const std::function<void()>& placeCursor) {
    Q_ASSERT(depth_ == 0);
    Step step{};
    step.oldCursor = doc_.state.CursorIndex;
    step.oldMora = doc_.state.CursorMora;
    // The cells' text before loading; if the loaded cells give the same text, no step is recorded,
    // though the document is still reset.
    QString before = CellsToText(doc_);
    LoadLyricsText(doc_, text);
    if (placeCursor)
        placeCursor();
    // Read before savedPendingText_ is cleared and before position_ moves past the new step.
    const bool wasSavedText = !savedPendingText_.isNull() && text == savedPendingText_ &&
                              savedPosition_ == std::ptrdiff_t(position_);
    savedPendingText_.clear();
    if (CellsToText(doc_) != before) {
        truncateRedo();
        // A text step holds no cell changes; its text field indexes texts_.
        step.firstChange = std::uint32_t(changes_.size());
        step.changeCount = 0;
        step.text = std::int32_t(texts_.size());
        step.newCursor = doc_.state.CursorIndex;
        step.newMora = doc_.state.CursorMora;
        texts_.push_back(TextChange{std::move(before), text});
        steps_.push_back(step);
        joinOpen_ = false;
        position_ = steps_.size();
        // The text view's text was what the last save wrote: the document now matches the file.
        if (wasSavedText)
            savedPosition_ = std::ptrdiff_t(position_);
        emit historyChanged();
    }
    pending_ = false;
    emit documentReset();
    updateModified();
}

void DocumentEditor::replaceContent(DocumentContent after, const std::function<void()>& placeCursor,
                                    bool sameFile) {
    Q_ASSERT(depth_ == 0);
    DocumentContent before = ContentOf(doc_);
    // Identical content records nothing and emits nothing.
    if (after == before)
        return;
    // The step keeps what differs: a change of the symbols to widen recuts a few lines of a long
    // document, and a history of whole copies would grow by the document each time.
    ContentChange change;
    const std::vector<CellText>& a = before.cells;
    const std::vector<CellText>& b = after.cells;
    // Common prefix, then common suffix bounded by what the prefix left so the two never overlap.
    // Example: 10 cells become 11 with index 3 replaced by two cells, giving head 3, tail 6, one
    // cell before and two after.
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    // One-based; applyContent subtracts the 1.
    change.firstCell = std::int32_t(head) + 1;
    change.cellsBefore.assign(a.begin() + std::ptrdiff_t(head), a.end() - std::ptrdiff_t(tail));
    change.cellsAfter.assign(b.begin() + std::ptrdiff_t(head), b.end() - std::ptrdiff_t(tail));
    // Old rubies past the edit are shifted by delta before comparing: with delta 1, an old ruby on
    // cell 8 matches a new one on cell 9, so rubies that only moved with their cells stay out of
    // the change.
    const int delta = int(b.size()) - int(a.size());
    const std::vector<Ruby>& ra = before.rubies;
    const std::vector<Ruby>& rb = after.rubies;
    std::size_t rubyHead = 0;
    while (rubyHead < ra.size() && rubyHead < rb.size() && ra[rubyHead] == rb[rubyHead])
        ++rubyHead;
    std::size_t rubyTail = 0;
    while (rubyTail < ra.size() - rubyHead && rubyTail < rb.size() - rubyHead &&
           shifted(ra[ra.size() - 1 - rubyTail], delta) == rb[rb.size() - 1 - rubyTail])
        ++rubyTail;
    change.firstRuby = std::int32_t(rubyHead);
    change.rubiesBefore.assign(ra.begin() + std::ptrdiff_t(rubyHead),
                               ra.end() - std::ptrdiff_t(rubyTail));
    change.rubiesAfter.assign(rb.begin() + std::ptrdiff_t(rubyHead),
                              rb.end() - std::ptrdiff_t(rubyTail));
    // These are kept whole on both sides, not trimmed.
    change.metadataBefore = before.metadata;
    change.metadataAfter = after.metadata;
    change.problemsBefore = before.rubyProblems;
    change.problemsAfter = after.rubyProblems;
    change.rubyLinesAtBefore = before.rubyLinesAt;
    change.rubyLinesAtAfter = after.rubyLinesAt;

    // Read before the change; only a document that matched its file, replaced from the same file,
    // gets the new position marked saved.
    const bool wasSaved = !isModified();
    Step step{};
    step.oldCursor = doc_.state.CursorIndex;
    step.oldMora = doc_.state.CursorMora;
    SetContent(doc_, std::move(after));
    if (placeCursor)
        placeCursor();
    truncateRedo();
    step.firstChange = std::uint32_t(changes_.size());
    step.changeCount = 0;
    // Content steps are told from text steps by sign: content index i is stored as -2 - i, so
    // index 0 is -2.
    step.text = -2 - std::int32_t(contents_.size());
    step.newCursor = doc_.state.CursorIndex;
    step.newMora = doc_.state.CursorMora;
    contents_.push_back(std::move(change));
    steps_.push_back(step);
    joinOpen_ = false;
    position_ = steps_.size();
    savedPendingText_.clear();
    if (sameFile && wasSaved)
        savedPosition_ = std::ptrdiff_t(position_);
    emit historyChanged();
    emit documentReset();
    updateModified();
}

// Applies one recorded change to the current content, before to after when forward, else after to
// before; the document must hold the starting side at firstCell and firstRuby.
void DocumentEditor::applyContent(const ContentChange& change, bool forward) {
    DocumentContent now = ContentOf(doc_);
    const std::vector<CellText>& from = forward ? change.cellsBefore : change.cellsAfter;
    const std::vector<CellText>& to = forward ? change.cellsAfter : change.cellsBefore;
    const auto at = now.cells.begin() + (change.firstCell - 1);
    // erase returns the emptied position, so the new cells go in where the old ones were.
    now.cells.insert(now.cells.erase(at, at + std::ptrdiff_t(from.size())), to.begin(), to.end());
    // Its sign follows the direction, so undoing shifts the trailing rubies back.
    const int delta = int(to.size()) - int(from.size());
    const std::vector<Ruby>& rubiesFrom = forward ? change.rubiesBefore : change.rubiesAfter;
    const std::vector<Ruby>& rubiesTo = forward ? change.rubiesAfter : change.rubiesBefore;
    std::vector<Ruby> rubies(now.rubies.begin(), now.rubies.begin() + change.firstRuby);
    rubies.insert(rubies.end(), rubiesTo.begin(), rubiesTo.end());
    // Skips the replaced rubies; every later one is shifted.
    for (auto r = now.rubies.begin() + change.firstRuby + std::ptrdiff_t(rubiesFrom.size());
         r != now.rubies.end(); ++r)
        rubies.push_back(shifted(*r, delta));
    now.rubies = std::move(rubies);
    now.metadata = forward ? change.metadataAfter : change.metadataBefore;
    now.rubyProblems = forward ? change.problemsAfter : change.problemsBefore;
    now.rubyLinesAt = forward ? change.rubyLinesAtAfter : change.rubyLinesAtBefore;
    SetContent(doc_, std::move(now));
}

} // namespace utamark
