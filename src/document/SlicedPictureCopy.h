#pragma once

#include <cstdint>

#include "Bitmap.h"
#include "Picture.h"

// A copy of a picture made a few rows at a time, so that copying a huge picture never holds up the
// thread that owns it for long: between the steps the picture may be shown, but not changed (a
// change makes the copy worthless; start a new one).
class TSlicedPictureCopy {
public:
    // Makes room for the copy; its memory is committed only as rows are copied.
    explicit TSlicedPictureCopy(const TPicture& source);

    // Copies the next rows, about maxBytes of pixels and alpha, at least one row; true once the copy
    // is whole.
    bool CopyMore(const TPicture& source, int64_t maxBytes);
    bool Whole() const { return nextRow_ >= pixels_.Height(); }

    // The whole copy, for any thread; the object is then empty.
    TPicture Take();

private:
    TBitmap pixels_;
    TBitmap alpha_;
    int nextRow_ = 0;
};
