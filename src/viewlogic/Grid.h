#pragma once

// The cutting grid: cells of size c every c + s pixels (s, the spacing between cells, at least 0),
// shifted by the offset o. With s = 0 the cells touch.

// The start of the cell that p falls in: ((p - o) div (c + s)) * (c + s) + o, div truncating toward
// zero. Points left of or above the offset fall into the first cell; a point in the gap after a cell
// belongs to that cell.
int Snap(int p, int o, int c, int s = 0);

// Start and length of a selection dragged along one axis from the anchor cell to the pointer's cell
// (both cell starts): whole cells and the gaps between them. The anchor cell is included only when
// dragging right or down; dragging left or up selects from the pointer's cell to the cell before the
// anchor.
struct TDragSpan {
    int Start = 0;
    int Length = 0;
    friend bool operator==(const TDragSpan&, const TDragSpan&) = default;
};
TDragSpan DragSpan(int anchor, int pointerCell, int c, int s = 0);

// Start of the nearest cell of the grid with offset o for a selection edge at e (half a pitch rounds
// up for positive values).
int NearestCellEdge(int e, int o, int c, int s = 0);
