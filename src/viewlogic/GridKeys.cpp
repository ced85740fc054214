/*
 * Moves and resizes a keyboard selection of cells, one axis at a time. KeySelection splits the
 * selection into a 64-bit span per axis and hands the affected span to Step or RowEnd, then joins
 * the spans again. Those helpers return the span unchanged when the result would leave the range
 * from the first cell's start to the last cell's end, so a key that would leave the cells does
 * nothing.
 */
#include "GridKeys.h"

#include <cstdint>

namespace {

// One axis of a selection: its start and length.
struct TSpan {
    int64_t Start = 0;
    int64_t Length = 0;
};

// LastEnd needs Count above zero; KeySelection returns before any call when an axis has no cells.
int64_t FirstStart(const TSheetAxis& axis) { return axis.CellStart(0); }
int64_t LastEnd(const TSheetAxis& axis) { return axis.CellEnd(axis.Count - 1); }

// Only the two ends are compared with the outer cell edges. Moves and growth of whole pitches keep
// the span on cell boundaries.
bool OnCells(const TSpan& span, const TSheetAxis& axis) {
    return span.Start >= FirstStart(axis) && span.Start + span.Length <= LastEnd(axis);
}

// The span after one step along its axis (step -1 or +1); the span as it was when the step leaves the
// cells.
TSpan Step(const TSpan& span, int step, bool grow, const TSheetAxis& axis) {
    TSpan next = span;
    if (grow) {
        // Growth changes the length alone. A result shorter than one cell is refused: with Cell 32
        // and spacing 0, shrinking a length of 32 gives 0, and the span stays.
        next.Length += step * axis.Pitch;
        if (next.Length < axis.Cell) {
            return span;
        }
    } else {
        next.Start += step * axis.Pitch;
    }
    return OnCells(next, axis) ? next : span;
}

TSpan RowEnd(const TSpan& span, const TSheetAxis& axis) {
    // Puts the span's end on the last cell's end and keeps its length. With Start 0, pitch 32 and
    // four cells, LastEnd is 128, so a span of length 64 moves to start 64.
    const TSpan next{LastEnd(axis) - span.Length, span.Length};
    return next.Start >= FirstStart(axis) ? next : span;
}

}  // namespace

TCellSelection KeySelection(const TCellSelection& selection, TSelectionKey key, bool grow,
                            const TSheetLayout& layout) {
    const TSheetAxis& across = layout.Across();
    const TSheetAxis& down = layout.Down();
    // With no cells on an axis there is nothing to select, not even a first cell.
    if (across.Count == 0 || down.Count == 0) {
        return selection;
    }
    if (selection.None()) {
        // Every key without a selection ends here, whatever it is.
        return {int(FirstStart(across)), int(FirstStart(down)), int(across.Cell), int(down.Cell)};
    }
    TSpan x{selection.X, selection.Wd};
    TSpan y{selection.Y, selection.Ht};
    switch (key) {
        case TSelectionKey::Left:
            x = Step(x, -1, grow, across);
            break;
        case TSelectionKey::Right:
            x = Step(x, 1, grow, across);
            break;
        case TSelectionKey::Up:
            y = Step(y, -1, grow, down);
            break;
        case TSelectionKey::Down:
            y = Step(y, 1, grow, down);
            break;
        case TSelectionKey::RowStart:
            x.Start = FirstStart(across);
            break;
        case TSelectionKey::RowEnd:
            x = RowEnd(x, across);
            break;
        case TSelectionKey::First:
            x.Start = FirstStart(across);
            y.Start = FirstStart(down);
            break;
    }
    return {int(x.Start), int(y.Start), int(x.Length), int(y.Length)};
}
