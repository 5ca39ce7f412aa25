#pragma once
// Shifting time tags that are already in the document: the arithmetic of the tag-adjust dialog
// and of `utamark-cli shift`, over the cells and over the text view's text.

#include "lyrics/documenteditor.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace utamark {

// The single-tag spin's unit for a field of the adjusted row: 6 minutes, 7 seconds,
// 8 hundredths; none for any other field.
int FieldUnitMsec(int field);

// One unit up or down from `msec`, clamped to 00:00:00..99:59:99.
int StepTagMsec(int msec, int field, bool up);

// The shift the dialog may apply to a base tag: moved towards 0 in steps of 10 until the base
// plus the shift lies within 00:00:00..99:59:99. Guarding both ends keeps the current tag from
// being clamped, so every tag in scope stays at its base value plus the shift.
int GuardShift(int baseMsec, int shift);

// Moves the tag of every tagged cell in the range by `deltaMsec`, clamped, as one undo step.
// Cells without a tag never get one. `mark` gives each tagged cell the new-tag colour. Returns
// how many tags the clamping held at 00:00:00 or 99:59:99 short of the move.
int ShiftCellTags(DocumentEditor& edits, CellRange range, std::int64_t deltaMsec, bool mark);

// Maps every tag of the document, the morae of the readings with them, through `map` (ms to
// ms, rounded to the nearest hundredth) as one undo step: the timing of one recording carried
// onto another's time. Cells without a tag never get one. Returns how many tags were clamped
// to 00:00:00..99:59:99 short of where `map` put them.
int MapAllTags(DocumentEditor& edits, const std::function<double(double)>& map);

// The tags of a range of cells as they were when a shift began. A shift is always applied to
// these, never to tags an earlier shift of the same session has already clamped, so that
// shifting back or by 0 restores them exactly.
struct CellTagSnapshot {
    CellRange range;
    std::vector<QString> tags; // one per cell of the range, "" for none
    // The timed morae (after the first) of the readings whose base starts in the range.
    struct MoraTag {
        int firstCell;
        int mora;
        QString tag;
    };
    std::vector<MoraTag> morae;
};
CellTagSnapshot SnapshotCellTags(const LyricsDocument& doc, CellRange range);

// Sets every tagged cell of the snapshot to its tag then plus `shiftMsec`, clamped (its tag then
// exactly when the shift is 0), as one undo step. `mark` as for ShiftCellTags.
void ShiftCellTagsFrom(DocumentEditor& edits, const CellTagSnapshot& from, std::int64_t shiftMsec,
                       bool mark);

// A tag to write into the text: ten characters at `position`, the same length as the tag there.
struct TagReplacement {
    qsizetype position = 0;
    QString tag;
};

// The span [start, end) of the text's line (lines ended by "\n") that holds `position`.
struct TextSpan {
    qsizetype start = 0;
    qsizetype end = 0;
};
TextSpan LineSpanAt(QStringView text, qsizetype position);

// The replacements that move every well-formed tag beginning in `span` by `deltaMsec`, clamped;
// tags that would not change are left out. The scan goes on after each tag, so a tag typed right
// after another one moves too. Every replacement has the length of the tag it replaces: no
// position in the text moves.
std::vector<TagReplacement> ShiftTextTags(QStringView text, TextSpan span, std::int64_t deltaMsec);

// The replacements that turn `current` into `original` with every well-formed tag beginning in
// `span` moved by `shiftMsec`, clamped; `current` is `original` after earlier shifts (the same
// length, tags in the same places). Only tags that differ from `current` are listed.
std::vector<TagReplacement> ShiftTextTagsFrom(QStringView original, QStringView current,
                                              TextSpan span, std::int64_t shiftMsec);

} // namespace utamark
