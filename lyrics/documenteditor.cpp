#include "lyrics/documenteditor.h"

#include "lyrics/reader.h"
#include "lyrics/timetag.h"

#include <algorithm>
#include <climits>

namespace utamark {

DocumentEditor::DocumentEditor(LyricsDocument& doc, QObject* parent)
    : QObject(parent), doc_(doc) {}

// Maps a tag to one int32 for CellChange: -1 for an empty tag, the milliseconds (0 or more) for a
// tag that reads back as itself, and otherwise -2 minus its index in oddTags_, so the first odd
// tag is -2 and the second -3. Odd tags are only appended, so a code stays valid until
// documentLoaded clears them.
std::int32_t DocumentEditor::encodeTag(const QString& tag) {
    if (tag.isEmpty())
        return -1;
    // Nearly every tag is canonical, and a number is all it needs; the rare other ones keep
    // their text so that undo gives back exactly what the file said.
    // A well-formed tag reads back from its milliseconds exactly when its seconds are below 60.
    if (IsTimeTag(tag) && tag[4] < u'6')
        return TagToMsec(tag);
    oddTags_.push_back(tag);
    return -2 - std::int32_t(oddTags_.size() - 1);
}

// Inverse of encodeTag. A negative code other than -1 gives back index -2 - code, so -3 reads
// oddTags_[1].
QString DocumentEditor::decodeTag(std::int32_t code) const {
    if (code == -1)
        return QString();
    if (code >= 0)
        return MsecToTag(code);
    return oddTags_[std::size_t(-2 - code)];
}

void DocumentEditor::beginStep() {
    // Only the outermost beginStep resets the open step and the changed ranges; nested calls just
    // count depth.
    if (depth_++ > 0)
        return;
    open_ = Step{};
    open_.firstChange = std::uint32_t(changes_.size());
    open_.changeCount = 0;
    open_.oldCursor = doc_.state.CursorIndex;
    open_.oldMora = doc_.state.CursorMora;
    firstChanged_ = INT_MAX;
    lastChanged_ = 0;
    firstRuby_ = INT_MAX;
    lastRuby_ = 0;
}

void DocumentEditor::endStep() {
    Q_ASSERT(depth_ > 0);
    // A call without a matching beginStep does nothing in release builds instead of driving depth_
    // negative.
    if (depth_ == 0 || --depth_ > 0)
        return;
    // A step that changed nothing is dropped and leaves position_ and the redo steps as they were.
    if (open_.changeCount == 0)
        return;
    open_.newCursor = doc_.state.CursorIndex;
    // Only a step opened by a joining setter (nonzero joinKind) can be joined by the next one; any
    // other finished step closes joining.
    joinOpen_ = open_.joinKind != 0;
    open_.newMora = doc_.state.CursorMora;
    steps_.push_back(open_);
    position_ = steps_.size();
    savedPendingText_.clear();
    if (lastChanged_ > 0)
        emit cellsChanged(firstChanged_, lastChanged_);
    if (lastRuby_ > 0)
        emit rubyChanged(firstRuby_, lastRuby_);
    emit historyChanged();
    updateModified();
}

bool DocumentEditor::openChange() {
    const bool own = depth_ == 0;
    if (own)
        beginStep();
    // On the step's first change the redo steps are discarded, which shrinks changes_. firstChange
    // is therefore taken again afterwards, because the value set in beginStep may point past the
    // new end.
    if (open_.changeCount == 0) {
        truncateRedo();
        open_.firstChange = std::uint32_t(changes_.size());
    }
    return own;
}

void DocumentEditor::noteRubyRange(int first, int last) {
    firstRuby_ = std::min(firstRuby_, first);
    lastRuby_ = std::max(lastRuby_, last);
}

void DocumentEditor::setMoraTag(int firstCell, int mora, const QString& tag) {
    const int r = doc_.RubyIndexAt(firstCell);
    // Mora 0 is never stored here: its time is the base cell's own tag. The ruby must also start
    // exactly at firstCell, not merely cover it.
    if (r < 0 || mora < 1)
        return;
    Ruby& ruby = doc_.rubies[std::size_t(r)];
    if (ruby.firstCell != firstCell || mora >= int(ruby.morae.size()) ||
        ruby.morae[std::size_t(mora)].tag == tag)
        return;
    const bool own = openChange();
    QString& stored = ruby.morae[std::size_t(mora)].tag;
    // The old tag is encoded before `stored` is overwritten, so undo can restore it.
    changes_.push_back(CellChange{firstCell, encodeTag(stored), encodeTag(tag), mora});
    ++open_.changeCount;
    stored = tag;
    noteRubyRange(ruby.firstCell, ruby.lastCell);
    if (own)
        endStep();
}

void DocumentEditor::putRuby(const std::optional<Ruby>& take, const std::optional<Ruby>& put) {
    auto& rubies = doc_.rubies;
    // Taking removes the ruby found at take's first cell. Putting inserts by firstCell with
    // lower_bound, so doc_.rubies stays sorted by first cell, which the lookups by cell rely on.
    if (take) {
        const int r = doc_.RubyIndexAt(take->firstCell);
        if (r >= 0)
            rubies.erase(rubies.begin() + r);
        noteRubyRange(take->firstCell, take->lastCell);
    }
    if (put) {
        const auto at = std::lower_bound(
            rubies.begin(), rubies.end(), put->firstCell,
            [](const Ruby& a, int cell) { return a.firstCell < cell; });
        rubies.insert(at, *put);
        noteRubyRange(put->firstCell, put->lastCell);
    }
}

void DocumentEditor::recordRubyChange(std::optional<Ruby> before, std::optional<Ruby> after) {
    // The change's cell field holds the index the RubyChange is about to get, namely the current
    // size of rubyChanges_. The push order of the two vectors keeps that index right.
    changes_.push_back(
        CellChange{std::int32_t(rubyChanges_.size()), 0, 0, kRubyChange});
    ++open_.changeCount;
    putRuby(before, after);
    rubyChanges_.push_back(RubyChange{std::move(before), std::move(after)});
}

void DocumentEditor::setRuby(const Ruby& ruby) {
    if (ruby.firstCell < 1 || ruby.lastCell < ruby.firstCell ||
        ruby.lastCell > doc_.state.LastCell || ruby.morae.empty())
        return;
    if (const Ruby* same = doc_.RubyAt(ruby.firstCell); same && *same == ruby)
        return;
    const bool own = openChange();
    // Every ruby sharing a cell with the new one is removed as its own recorded change, so undo
    // restores each of them. A ruby spanning several cells is found and removed once, since
    // afterwards RubyAt no longer returns it.
    for (int c = ruby.firstCell; c <= ruby.lastCell; ++c)
        if (const Ruby* old = doc_.RubyAt(c))
            recordRubyChange(*old, std::nullopt);
    recordRubyChange(std::nullopt, ruby);
    if (own)
        endStep();
}

void DocumentEditor::removeRuby(int cell) {
    const Ruby* old = doc_.RubyAt(cell);
    if (!old)
        return;
    const bool own = openChange();
    recordRubyChange(*old, std::nullopt);
    if (own)
        endStep();
}

void DocumentEditor::setTag(int index, const QString& tag, CellMark mark) {
    if (index < 1 || index > doc_.state.LastCell)
        return;
    Cell& cell = doc_.obj[std::size_t(index)];
    if (cell.ToolTipText == tag && cell.Mark == mark)
        return;
    const bool own = openChange();
    changes_.push_back(
        CellChange{index, encodeTag(cell.ToolTipText), encodeTag(tag), -1, cell.Mark, mark});
    ++open_.changeCount;
    cell.ToolTipText = tag;
    cell.Mark = mark;
    firstChanged_ = std::min(firstChanged_, index);
    lastChanged_ = std::max(lastChanged_, index);
    if (own)
        endStep();
}

// Joining needs an open joinable step at the end of the history (no redo pending) of the same
// kind. The step must hold a single change to the same cell and mora, and the cursor must be
// unmoved. The step also must not be the saved state, so a save is never changed under it.
bool DocumentEditor::joinsLastStep(int index, int mora, int kind) const {
    if (!joinOpen_ || depth_ > 0 || steps_.empty() || position_ != steps_.size())
        return false;
    const Step& last = steps_.back();
    const CellChange& change = changes_[last.firstChange];
    return last.joinKind == kind && last.changeCount == 1 && change.cell == index &&
           change.mora == mora && last.newCursor == doc_.state.CursorIndex &&
           last.newMora == doc_.state.CursorMora &&
           savedPosition_ != std::ptrdiff_t(position_);
}

void DocumentEditor::setTagJoining(int index, const QString& tag, CellMark mark, int kind) {
    Q_ASSERT(kind != 0);
    if (index < 1 || index > doc_.state.LastCell)
        return;
    Cell& cell = doc_.obj[std::size_t(index)];
    if (cell.ToolTipText == tag && cell.Mark == mark)
        return;
    if (depth_ > 0) {
        // Inside a step of its own caller's, the change is part of that step.
        setTag(index, tag, mark);
        return;
    }
    if (!joinsLastStep(index, -1, kind)) {
        beginStep();
        open_.joinKind = kind;
        setTag(index, tag, mark);
        endStep();
        return;
    }
    // The last step's one change now ends where this one does; the step is the last in the
    // history, so its change is the last of changes_.
    CellChange& change = changes_[steps_.back().firstChange];
    change.newTag = encodeTag(tag);
    change.newMark = mark;
    cell.ToolTipText = tag;
    cell.Mark = mark;
    // Back to the original value and mark, the joined step would be an empty undo, so it is
    // removed.
    if (change.newTag == change.oldTag && change.newMark == change.oldMark)
        dropLastStep();
    savedPendingText_.clear();
    emit cellsChanged(index, index);
    updateModified();
}

// A joined step whose change came back to where it started is no step at all.
void DocumentEditor::dropLastStep() {
    // Pops exactly one change, which holds because joinsLastStep required a one-change step at the
    // end of the history.
    changes_.pop_back();
    steps_.pop_back();
    position_ = steps_.size();
    joinOpen_ = false;
    emit historyChanged();
}

void DocumentEditor::setMoraTagJoining(int firstCell, int mora, const QString& tag, int kind) {
    Q_ASSERT(kind != 0);
    const int r = doc_.RubyIndexAt(firstCell);
    if (r < 0 || mora < 1)
        return;
    Ruby& ruby = doc_.rubies[std::size_t(r)];
    if (ruby.firstCell != firstCell || mora >= int(ruby.morae.size()) ||
        ruby.morae[std::size_t(mora)].tag == tag)
        return;
    if (depth_ > 0) {
        setMoraTag(firstCell, mora, tag);
        return;
    }
    if (!joinsLastStep(firstCell, mora, kind)) {
        beginStep();
        open_.joinKind = kind;
        setMoraTag(firstCell, mora, tag);
        endStep();
        return;
    }
    CellChange& change = changes_[steps_.back().firstChange];
    change.newTag = encodeTag(tag);
    ruby.morae[std::size_t(mora)].tag = tag;
    if (change.newTag == change.oldTag)
        dropLastStep();
    savedPendingText_.clear();
    emit rubyChanged(ruby.firstCell, ruby.lastCell);
    updateModified();
}

void DocumentEditor::setCellMark(int index, CellMark mark) {
    if (index < 1 || index > doc_.state.LastCell)
        return;
    // Writes the cell directly, with no CellChange and no updateModified, so undo and the modified
    // state never see marks.
    doc_.obj[std::size_t(index)].Mark = mark;
    emit cellsChanged(index, index);
}

void DocumentEditor::documentLoaded() {
    steps_.clear();
    changes_.clear();
    texts_.clear();
    contents_.clear();
    rubyChanges_.clear();
    oddTags_.clear();
    position_ = 0;
    savedPosition_ = 0;
    savedPendingText_.clear();
    pending_ = false;
    depth_ = 0;
    joinOpen_ = false;
    emit documentReset();
    emit historyChanged();
    updateModified();
}

void DocumentEditor::markSaved(const QString& pendingText) {
    joinOpen_ = false;
    savedPosition_ = std::ptrdiff_t(position_);
    // Pending text is kept only when edits were pending at the save. Otherwise there is nothing
    // later to match against.
    savedPendingText_ = pending_ ? pendingText : QString();
    pending_ = false;
    updateModified();
}

void DocumentEditor::markUnsaved() {
    savedPosition_ = -1;
    savedPendingText_.clear();
    updateModified();
}

void DocumentEditor::setPendingChanges(bool pending) {
    pending_ = pending;
    updateModified();
}

bool DocumentEditor::isModified() const {
    return pending_ || savedPosition_ != std::ptrdiff_t(position_);
}

void DocumentEditor::truncateRedo() {
    // Steps from position_ on can no longer be redone. Their changes start at the first redo
    // step's firstChange, since changes are appended in step order.
    if (position_ >= steps_.size())
        return;
    const auto cut = changes_.begin() + steps_[position_].firstChange;
    for (auto c = cut; c != changes_.end(); ++c) {
        // Ruby change indices rise with their position in changes_, so the first ruby change found
        // past the cut gives the new size of rubyChanges_.
        if (c->mora == kRubyChange) {
            rubyChanges_.resize(std::size_t(c->cell));
            break;
        }
    }
    changes_.erase(cut, changes_.end());
    bool textsCut = false;
    bool contentsCut = false;
    // Texts and contents are likewise cut at the first text step and the first content step found
    // among the discarded ones. The loop stops once both have been cut.
    for (std::size_t i = position_; i < steps_.size() && !(textsCut && contentsCut); ++i) {
        const std::int32_t t = steps_[i].text;
        if (t >= 0 && !textsCut) {
            texts_.resize(std::size_t(t));
            textsCut = true;
        } else if (t <= -2 && !contentsCut) {
            contents_.resize(std::size_t(-2 - t));
            contentsCut = true;
        }
    }
    steps_.resize(position_);
    // A saved state that lay among the discarded steps can never be reached again, so no position
    // counts as saved.
    if (savedPosition_ > std::ptrdiff_t(position_))
        savedPosition_ = -1;
    emit historyChanged();
}

void DocumentEditor::restoreCursor(int cursor, int mora) {
    EditState& s = doc_.state;
    // The cursor is clamped into 1..LastCell, or set to 0 for a document without cells. The mora
    // is kept only when the cursor sits on a ruby's first cell, clamped to its last mora. For
    // example, mora 5 on a 3-mora reading becomes 2.
    s.CursorIndex = s.LastCell > 0 ? std::clamp(cursor, 1, s.LastCell) : 0;
    s.CurrentLine = std::max(1, doc_.lineOf(s.CursorIndex));
    const Ruby* r = doc_.RubyAt(s.CursorIndex);
    s.CursorMora = r && r->firstCell == s.CursorIndex
                       ? std::clamp(mora, 0, int(r->morae.size()) - 1)
                       : 0;
}

void DocumentEditor::apply(const Step& step, bool forward) {
    // Content and text steps rebuild the whole document, so they emit documentReset instead of
    // ranged signals.
    if (step.text <= -2) {
        applyContent(contents_[std::size_t(-2 - step.text)], forward);
        restoreCursor(forward ? step.newCursor : step.oldCursor,
                      forward ? step.newMora : step.oldMora);
        emit documentReset();
        return;
    }
    if (step.text >= 0) {
        const TextChange& t = texts_[std::size_t(step.text)];
        LoadLyricsText(doc_, forward ? t.after : t.before);
        restoreCursor(forward ? step.newCursor : step.oldCursor,
                      forward ? step.newMora : step.oldMora);
        emit documentReset();
        return;
    }
    int first = INT_MAX;
    int last = 0;
    // Cell changes collect their range in locals, while ruby changes collect it in
    // firstRuby_/lastRuby_ through noteRubyRange. Those members are reset here because no step is
    // open during undo or redo.
    firstRuby_ = INT_MAX;
    lastRuby_ = 0;
    const auto applyOne = [&](const CellChange& c) {
        if (c.mora == kRubyChange) {
            const RubyChange& r = rubyChanges_[std::size_t(c.cell)];
            putRuby(forward ? r.before : r.after, forward ? r.after : r.before);
            return;
        }
        if (c.mora >= 1) {
            const int r = doc_.RubyIndexAt(c.cell);
            // A mora change whose ruby or mora is gone is skipped. So is a cell change outside the
            // current cells.
            if (r < 0 || c.mora >= int(doc_.rubies[std::size_t(r)].morae.size()))
                return;
            Ruby& ruby = doc_.rubies[std::size_t(r)];
            ruby.morae[std::size_t(c.mora)].tag = decodeTag(forward ? c.newTag : c.oldTag);
            noteRubyRange(ruby.firstCell, ruby.lastCell);
            return;
        }
        if (c.cell < 1 || c.cell > doc_.state.LastCell)
            return;
        Cell& cell = doc_.obj[std::size_t(c.cell)];
        cell.ToolTipText = decodeTag(forward ? c.newTag : c.oldTag);
        cell.Mark = forward ? c.newMark : c.oldMark;
        first = std::min(first, int(c.cell));
        last = std::max(last, int(c.cell));
    };
    const auto begin = changes_.begin() + step.firstChange;
    const auto end = begin + step.changeCount;
    // A step may touch a cell twice; undo walks back so the oldest value wins.
    if (forward)
        std::for_each(begin, end, applyOne);
    else
        std::for_each(std::make_reverse_iterator(end), std::make_reverse_iterator(begin),
                      applyOne);
    restoreCursor(forward ? step.newCursor : step.oldCursor,
                      forward ? step.newMora : step.oldMora);
    if (last > 0)
        emit cellsChanged(first, last);
    if (lastRuby_ > 0)
        emit rubyChanged(firstRuby_, lastRuby_);
}

void DocumentEditor::undo() {
    if (!canUndo() || depth_ > 0)
        return;
    // Undo moves position_ back first, because the step to reverse is the one just before it. Redo
    // applies steps_[position_] and only then advances.
    --position_;
    joinOpen_ = false;
    apply(steps_[position_], false);
    savedPendingText_.clear();
    emit cursorMoved();
    emit historyChanged();
    updateModified();
}

void DocumentEditor::redo() {
    if (!canRedo() || depth_ > 0)
        return;
    joinOpen_ = false;
    apply(steps_[position_], true);
    ++position_;
    savedPendingText_.clear();
    emit cursorMoved();
    emit historyChanged();
    updateModified();
}

void DocumentEditor::updateModified() {
    const bool m = isModified();
    doc_.state.Modified = m;
    // modifiedChanged fires only when the state flips, not on every update.
    if (m != lastModified_) {
        lastModified_ = m;
        emit modifiedChanged(m);
    }
}

std::size_t DocumentEditor::historyBytes() const {
    // An estimate: the vectors count by capacity, and QString text at 2 bytes per UTF-16 unit.
    // Rubies inside rubyChanges_ are already covered by sizeof(RubyChange), so only their morae
    // are added there.
    std::size_t bytes = steps_.capacity() * sizeof(Step) + changes_.capacity() * sizeof(CellChange);
    for (const TextChange& t : texts_)
        bytes += sizeof(TextChange) + std::size_t(t.before.capacity() + t.after.capacity()) * 2;
    for (const QString& s : oddTags_)
        bytes += sizeof(QString) + std::size_t(s.capacity()) * 2;
    for (const ContentChange& c : contents_) {
        bytes += sizeof(ContentChange) +
                 (c.cellsBefore.capacity() + c.cellsAfter.capacity()) * sizeof(CellText);
        for (const std::vector<Ruby>* side : {&c.rubiesBefore, &c.rubiesAfter})
            for (const Ruby& r : *side)
                bytes += sizeof(Ruby) + r.morae.capacity() * sizeof(Mora);
    }
    bytes += rubyChanges_.capacity() * sizeof(RubyChange);
    for (const RubyChange& r : rubyChanges_)
        for (const std::optional<Ruby>& one : {r.before, r.after})
            if (one)
                bytes += one->morae.capacity() * sizeof(Mora);
    return bytes;
}

} // namespace utamark
