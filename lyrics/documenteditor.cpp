#include "lyrics/documenteditor.h"

#include "lyrics/reader.h"
#include "lyrics/timetag.h"
#include "lyrics/writer.h"

#include <algorithm>
#include <climits>

namespace utamark {

DocumentEditor::DocumentEditor(LyricsDocument& doc, QObject* parent)
    : QObject(parent), doc_(doc) {}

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

QString DocumentEditor::decodeTag(std::int32_t code) const {
    if (code == -1)
        return QString();
    if (code >= 0)
        return MsecToTag(code);
    return oddTags_[std::size_t(-2 - code)];
}

void DocumentEditor::beginStep() {
    if (depth_++ > 0)
        return;
    open_ = Step{};
    open_.firstChange = std::uint32_t(changes_.size());
    open_.changeCount = 0;
    open_.oldCursor = doc_.state.CursorIndex;
    open_.oldLine = doc_.state.CurrentLine;
    firstChanged_ = INT_MAX;
    lastChanged_ = 0;
}

void DocumentEditor::endStep() {
    Q_ASSERT(depth_ > 0);
    if (depth_ == 0 || --depth_ > 0)
        return;
    if (open_.changeCount == 0)
        return;
    open_.newCursor = doc_.state.CursorIndex;
    open_.newLine = doc_.state.CurrentLine;
    joinOpen_ = open_.joinKind != 0;
    steps_.push_back(open_);
    position_ = steps_.size();
    savedPendingText_.clear();
    emit cellsChanged(firstChanged_, lastChanged_);
    emit historyChanged();
    updateModified();
}

void DocumentEditor::setTag(int index, const QString& tag, std::int32_t backColor) {
    if (index < 1 || index > doc_.state.LastCell)
        return;
    Cell& cell = doc_.obj[std::size_t(index)];
    if (cell.ToolTipText == tag && cell.BackColor == backColor)
        return;
    const bool own = depth_ == 0;
    if (own)
        beginStep();
    if (open_.changeCount == 0) {
        truncateRedo();
        open_.firstChange = std::uint32_t(changes_.size());
    }
    changes_.push_back(CellChange{index, encodeTag(cell.ToolTipText), encodeTag(tag),
                                  cell.BackColor, backColor});
    ++open_.changeCount;
    cell.ToolTipText = tag;
    cell.BackColor = backColor;
    firstChanged_ = std::min(firstChanged_, index);
    lastChanged_ = std::max(lastChanged_, index);
    if (own)
        endStep();
}

bool DocumentEditor::joinsLastStep(int index, int kind) const {
    if (!joinOpen_ || depth_ > 0 || steps_.empty() || position_ != steps_.size())
        return false;
    const Step& last = steps_.back();
    return last.joinKind == kind && last.changeCount == 1 &&
           changes_[last.firstChange].cell == index && last.newCursor == doc_.state.CursorIndex &&
           last.newLine == doc_.state.CurrentLine &&
           savedPosition_ != std::ptrdiff_t(position_);
}

void DocumentEditor::setTagJoining(int index, const QString& tag, std::int32_t backColor,
                                   int kind) {
    Q_ASSERT(kind != 0);
    if (index < 1 || index > doc_.state.LastCell)
        return;
    Cell& cell = doc_.obj[std::size_t(index)];
    if (cell.ToolTipText == tag && cell.BackColor == backColor)
        return;
    if (depth_ > 0) {
        // Inside a step of its own caller's, the change is part of that step.
        setTag(index, tag, backColor);
        return;
    }
    if (!joinsLastStep(index, kind)) {
        beginStep();
        open_.joinKind = kind;
        setTag(index, tag, backColor);
        endStep();
        return;
    }
    // The last step's one change now ends where this one does; the step is the last in the
    // history, so its change is the last of changes_.
    CellChange& change = changes_[steps_.back().firstChange];
    change.newTag = encodeTag(tag);
    change.newColor = backColor;
    cell.ToolTipText = tag;
    cell.BackColor = backColor;
    if (change.newTag == change.oldTag && change.newColor == change.oldColor) {
        changes_.pop_back();
        steps_.pop_back();
        position_ = steps_.size();
        joinOpen_ = false;
        emit historyChanged();
    }
    savedPendingText_.clear();
    emit cellsChanged(index, index);
    updateModified();
}

void DocumentEditor::setCellColor(int index, std::int32_t backColor) {
    if (index < 1 || index > doc_.state.LastCell)
        return;
    doc_.obj[std::size_t(index)].BackColor = backColor;
    emit cellsChanged(index, index);
}

void DocumentEditor::replaceText(const QString& text, const std::function<void()>& placeCursor) {
    Q_ASSERT(depth_ == 0);
    Step step{};
    step.oldCursor = doc_.state.CursorIndex;
    step.oldLine = doc_.state.CurrentLine;
    QString before = CellsToText(doc_);
    LoadLyricsText(doc_, text);
    if (placeCursor)
        placeCursor();
    const bool wasSavedText = !savedPendingText_.isNull() && text == savedPendingText_ &&
                              savedPosition_ == std::ptrdiff_t(position_);
    savedPendingText_.clear();
    if (CellsToText(doc_) != before) {
        truncateRedo();
        step.firstChange = std::uint32_t(changes_.size());
        step.changeCount = 0;
        step.text = std::int32_t(texts_.size());
        step.newCursor = doc_.state.CursorIndex;
        step.newLine = doc_.state.CurrentLine;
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

void DocumentEditor::documentLoaded() {
    steps_.clear();
    changes_.clear();
    texts_.clear();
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
    if (position_ >= steps_.size())
        return;
    changes_.resize(steps_[position_].firstChange);
    for (std::size_t i = position_; i < steps_.size(); ++i) {
        if (steps_[i].text >= 0) {
            texts_.resize(std::size_t(steps_[i].text));
            break;
        }
    }
    steps_.resize(position_);
    if (savedPosition_ > std::ptrdiff_t(position_))
        savedPosition_ = -1;
    emit historyChanged();
}

void DocumentEditor::restoreCursor(int cursor, int line) {
    EditState& s = doc_.state;
    s.CursorIndex = s.LastCell > 0 ? std::clamp(cursor, 1, s.LastCell) : 0;
    s.CurrentLine = std::clamp(line, 1, std::max(1, s.LineCount));
}

void DocumentEditor::apply(const Step& step, bool forward) {
    if (step.text >= 0) {
        const TextChange& t = texts_[std::size_t(step.text)];
        LoadLyricsText(doc_, forward ? t.after : t.before);
        restoreCursor(forward ? step.newCursor : step.oldCursor,
                      forward ? step.newLine : step.oldLine);
        emit documentReset();
        return;
    }
    int first = INT_MAX;
    int last = 0;
    const auto applyOne = [&](const CellChange& c) {
        if (c.cell < 1 || c.cell > doc_.state.LastCell)
            return;
        Cell& cell = doc_.obj[std::size_t(c.cell)];
        cell.ToolTipText = decodeTag(forward ? c.newTag : c.oldTag);
        cell.BackColor = forward ? c.newColor : c.oldColor;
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
                  forward ? step.newLine : step.oldLine);
    if (last > 0)
        emit cellsChanged(first, last);
}

void DocumentEditor::undo() {
    if (!canUndo() || depth_ > 0)
        return;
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
    if (m != lastModified_) {
        lastModified_ = m;
        emit modifiedChanged(m);
    }
}

std::size_t DocumentEditor::historyBytes() const {
    std::size_t bytes = steps_.capacity() * sizeof(Step) + changes_.capacity() * sizeof(CellChange);
    for (const TextChange& t : texts_)
        bytes += sizeof(TextChange) + std::size_t(t.before.capacity() + t.after.capacity()) * 2;
    for (const QString& s : oddTags_)
        bytes += sizeof(QString) + std::size_t(s.capacity()) * 2;
    return bytes;
}

} // namespace utamark
