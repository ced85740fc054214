/*
 * Picks the cells an export writes. ChooseCells walks the grid layout row by row, leaves out
 * partial or empty cells as asked, names each cell and refuses a repeated name, and when trimming
 * shrinks the cell to VisibleBounds over one alpha plane prepared for the whole sheet. In that
 * plane kAlphaTransparent marks a fully transparent pixel.
 */
#include "SheetCells.h"

#include <unordered_set>

#include "AlphaPlane.h"
#include "EmptyCell.h"

namespace {

bool RowVisible(const uint8_t* row, int left, int right) {
    for (int x = left; x < right; ++x) {
        if (row[x] != kAlphaTransparent) {
            return true;
        }
    }
    return false;
}

}  // namespace

TRect VisibleBounds(const TBitmap* alpha, const TRect& rect) {
    if (alpha == nullptr) {
        return rect;
    }
    int top = rect.Top;
    // Skips fully transparent rows from the top; reaching rect.Bottom means the rect shows
    // nothing.
    while (top < rect.Bottom && !RowVisible(alpha->ScanLine(top), rect.Left, rect.Right)) {
        ++top;
    }
    if (top == rect.Bottom) {
        return TRect{};
    }
    int bottom = rect.Bottom;
    // This loop needs no bound: row top is visible, so the scan stops there at the latest.
    while (!RowVisible(alpha->ScanLine(bottom - 1), rect.Left, rect.Right)) {
        --bottom;
    }
    // left and right start crossed, so each row scans only the columns still outside the box found
    // so far and stops at its first visible pixel from either side.
    int left = rect.Right;
    int right = rect.Left;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = alpha->ScanLine(y);
        for (int x = rect.Left; x < left; ++x) {
            if (row[x] != kAlphaTransparent) {
                left = x;
                break;
            }
        }
        for (int x = rect.Right - 1; x >= right; --x) {
            if (row[x] != kAlphaTransparent) {
                right = x + 1;
                break;
            }
        }
    }
    return TRect{left, top, right, bottom};
}

TChosenCells ChooseCells(const TPicture& sheet, const TCellChoice& choice) {
    const TCellNameTemplate names(choice.NameTemplate);
    if (!IsValidSheetGrid(choice.Grid)) {
        throw Exception(USER_TEXT("SheetGrid", "the grid's cell size, offset or spacing is out of range"));
    }
    const TSheetLayout layout(choice.Grid, sheet.Width(), sheet.Height());
    if (layout.CellCount() > kMaxCellFiles) {
        throw Exception(
            USER_TEXT("SheetSlice",
                      "the grid cuts the picture into %1 cells; at most %2 files are written at once")
                .Arg(std::to_string(layout.CellCount()))
                .Arg(std::to_string(kMaxCellFiles)));
    }
    // Trimming looks at alpha only; a transparent colour is turned into alpha once for the sheet.
    const TBitmap colourAlpha =
        choice.Trim && !sheet.HasAlpha() ? sheet.TransparentColorAsAlpha() : TBitmap();
    // Without trimming, colourAlpha is the default bitmap; when it is empty, alpha is nullptr and
    // VisibleBounds keeps the whole cell.
    const TBitmap* alpha = sheet.HasAlpha() ? &sheet.Alpha() : colourAlpha.Empty() ? nullptr : &colourAlpha;

    TChosenCells chosen;
    std::unordered_set<std::string> taken;
    for (int64_t row = 0; row < layout.Rows(); ++row) {
        for (int64_t column = 0; column < layout.Columns(); ++column) {
            if (!layout.IsWhole(row, column) && !choice.Partial) {
                ++chosen.PartialLeftOut;
                continue;
            }
            const TRect cell = layout.CellInside(row, column);
            if (choice.SkipEmpty && IsEmptyCell(sheet, cell)) {
                ++chosen.EmptySkipped;
                continue;
            }
            // The index counts every grid position, skipped cells included: in a 4-column grid,
            // row 1, column 2 is index 6.
            std::string name = names.Format({choice.SheetName, row, column, row * layout.Columns() + column});
            if (choice.Extension) {
                name = CellFileName(name, *choice.Extension);
            }
            // Names are compared after the extension is added, so "a" and "a.png" collide when
            // both become "a.png".
            if (!taken.insert(name).second) {
                throw Exception(USER_TEXT("SheetSlice",
                                          "the name template \"%1\" gives more than one cell the "
                                          "name \"%2\"; use {index}, or {row} and {col}")
                                    .Arg(choice.NameTemplate)
                                    .Arg(name));
            }
            TRect rect = cell;
            if (choice.Trim) {
                rect = VisibleBounds(alpha, cell);
                if (rect.Width() <= 0) {
                    rect = TRect{cell.Left, cell.Top, cell.Left + 1, cell.Top + 1};
                }
            }
            chosen.Cells.push_back({std::move(name), cell, rect});
        }
    }
    return chosen;
}
