#pragma once

#include <cstdint>

#include "Bitmap.h"
#include "Picture.h"

// A copy of a picture made a few rows at a time, so that copying a huge picture never holds up the
// thread that owns it for long. Between the steps the picture may be shown, and changed when the copy
// is told of each change (Resume): the rows copied so far always equal the picture's.
class TSlicedPictureCopy {
public:
    // Makes room for the copy; its memory is committed only as rows are copied.
    explicit TSlicedPictureCopy(const TPicture& source);

    // Copies the next rows, about maxBytes of pixels and alpha, at least one row; true once the copy
    // is whole.
    bool CopyMore(const TPicture& source, int64_t maxBytes);
    bool Whole() const { return nextRow_ >= pixels_.Height(); }
    // The source changed from row firstChangedRow on: those rows are copied again. False when the
    // change altered what the copy was made for (size, pixel format, palette, form of transparency):
    // the copy is worthless then.
    bool Resume(const TPicture& source, int firstChangedRow);

    // The whole copy, for any thread; the object is then empty.
    TPicture Take();

private:
    TBitmap pixels_;
    TBitmap alpha_;
    int nextRow_ = 0;
};
