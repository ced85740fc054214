#pragma once

#include "Bitmap.h"
#include "GldWriteStream.h"

// An encoder that reads a bitmap: SaveToStream binds the target and the bitmap and runs WriteStream.
class TGLDCustomGraphicWriteStream : public TGLDCustomWriteStream {
public:
    // Forwards progress to the source bitmap's progress event; never asks to stop.
    bool CallBackProc(int percent) override;
    // Encodes the whole image.
    virtual void WriteStream() = 0;

    // Nothing is flushed when WriteStream raises.
    void SaveToStream(const TBitmap& bitmap, TStream& stream);

    // Not owned; set by SaveToStream.
    const TBitmap* Bitmap = nullptr;
};
