#pragma once

#include "Picture.h"
#include "SheetGrid.h"

// An empty cell holds nothing worth a file of its own: every pixel fully transparent, or every pixel
// the same colour with the same opacity (a background). rect lies inside the sheet.
bool IsEmptyCell(const TPicture& sheet, const TRect& rect);
