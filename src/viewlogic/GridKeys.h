#pragma once

#include "SheetGrid.h"

// A selection of whole cells moved and resized from the keyboard. X = -1 means no selection.
struct TCellSelection {
    int X = -1;
    int Y = -1;
    int Wd = 0;
    int Ht = 0;
    bool None() const { return X == -1; }
    friend bool operator==(const TCellSelection&, const TCellSelection&) = default;
};

enum class TSelectionKey {
    Left,
    Right,
    Up,
    Down,
    RowStart,  // Home: the first cell of the row
    RowEnd,    // End: the last cell of the row
    First,     // Ctrl+Home: the first cell
};

// The selection after key on the grid laid over the picture. Arrows move it by one cell, keeping its
// size; with grow (Shift), Right and Down add a column or row of cells, Left and Up take one away (never
// the last). RowStart and RowEnd keep the size and row. Without a selection every key selects the first
// cell. The selection stays on the picture's cells: a move or growth past them changes nothing.
TCellSelection KeySelection(const TCellSelection& selection, TSelectionKey key, bool grow,
                            const TSheetLayout& layout);
