#pragma once
// The one path by which the document changes. Every change — a tag set or cleared by a key, a
// removal or shift over many cells, the text taken in from the text view, a load — goes through
// here, so that
//   - it can be undone and redone (one step per key press, removal, shift or text edit; undo
//     puts the current cell back too),
//   - `Modified` is true exactly while the document differs from what was last saved or loaded,
//   - the views hear of it once, by a signal.
//
// A tag step stores the change, not the document: the cell, its tags before and after as
// milliseconds, its marks and the current cell on both sides (its line follows from it), under
// 64 bytes. A text
// step keeps the text before and after; a content step the run of cells and of rubies that
// differ, and the "@" lines on both sides.

#include "lyrics/document.h"
#include "lyrics/documentcontent.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace utamark {

class DocumentEditor final : public QObject {
    Q_OBJECT
public:
    explicit DocumentEditor(LyricsDocument& doc, QObject* parent = nullptr);

    LyricsDocument& document() { return doc_; }
    const LyricsDocument& document() const { return doc_; }

    // A step gathers the cell changes made until it ends into one undo step. Steps nest; the
    // outermost one counts. A step that changed no cell leaves no trace in the history (a key
    // that only moves the current cell).
    void beginStep();
    void endStep();

    // Sets a cell's tag ("" for none) and mark. Outside a step it is a step of its own.
    void setTag(int index, const QString& tag, CellMark mark);

    // Sets a cell's tag as a step of `kind` (any number but 0) that the next such step on the
    // same cell joins, when nothing else happened in between: no other change, undo, redo, save
    // or load, and the cell still current. A run of presses (a tag nudged again and again) is
    // then one undo step; a run that comes back to where it began leaves no step at all.
    void setTagJoining(int index, const QString& tag, CellMark mark, int kind);
    // The same for mora `mora` (from 1) of the reading whose base starts at `firstCell`; the
    // mora must still be the current one for the next step to join.
    void setMoraTagJoining(int firstCell, int mora, const QString& tag, int kind);
    // Sets the tag ("" for none) of mora `mora` (from 1: the first mora's time is its base's tag)
    // of the ruby whose base starts at `firstCell`. Outside a step it is a step of its own.
    void setMoraTag(int firstCell, int mora, const QString& tag);

    // Puts a ruby over its cells; rubies sharing a cell with it give way. Removes the ruby whose
    // base holds `cell`. Outside a step each is a step of its own.
    void setRuby(const Ruby& ruby);
    void removeRuby(int cell);

    // Marks a cell to show something about it (the tag check's finding). The mark is no change
    // of the document: no undo step, `Modified` stays; the next rebuild of the cells drops it.
    void setCellMark(int index, CellMark mark);

    // Rebuilds the cells from text (as a file holding it would read) as one undoable step;
    // `placeCursor` then moves the current cell, which the step remembers. No step is recorded
    // when the text reads as the document already is.
    void replaceText(const QString& text, const std::function<void()>& placeCursor = {});

    // Takes `content` (cells, rubies, "@" lines) as one undoable step; `placeCursor` then moves
    // the current cell, which the step remembers. Nothing happens when the content is what the
    // document holds already. With `sameFile` the content is what the file reads as now (the
    // reader's settings changed, not the lyrics): a document that was saved stays saved, and
    // undo makes it modified.
    void replaceContent(DocumentContent content, const std::function<void()>& placeCursor = {},
                        bool sameFile = false);

    // A new document was loaded (or emptied): the history starts again and it counts as saved.
    // Call after the cells are rebuilt.
    void documentLoaded();
    // The document was written: this state counts as saved. The history stays. When the text
    // view's text was written while its edits are still pending, pass that text: taking exactly
    // it in later keeps the document saved.
    void markSaved(const QString& pendingText = QString());

    // The document differs from its file in a way the history does not hold (work restored
    // from a recovery copy): no state of the history counts as saved.
    void markUnsaved();

    // Changes the program does not hold in its cells yet (the text view being edited) count as
    // unsaved until they are taken in or thrown away.
    void setPendingChanges(bool pending);

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    void undo();
    void redo();

    bool isModified() const;

