#pragma once
// Which of the three views shows the document, and the passage between them: the document
// passes as text, so entering the cell view rebuilds the cells from the text view's text (one
// undo step when it was edited) and entering the text view writes the cells as text. Also the
// current cell as the views show it: the rows in view and the cursor frame follow it.

#include "lyrics/document.h"
#include "lyrics/documenteditor.h"
#include "settings/settings.h"

#include <QObject>

namespace utamark {

class CommandTable;
class KaraokePreview;
class MainWindow;

enum class ViewMode { Standard, Text, Preview };

class ViewSwitcher final : public QObject {
    Q_OBJECT
public:
    ViewSwitcher(MainWindow& window, LyricsDocument& doc, DocumentEditor& edits,
                 const Settings& settings);

    ViewMode activeView() const { return view_; }
    // Choosing the active view again does nothing.
    void selectView(ViewMode view);
    // The switches themselves; the file commands run them again to rebuild the active view.
    void enterStandardView();
    void enterTextView();
    // Into the karaoke preview: from the text view the cells are rebuilt from the text first, at
    // the caret's cell; from the standard view the text takes in the cells. Run again while it
    // is showing, it gives the cells as they stand the preview's look.
    void enterPreview();
    // The unit that shows the preview; without one the preview cannot be chosen.
    void setPreview(KaraokePreview* preview) { preview_ = preview; }
    // Shows the document as it now stands in the active view (after a load or a new document).
    void refresh();

    void PlaceCursor();
    // Makes a cell current, moving the rows and the cursor frame.
    void goToCellAndPlace(int index);
    // Keeps the tag-adjust dialog in step with the current cell.
    void SyncAdjustDialog() { emit adjustDialogSyncRequested(); }

    // mnuEditView, mnuTextView, mnuPreView, and undo and redo, which act on the view showing.
    void registerCommands(CommandTable& commands);
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;

signals:
    void viewChanged(ViewMode view);
    // A left click on a cell or a click on a tag in the text view asks the player to move.
    void seekToTagRequested(const QString& tag);
    void adjustDialogSyncRequested();
    // The current cell of the standard view, or its tag, is not what it was when last reported:
    // whatever moved it or changed it (a key, the player, the lane, undo, a load, a switch).
    void currentTagChanged();
    // Undo or redo may have become possible or impossible.
    void undoStateChanged();
    // Edited "@Ruby" lines of the text view could not be read as rubies; they stay as text.
    void rubyLinesUnread(const QStringList& lines);

private:
    // The cells from the text view's text (the caret's cell current, or `keepCell` when not 0).
    void takeInText(int keepCell);
    void leavePreview();
    void onCellClicked(int index, Qt::MouseButton button);
    void checkButton(ViewMode view);
    // Reports the current cell and its tag when they differ from those last reported.
    void noteCurrentTag();

    MainWindow& window_;
    LyricsDocument& doc_;
    DocumentEditor& edits_;
    const Settings& settings_;
    ViewMode view_ = ViewMode::Standard;
    bool viewEntered_ = false;
    KaraokePreview* preview_ = nullptr;
    int reportedCell_ = -1;
    QString reportedTag_;
};

} // namespace utamark
