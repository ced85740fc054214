#include "GldGraphicWriteStream.h"

#include "GldBitmapProgress.h"

bool TGLDCustomGraphicWriteStream::CallBackProc(int percent) {
    if (Bitmap != nullptr) {
        // The event's sender is the bitmap being saved; the save itself does not change it.
        ReportBitmapProgress(const_cast<TBitmap&>(*Bitmap), percent, ProgressMessage);
    }
    return false;
}

void TGLDCustomGraphicWriteStream::SaveToStream(const TBitmap& bitmap, TStream& stream) {
    SetWriteStream(stream);
    Bitmap = &bitmap;
    WriteStream();
    FlushStream();
}
