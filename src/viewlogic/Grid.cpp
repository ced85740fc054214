#include "Grid.h"

#include <algorithm>
#include <cstdint>

// Formed in 64 bits: offsets, cells and spacing each lie within the window's ranges, their sums may not.
int Snap(int p, int o, int c, int s) {
    const int64_t pitch = int64_t(c) + s;
    return int(((int64_t(p) - o) / pitch) * pitch + o);
}

TDragSpan DragSpan(int anchor, int pointerCell, int c, int s) {
    const int64_t end = pointerCell < anchor ? int64_t(anchor) - s : int64_t(pointerCell) + c;
    const int start = std::min(pointerCell, anchor);
    return {start, int(end - start)};
}

int NearestCellEdge(int e, int o, int c, int s) {
    const int64_t pitch = int64_t(c) + s;
    return int(((int64_t(e) + pitch / 2 - o) / pitch) * pitch + o);
}
