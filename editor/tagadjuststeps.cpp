// What the tag-adjust dialog's steps do to the document: load the tag it acts on, step it, or
// shift the tags in scope, in the cells or in the text view's text.

#include "editor/tagadjustdialog.h"

#include "editor/mainwindow.h"
#include "editor/textview.h"
#include "editor/viewswitcher.h"
#include "lyrics/tagkeys.h"
#include "lyrics/tagshift.h"
#include "lyrics/timetag.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace utamark {

QString TagAdjustDialog::currentTag() const {
    if (parts_.views.activeView() == ViewMode::Text)
        return window_.textBox()->textCursor().selectedText();
    // On a base with a ruby, the current mora's tag.
    return CurrentStopTag(parts_.doc);
}

void TagAdjustDialog::SyncAdjustDialog() {
    // The preview has no tag to adjust: every control is disabled until a view with tags.
    if (parts_.views.activeView() == ViewMode::Preview) {
        setControlsEnabled(false);
        return;
    }
    if (rewriting_)
        return;
    cellsBefore_.reset();
    textBefore_.reset();
    const QString tag = currentTag();
    if (!IsTimeTag(tag)) {
        setControlsEnabled(false);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        adj_[k]->setText(tag.mid(1 + 3 * k, 2));
        adj_[6 + k]->setText(tag.mid(1 + 3 * k, 2));
    }
    setControlsEnabled(true);
    if (scope() != Scope::Single)
        NewMsecSet();
}

void TagAdjustDialog::NewMsecSet() {
    cellsBefore_.reset();
    textBefore_.reset();
    BaseMsec = ShiftedMsec = readRow(0);
    fillRow(3, ShiftedMsec);
    text1_->setText(QStringLiteral("0"));
    vscroll2_->setValue(1000);
}

void TagAdjustDialog::onScope(Scope s) {
    if (s == Scope::Single) {
        label2_->setText(QStringLiteral("選択中のタイムタグ："));
        // The tag may have moved with a line or all-tags shift: the spin steps it as it now is.
        SyncAdjustDialog();
        vscroll1_->show();
        frame1_->hide();
        frame2_->show();
    } else {
        label2_->setText(QStringLiteral("基準のタイムタグ："));
        SyncAdjustDialog();
        vscroll1_->hide();
        frame1_->show();
        frame2_->hide();
        NewMsecSet();
    }
    focusTextView();
}

void TagAdjustDialog::onUnitSpin(int value) {
    if (value == 1)
        return;
    BaseMsec = StepTagMsec(readRow(6), SelectedField, value == 0);
    vscroll1_->setValue(1);
    fillRow(6, BaseMsec);
    selectBox(SelectedField);
    writeSingleTag();
}

void TagAdjustDialog::writeSingleTag() {
    const QString tag = rowTag(6);
    if (parts_.views.activeView() == ViewMode::Standard) {
        rewriting_ = true;
        SetCurrentStopTag(parts_.edits, tag, CellMark::NewTag);
        rewriting_ = false;
        return;
    }
    if (parts_.views.activeView() != ViewMode::Text)
        return;
    LyricsTextEdit* box = window_.textBox();
    QTextCursor c = box->textCursor();
    if (!IsTimeTag(c.selectedText()))
        return;
    const int start = c.selectionStart();
    rewriting_ = true;
    c.insertText(tag);
    box->setSelection(TextSelection{start, 10});
    rewriting_ = false;
    box->setFocus(Qt::OtherFocusReason);
}

void TagAdjustDialog::onShiftSpin(int value) {
    text1_->setText(QString::number(1000 - value));
    text1_->selectAll();
    shiftComputation();
}

void TagAdjustDialog::shiftComputation() {
    if (parts_.views.activeView() == ViewMode::Preview)
        return;
    const int s = text1_->text().toInt();
    // Neither end of the tag range may clamp the base tag: the spin steps back instead.
    const int guarded = GuardShift(readRow(0), s);
    if (guarded != s) {
        vscroll2_->setValue(1000 - guarded);
        return;
    }
    const Scope sc = scope();
    if (sc == Scope::Single)
        return;
    ShiftedMsec = ClampTagMsec(std::int64_t(BaseMsec) + s);
    fillRow(3, ShiftedMsec);
    if (!IsTimeTag(currentTag()))
        return;
    if (parts_.views.activeView() == ViewMode::Standard)
        shiftCells(sc, s, s != 0);
    else
        shiftText(sc, s);
}

void TagAdjustDialog::shiftCells(Scope sc, int shift, bool mark) {
    const LyricsDocument& doc = parts_.doc;
    // No shift yet in this session: the tags are where a shift of 0 puts them.
    if (!cellsBefore_ && shift == 0)
        return;
    if (!cellsBefore_) {
        const CellRange range = sc == Scope::Line ? doc.lineCellsAt(doc.state.CursorIndex)
                                                  : CellRange{1, doc.state.LastCell};
        cellsBefore_ = SnapshotCellTags(doc, range);
    }
    rewriting_ = true;
    ShiftCellTagsFrom(parts_.edits, *cellsBefore_, shift, mark);
    rewriting_ = false;
}

void TagAdjustDialog::shiftText(Scope sc, int shift) {
    LyricsTextEdit* box = window_.textBox();
    const QString text = box->text();
    const qsizetype start = box->selection().start;
    if (!textBefore_ && shift == 0)
        return;
    if (!textBefore_ || textBefore_->size() != text.size()) {
        textBefore_ = text;
        textSpan_ = sc == Scope::Line ? LineSpanAt(text, start) : TextSpan{0, text.size()};
    }
    const std::vector<TagReplacement> moves = ShiftTextTagsFrom(*textBefore_, text, textSpan_, shift);
    rewriting_ = true;
    if (!moves.empty()) {
        // One edit of the box: its own undo takes the whole shift back at once.
        // Each line is written once, with all its tags moved: the box lays out a line per edit.
        QTextDocument* doc = box->document();
        QTextCursor c(doc);
        c.beginEditBlock();
        for (std::size_t k = 0; k < moves.size();) {
            const QTextBlock block = doc->findBlock(int(moves[k].position));
            const int at = block.position();
            QString line = block.text();
            for (; k < moves.size() && moves[k].position < at + block.length(); ++k)
                line.replace(moves[k].position - at, 10, moves[k].tag);
            c.setPosition(at);
            c.setPosition(at + block.length() - 1, QTextCursor::KeepAnchor);
            c.insertText(line);
        }
        c.endEditBlock();
    }
    box->setSelection(TextSelection{start, 10});
    rewriting_ = false;
    box->setFocus(Qt::OtherFocusReason);
}

void TagAdjustDialog::reset() {
    if (scope() == Scope::Single) {
        vscroll1_->setValue(1);
        for (int k = 0; k < 3; ++k)
            adj_[6 + k]->setText(adj_[k]->text());
        writeSingleTag();
        selectBox(SelectedField);
    } else {
        vscroll2_->setValue(1000);
    }
    focusTextView();
}

} // namespace utamark
