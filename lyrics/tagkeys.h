#pragma once
// Tag entry by keyboard: while the media plays, a key stores the time the current-time label
// shows into the current cell and moves on; the other keys move through the cells and take
// the player to the tag of the cell reached.

#include "lyrics/documenteditor.h"
#include "lyrics/tagskip.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace utamark {

// The key codes the tag keys are known by.
namespace vk {
inline constexpr int Back = 8;
inline constexpr int Return = 13;
inline constexpr int Space = 32;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Delete = 46;
} // namespace vk

// The code of a Qt key among the tag keys, or 0.
int TagKeyFromQt(int qtKey);

// The tag the keys stand on: the current cell's, or on a base with a ruby the current mora's
// (the first mora's is the cell's own). Setting it gives a cell `mark`; a mora has none.
QString CurrentStopTag(const LyricsDocument& doc);
void SetCurrentStopTag(DocumentEditor& edits, const QString& tag, CellMark mark);

// Each key that changes a tag is one undo step, taken with the current cell it moved to.
class TagKeys {
public:
    explicit TagKeys(DocumentEditor& edits) : edits_(edits), doc_(edits.document()) {}

    // Milliseconds added to every tag entered (the input correction of the settings).
    int inputCorrection = 0;
    // Cells that Space and Enter pass on their way forward, left without a tag.
    TagSkip skip = TagSkip::None;

    // The position the current-time read-out shows, in ms: a tag key stores it (as ShownMsec
    // rounds it) plus the input correction.
    std::function<std::int64_t()> currentTimeMsec;
    // Moves the player to a tag's time; an empty tag moves nothing.
    std::function<void(const QString& tag)> seekToTag;
    // Moves the player to a time in seconds.
    std::function<void(double seconds)> seekTo;

    // Acts on one key; other codes do nothing. CurrentLine follows every move: the view places
    // its rows from it.
    void HandleTagKey(int key);

private:
    void tagStep();
    void clearStep();
    void seekStep();
    void nextLine();
    // From the current cell on, the cells not sung on a beat of their own lose any tag they had
    // and are passed; the line-end cell stops it.
    void passUnsungCells();
    // On a base with a ruby each mora is a stop: these step through them and return false when
    // the current one is the first (back) or the last (forward).
    bool moraBack();
    bool moraForward();
    // Back to the previous cell; on a ruby's base that is its first cell, at its last mora.
    void cellBack();
    // The ruby whose base starts at the current cell, or nullptr.
    const Ruby* currentRuby() const;

    DocumentEditor& edits_;
    LyricsDocument& doc_;
};

} // namespace utamark
