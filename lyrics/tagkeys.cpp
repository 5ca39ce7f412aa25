/*
 * Turns key presses into tag edits and cursor moves over a LyricsDocument's cells, where the morae
 * of a ruby base are extra stops at the base's first cell. HandleTagKey first pulls the cursor
 * onto a valid stop, then wraps the key's work in one DocumentEditor step. Tagging and clearing go
 * through SetCurrentStopTag, which writes a mora tag when CursorMora is above 0 and a cell tag
 * otherwise. Moves that land on a new stop ask the player to seek to its tag, through optional
 * callbacks.
 */
#include "lyrics/tagkeys.h"

#include "lyrics/timetag.h"

namespace utamark {

int TagKeyFromQt(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Delete: return vk::Delete;
    // Other keys give 0, which HandleTagKey passes to its default case.
    default: return 0;
    }
}

QString CurrentStopTag(const LyricsDocument& doc) {
    const EditState& s = doc.state;
    if (s.CursorIndex < 1 || s.CursorIndex > s.LastCell)
        return QString();
    // A cursor that is not at the base's first cell, or a mora index past the morae, falls back to
    // the cell's own tag.
    if (s.CursorMora > 0)
        if (const Ruby* r = doc.RubyAt(s.CursorIndex);
            r && r->firstCell == s.CursorIndex && s.CursorMora < int(r->morae.size()))
            return r->morae[std::size_t(s.CursorMora)].tag;
    return doc.obj[std::size_t(s.CursorIndex)].ToolTipText;
}

void SetCurrentStopTag(DocumentEditor& edits, const QString& tag, CellMark mark) {
    const EditState& s = edits.document().state;
    if (s.CursorMora > 0)
        edits.setMoraTag(s.CursorIndex, s.CursorMora, tag);
    else
        edits.setTag(s.CursorIndex, tag, mark);
}

const Ruby* TagKeys::currentRuby() const {
    const Ruby* r = doc_.RubyAt(doc_.state.CursorIndex);
    return r && r->firstCell == doc_.state.CursorIndex ? r : nullptr;
}

bool TagKeys::moraBack() {
    if (doc_.state.CursorMora <= 0)
        return false;
    --doc_.state.CursorMora;
    return true;
}

bool TagKeys::moraForward() {
    const Ruby* r = currentRuby();
    if (!r || doc_.state.CursorMora + 1 >= int(r->morae.size()))
        return false;
    ++doc_.state.CursorMora;
    return true;
}

void TagKeys::cellBack() {
    EditState& s = doc_.state;
    --s.CursorIndex;
    // Landing inside a base moves to its first cell at its last mora: from the cell after a base
    // with three morae, the cursor stops on mora 2.
    if (const Ruby* r = doc_.RubyAt(s.CursorIndex)) {
        s.CursorIndex = r->firstCell;
        s.CursorMora = int(r->morae.size()) - 1;
    }
}

void TagKeys::tagStep() {
    // With no time source the time is 0; the correction is added in 64 bits before clamping, so a
    // negative correction near the start clamps instead of going below zero.
    const std::int64_t shown = ShownMsec(currentTimeMsec ? currentTimeMsec() : 0);
    const int t = ClampTagMsec(shown + std::int64_t(inputCorrection));
    SetCurrentStopTag(edits_, MsecToTag(t), CellMark::NewTag);
}

void TagKeys::clearStep() {
    SetCurrentStopTag(edits_, QString(), CellMark::NoTag);
}

void TagKeys::seekStep() {
    const QString tag = CurrentStopTag(doc_);
    if (!tag.isEmpty() && seekToTag)
        seekToTag(tag);
}

void TagKeys::nextLine() {
    const CellRange next = doc_.lineCells(doc_.lineOf(doc_.state.CursorIndex) + 1);
    // On the last line the next line's range is empty and the cursor stays.
    if (!next.empty())
        doc_.state.CursorIndex = next.first;
}

void TagKeys::passUnsungCells() {
    EditState& s = doc_.state;
    // Stops at the line-end cell and at LastCell; each passed cell is cleared before the cursor
    // moves on.
    while (s.CursorIndex < s.LastCell && !doc_.IsLineEnd(s.CursorIndex) &&
           IsPassedCell(doc_.obj[s.CursorIndex].Caption, skip)) {
        clearStep();
        ++s.CursorIndex;
    }
}

void TagKeys::HandleTagKey(int key) {
    EditState& s = doc_.state;
    if (s.LastCell < 1)
        return;
    s.CursorIndex = std::clamp(s.CursorIndex, 1, s.LastCell);
    // A base is one place for the keys, its first cell; its morae are the stops there.
    if (const Ruby* r = doc_.RubyAt(s.CursorIndex); r && r->firstCell != s.CursorIndex) {
        s.CursorIndex = r->firstCell;
        s.CursorMora = 0;
    }
    if (const Ruby* r = currentRuby(); !r || s.CursorMora >= int(r->morae.size()))
        s.CursorMora = 0;
    // Past a base: its last cell is where the cell rules go on.
    const auto leaveBase = [&] {
        if (const Ruby* r = currentRuby())
            s.CursorIndex = r->lastCell;
        s.CursorMora = 0;
    };
    // Every edit of this key, including the cells passUnsungCells clears, goes into this one step.
    edits_.beginStep();
    switch (key) {
    case vk::Back:
        // The stop cleared is the one the cursor stands on before it moves.
        clearStep();
        if (moraBack()) {
            seekStep();
        } else if (s.CursorIndex < 2) {
            // On the first cell with no earlier mora, the player goes back to the start.
            if (seekTo)
                seekTo(0.0);
        } else {
            cellBack();
            seekStep();
        }
        break;
    case vk::Return: {
        tagStep();
        const int from = s.CursorIndex;
        s.CursorMora = 0;
        nextLine();
        // Unsung cells are passed only when the cursor reached a new line; on the last line Enter
        // only tags.
        if (s.CursorIndex != from)
            passUnsungCells();
        seekStep();
        break;
    }
    case vk::Space:
        tagStep();
        if (moraForward())
            break;
        // After the last mora, or on a plain cell, the cursor moves past the base's last cell; on
        // LastCell it stays.
        leaveBase();
        if (s.CursorIndex < s.LastCell) {
            ++s.CursorIndex;
            passUnsungCells();
        }
        break;
    case vk::Left:
        if (moraBack()) {
            seekStep();
            break;
        }
        if (s.CursorIndex < 2)
            break;
        cellBack();
        seekStep();
        break;
    case vk::Up: {
        const int line = doc_.lineOf(s.CursorIndex);
        if (line < 2)
            break;
        s.CursorMora = 0;
        s.CursorIndex = doc_.lineCells(line - 1).first;
        seekStep();
        break;
    }
    case vk::Right:
        if (moraForward()) {
            seekStep();
            break;
        }
        // Right stops when the base's last cell, or the plain cell, is the document's last cell.
        if (const Ruby* r = currentRuby(); (r ? r->lastCell : s.CursorIndex) >= s.LastCell)
            break;
        leaveBase();
        ++s.CursorIndex;
        seekStep();
        break;
    case vk::Down:
        if (doc_.lineOf(s.CursorIndex) >= doc_.lineCount())
            break;
        s.CursorMora = 0;
        nextLine();
        seekStep();
        break;
    case vk::Delete:
        clearStep();
        break;
    default:
        break;
    }
    s.CurrentLine = doc_.lineOf(s.CursorIndex);
    edits_.endStep();
}

} // namespace utamark
