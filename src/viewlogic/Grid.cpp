#include "Grid.h"

#include <algorithm>

int Snap(int p, int o, int c) { return ((p - o) / c) * c + o; }

TDragSpan DragSpan(int anchor, int pointerCell, int c) {
    const int end = pointerCell < anchor ? anchor : pointerCell + c;
    const int start = std::min(pointerCell, anchor);
    return {start, end - start};
}

int NearestCellEdge(int e, int o, int c) { return ((e + c / 2 - o) / c) * c + o; }
