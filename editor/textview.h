#pragma once
// The text view: the document as tagged text in a plain edit box (Text1), with the editor's own
// pop-up menu in place of the box's built-in one.
//
// Every change of the text that the program does not make itself (typing, pasting by key, menu
// or middle click, dragging, dropping, the pop-up commands) is reported by textEdited(); the
// program replaces the text through setPlainText() and clear(), which report nothing.

#include "lyrics/caretmapping.h"

#include <QPlainTextEdit>

class QAction;
class QMenu;

namespace utamark {

// Which pop-up items are enabled for a selection.
struct TextMenuState {
    bool adjustTag = false; // mnuRightAdjTag
    bool cut = false;
    bool copy = false;
    bool del = false;
    bool paste = true;
    bool selectAll = false;
    friend bool operator==(const TextMenuState&, const TextMenuState&) = default;
};
TextMenuState TextMenuEnabling(const QString& selectedText, bool textEmpty);

class LyricsTextEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LyricsTextEdit(QWidget* parent);

    // The text with "\n" line ends, as the caret mapping counts it.
    QString text() const;
    TextSelection selection() const;
    void setSelection(TextSelection selection);

    // The pop-up menu mnuTextmenu and its items, so that the menu can be driven from outside.
    QMenu* popupMenu() const { return menu_; }
    // Enables the pop-up items for the current selection.
    void updatePopupMenu();

    // The program's own replacements of the text: not an edit by the user.
    void setPlainText(const QString& text);
    void clear();

    // The pop-up commands.
    void cutToClipboard();
    void copyToClipboard();
    void pasteFromClipboard();
    void deleteSelection();
    void selectAllText();

signals:
    void keyReleased();
    // The user changed the text.
    void textEdited();
    // A click that selected a tag (tag is then that tag), or that selected none ("").
    void clicked(const QString& tag);
    void adjustTagRequested();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QAction* addMenuItem(const char* name, const QString& caption);
    QMenu* menu_;
    bool programChange_ = false;
};

} // namespace utamark
