#pragma once

#include "Bitmap.h"

// The palette a palette format gets when none is given: 1 bit black and white; 4 bits the
// 16 standard VGA colours; 8 bits a 6 x 6 x 6 colour cube followed by 40 greys.
// Formats without palette give an empty table.
const TPaletteEntries& DefaultPalette(TPixelFormat format);

// The same palette, one shared by every bitmap that has it.
const TSharedPalette& SharedDefaultPalette(TPixelFormat format);