    // What the history holds, in bytes, for the benchmark.
    std::size_t historyBytes() const;

signals:
    // Cells first..last changed their tags or marks; their captions and places did not.
    void cellsChanged(int first, int last);
    // The rubies over cells first..last changed: added, removed, or a mora's tag.
    void rubyChanged(int first, int last);
    // The cells were rebuilt: every cell may have changed.
    void documentReset();
    // The current cell was moved by undo or redo.
    void cursorMoved();
    void modifiedChanged(bool modified);
    // canUndo or canRedo may have changed.
    void historyChanged();

private:
    // A cell's tag and mark; with `mora` >= 1 a mora's tag (cell: its base's first cell);
    // with kRubyChange a ruby put or taken away (cell: into rubyChanges_).
    static constexpr std::int32_t kRubyChange = -2;
    struct CellChange {
        std::int32_t cell;
        std::int32_t oldTag; // see encodeTag
        std::int32_t newTag;
        std::int32_t mora = -1;
        CellMark oldMark = CellMark::NoTag;
        CellMark newMark = CellMark::NoTag;
    };
    struct RubyChange {
        std::optional<Ruby> before;
        std::optional<Ruby> after;
    };
    struct Step {
        std::uint32_t firstChange; // into changes_
        std::uint32_t changeCount;
        // Into texts_ for a text step (>= 0), into contents_ for a content step (-2 - index).
        std::int32_t text = -1;
        std::int32_t oldCursor;
        std::int32_t newCursor;
        std::int32_t joinKind = 0; // setTagJoining's kind, 0 for every other step
        std::int32_t oldMora = 0;
        std::int32_t newMora = 0;
    };
    struct TextChange {
        QString before;
        QString after;
    };
    // Cells from firstCell and rubies from firstRuby (indices into the vectors as they stand on
    // each side) differ; everything before them is the same, everything after them too, its cell
    // numbers moved by the difference in length.
    struct ContentChange {
        std::int32_t firstCell = 1;
        std::vector<CellText> cellsBefore;
        std::vector<CellText> cellsAfter;
        std::int32_t firstRuby = 0;
        std::vector<Ruby> rubiesBefore;
        std::vector<Ruby> rubiesAfter;
        QStringList metadataBefore;
        QStringList metadataAfter;
        QStringList problemsBefore;
        QStringList problemsAfter;
        std::int32_t rubyLinesAtBefore = 0;
        std::int32_t rubyLinesAtAfter = 0;
    };

    std::int32_t encodeTag(const QString& tag);
    QString decodeTag(std::int32_t code) const;
    void apply(const Step& step, bool forward);
    void applyContent(const ContentChange& change, bool forward);
    void truncateRedo();
    void restoreCursor(int cursor, int mora);
    // Opens a step for a change unless one is open; true when it did (the caller ends it).
    bool openChange();
    void noteRubyRange(int first, int last);
    void putRuby(const std::optional<Ruby>& take, const std::optional<Ruby>& put);
    void recordRubyChange(std::optional<Ruby> before, std::optional<Ruby> after);
    void updateModified();
    // `mora` is -1 for a cell's own tag, as in CellChange.
    bool joinsLastStep(int index, int mora, int kind) const;
    void dropLastStep();

    LyricsDocument& doc_;
    std::vector<Step> steps_;
    std::vector<CellChange> changes_;
    std::vector<TextChange> texts_;
    std::vector<ContentChange> contents_;
    std::vector<RubyChange> rubyChanges_;
    // Tags that do not read back from their milliseconds as the same text ("[00:75:00]").
    std::vector<QString> oddTags_;
    std::size_t position_ = 0; // steps before it are done
    // The position that matches the file; -1 when no position does any more.
    std::ptrdiff_t savedPosition_ = 0;
    bool pending_ = false;
    QString savedPendingText_;
    bool lastModified_ = false;
    // The newest step may still be joined: set by setTagJoining, cleared by everything else.
    bool joinOpen_ = false;

    int depth_ = 0;
    Step open_{};
    int firstChanged_ = 0;
    int lastChanged_ = 0;
    int firstRuby_ = 0;
    int lastRuby_ = 0;
};

} // namespace utamark
