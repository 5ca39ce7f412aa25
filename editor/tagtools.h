#pragma once
// The tag tools of the standard and text views: the tag check, the two removals and the
// tag-adjust dialog's toggle, bound to their menu items, toolbar buttons and pop-up item.

#include "editor/editorparts.h"
#include "lyrics/tagremoval.h"

#include <QObject>
#include <QPointer>

namespace utamark {

class CommandTable;

class MainWindow;
class TagAdjustDialog;

class TagTools final : public QObject {
    Q_OBJECT
public:
    explicit TagTools(EditorParts& parts);
    // The check, the removals and the adjust toggle, by their menu ids.
    void registerCommands(CommandTable& commands);
    ~TagTools() override;

    // Finds the first tag smaller than the one before it, tells the user, and shows it: the cell
    // in the error colour and current (at the faulty mora when a reading's mora is at fault), or
    // the tag selected in the text view. The error colour lasts as long as the fault: a change
    // that puts the tags in order again (an undo, say) takes it away.
    void CheckTags();
    // Asks, then removes; in the text view the text is rebuilt from the cells.
    void RemoveAllTags() { remove(TagRemoval::All); }
    void RemoveInnerTags() { remove(TagRemoval::Inner); }

    // Shows the tag-adjust dialog when it is hidden, hides it when it is shown.
    void toggleAdjustDialog();
    // The dialog, made (hidden) on first use; it is destroyed when closed by its close box.
    TagAdjustDialog& adjustDialog();
    bool adjustDialogVisible() const;

    // What the views and the document tell the tag tools (connected by the editor context).
    // Whatever moved the current cell or changed its tag, the dialog's base is the tag there.
    void syncAdjustDialog();
    // Undo and redo move the current cell and may change the tag there.
    void cursorMoved();
    // Whatever changed a tag may have put the marked one in order (an undo of the tag before
    // it, a mora retimed); rebuilt cells have their colours from their tags again.
    void recheckMark();
    void forgetMark() { markedCell_ = 0; }

signals:
    // The dialog was shown or hidden (its toggle shows which).
    void adjustDialogShownChanged();

private:
    void remove(TagRemoval which);
    void setAdjustShown(bool shown);

    EditorParts& parts_;
    MainWindow& window_;
    QPointer<TagAdjustDialog> dialog_;
    bool adjustShown_ = false;
    // The stop the check found at fault and shows in the error colour (cell 0: none), and the
    // colour its cell had before.
    int markedCell_ = 0;
    int markedMora_ = 0;
    CellMark markBefore_ = CellMark::NoTag;
};

// Makes the window's tag tools work; they live as long as the window.
TagTools& installTagTools(EditorParts& parts);

} // namespace utamark
