#pragma once

// The cutting grid: lines every cell size c, shifted by the offset o.

// ((p - o) div c) * c + o, div truncating toward zero: points left of or above the offset fall
// into the first cell.
int Snap(int p, int o, int c);

// Start and length of a selection dragged along one axis from the anchor cell's edge to the
// pointer's snapped cell edge: the anchor cell is included only when dragging right or down.
struct TDragSpan {
    int Start = 0;
    int Length = 0;
    friend bool operator==(const TDragSpan&, const TDragSpan&) = default;
};
TDragSpan DragSpan(int anchor, int pointerCell, int c);

// Edge of the nearest cell of the grid with offset o for a selection edge at e (half a cell rounds
// up for positive values).
int NearestCellEdge(int e, int o, int c);
