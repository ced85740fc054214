#pragma once

#include <string>

#include "Bitmap.h"

// Reports a codec's progress percent to the bitmap's progress event: stage starting for 0,
// running for 1..99, ending (as 100) for anything else.
void ReportBitmapProgress(TBitmap& bitmap, int percent, const std::string& message);
