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
    default: return 0;
    }
}

void TagKeys::tagStep() {
    const int c = doc_.state.CursorIndex;
    const QString shown = currentTimeText ? currentTimeText() : QStringLiteral("00:00:00");
    const int t =
        ClampTagMsec(std::int64_t(TagToMsec(u'[' + shown + u']')) + std::int64_t(inputCorrection));
    edits_.setTag(c, MsecToTag(t), doc_.layout().NewTagColor);
}

void TagKeys::clearStep() {
    edits_.setTag(doc_.state.CursorIndex, QString(), doc_.layout().NoTagColor);
}

void TagKeys::seekStep() {
    const QString& tag = doc_.obj[doc_.state.CursorIndex].ToolTipText;
    if (!tag.isEmpty() && seekToTag)
        seekToTag(tag);
}

void TagKeys::nextLine() {
    for (int i = doc_.state.CursorIndex + 1; i <= doc_.state.LastCell; ++i) {
        if (doc_.IsLineStart(i)) {
            doc_.state.CursorIndex = i;
            ++doc_.state.CurrentLine;
            return;
        }
    }
}

void TagKeys::passUnsungCells() {
    EditState& s = doc_.state;
    while (s.CursorIndex < s.LastCell && !doc_.IsLineEnd(s.CursorIndex) &&
           IsPassedCell(doc_.obj[s.CursorIndex].Caption, skip)) {
        clearStep();
        ++s.CursorIndex;
    }
}

int TagKeys::firstCellOfLine(int index) const {
    while (index > 1 && !doc_.IsLineStart(index))
        --index;
    return std::max(index, 1);
}

void TagKeys::HandleTagKey(int key) {
    EditState& s = doc_.state;
    if (s.LastCell < 1)
        return;
    s.CursorIndex = std::clamp(s.CursorIndex, 1, s.LastCell);
    edits_.beginStep();
    switch (key) {
    case vk::Back:
        clearStep();
        if (s.CursorIndex < 2) {
            if (seekTo)
                seekTo(0.0);
        } else {
            --s.CursorIndex;
            if (doc_.IsLineEnd(s.CursorIndex))
                --s.CurrentLine;
            seekStep();
        }
        break;
    case vk::Return: {
        tagStep();
        const int from = s.CursorIndex;
        nextLine();
        if (s.CursorIndex != from)
            passUnsungCells();
        seekStep();
        break;
    }
    case vk::Space:
        tagStep();
        if (doc_.IsLineEnd(s.CursorIndex) && s.CurrentLine != s.LineCount)
            ++s.CurrentLine;
        if (s.CursorIndex < s.LastCell) {
            ++s.CursorIndex;
            passUnsungCells();
        }
        break;
    case vk::Left:
        if (s.CursorIndex < 2)
            break;
        --s.CursorIndex;
        if (doc_.IsLineEnd(s.CursorIndex))
            --s.CurrentLine;
        seekStep();
        break;
    case vk::Up:
        if (s.CurrentLine < 2)
            break;
        s.CursorIndex = firstCellOfLine(firstCellOfLine(s.CursorIndex) - 1);
        --s.CurrentLine;
        seekStep();
        break;
    case vk::Right:
        if (s.CursorIndex >= s.LastCell)
            break;
        ++s.CursorIndex;
        if (doc_.IsLineEnd(s.CursorIndex - 1))
            ++s.CurrentLine;
        seekStep();
        break;
    case vk::Down:
        if (s.CurrentLine >= s.LineCount)
            break;
        nextLine();
        seekStep();
        break;
    case vk::Delete:
        clearStep();
        break;
    default:
        break;
    }
    edits_.endStep();
}

} // namespace utamark
