/*
 * Gathers the status bar's figures from a document. The pointer is mapped from display to picture
 * pixels and, when the grid is valid, to a cell. The selection's extent is counted in cells.
 */
#include "StatusFacts.h"

#include <algorithm>

#include "Document.h"
#include "ViewGeometry.h"

namespace {

std::optional<int64_t> CellOnAxis(const TSheetAxis& axis, int p) {
    // Extent is exclusive; points before the first cell's Start fall in the margin and get no
    // cell.
    if (p < axis.Start || p >= axis.Extent) {
        return std::nullopt;
    }
    // The gap after a cell belongs to it: with Start 2 and Pitch 18, p = 21 gives (21 - 2) / 18 =
    // 1.
    const int64_t k = (p - axis.Start) / axis.Pitch;
    // Points past the last counted cell but before Extent have no cell.
    if (k >= axis.Count) {
        return std::nullopt;
    }
    return k;
}

}  // namespace

std::optional<TCellPlace> CellAt(const TSheetLayout& layout, int px, int py) {
    if (px < 0 || py < 0) {
        return std::nullopt;
    }
    const auto column = CellOnAxis(layout.Across(), px);
    const auto row = CellOnAxis(layout.Down(), py);
    if (!column || !row) {
        return std::nullopt;
    }
    // Reading order: with 8 columns, row 2 and column 3 give index 19.
    return TCellPlace{*column, *row, *row * layout.Columns() + *column};
}

int64_t CellsSpanned(int length, int cell, int spacing) {
    if (length <= 0 || cell <= 0) {
        return 0;
    }
    const int64_t pitch = int64_t(cell) + std::max(spacing, 0);
    // Cell k starts at k * pitch; the selection reaches into every cell that starts before its end.
    return (int64_t(length) + pitch - 1) / pitch;
}

TStatusFacts StatusFactsOf(const TDocument& document, std::optional<TPoint> displayPointer) {
    TStatusFacts facts;
    const TPicture& picture = document.Current();
    const int bits = PixelFormatBits(picture.PixelFormat());
    // Formats of up to 8 bits always index a palette.
    facts.Picture = {picture.Width(), picture.Height(), bits, bits <= 8, picture.HasTransparency()};
    facts.CellWd = document.CellWd();
    facts.CellHt = document.CellHt();
    facts.ZoomExp = document.ZoomExp();
    const TSheetGrid& grid = document.Grid();
    if (displayPointer) {
        const double scale = DisplayScale(document.ZoomExp());
        const int px = DisplayToPicture(displayPointer->X, scale);
        const int py = DisplayToPicture(displayPointer->Y, scale);
        // A pointer over the view but outside the picture yields no pointer facts.
        if (px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height()) {
            std::optional<TCellPlace> cell;
            // With an invalid grid the pointer is still reported, without a cell.
            if (IsValidSheetGrid(grid)) {
                cell = CellAt(TSheetLayout(grid, picture.Width(), picture.Height()), px, py);
            }
            facts.Pointer = TPointerFacts{px, py, cell};
        }
    }
    if (document.Selected()) {
        facts.Selection = TSelectionFacts{document.SelX(),
                                          document.SelY(),
                                          document.SelWd(),
                                          document.SelHt(),
                                          CellsSpanned(document.SelWd(), grid.CellWd, grid.SpacingX),
                                          CellsSpanned(document.SelHt(), grid.CellHt, grid.SpacingY)};
    }
    return facts;
}
