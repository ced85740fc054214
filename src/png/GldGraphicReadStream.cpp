/*
 * Base of the bitmap decoders. LoadFromStream binds the reader, clears the per-image results and
 * runs the codec's ReadStream. CreateDIB shapes the bitmap from the fields the codec has filled by
 * then. Progress reaches the bitmap through CallBackProc, and the colour buffer lives for one load
 * only.
 */
#include "GldGraphicReadStream.h"

#include <utility>

#include "GldBitmapProgress.h"
#include "GldPixelFormat.h"

// Every graphic decoder looks for a MacBinary header unless it turns this off.
TGLDCustomGraphicReadStream::TGLDCustomGraphicReadStream() { CheckMacBinary = true; }

TGLDCustomGraphicReadStream::~TGLDCustomGraphicReadStream() = default;

bool TGLDCustomGraphicReadStream::CallBackProc(int percent) {
    if (Bitmap != nullptr) {
        ReportBitmapProgress(*Bitmap, percent, ProgressMessage);
    }
    return false;
}

void TGLDCustomGraphicReadStream::CreateDIB() {
    Bitmap->Clear();
    Bitmap->SetTransparent(false);
    // The bit count goes through RAVPixelFormat, so a count it does not list, such as 2, gives a
    // 24-bit bitmap.
    Bitmap->SetPixelFormat(RAVPixelFormat(BitCount));
    // The decoder writes the rows the file delivers and whitens the rest at its end.
    if (WritesEveryByte) {
        Bitmap->SetSizeForOverwrite(Width, Height);
    } else {
        Bitmap->SetSizeUnfilled(Width, Height);
    }
    // The buffer exists only if CreateColorBuf ran during this load, since the end of each load
    // frees it.
    if (colorBuf_) {
        Bitmap->SetPalette(CreatePaletteHandle(colorBuf_.get(), PaletteCount).ToEntries());
    }
}

void TGLDCustomGraphicReadStream::LoadFromStream(TBitmap& bitmap, TStream& stream, int64_t size) {
    // The change event is moved out so that resizing and palette changes while decoding fire
    // nothing; finish moves it back on both paths.
    TNotifyEvent savedOnChange = std::move(bitmap.OnChange);
    bitmap.OnChange = nullptr;
    const auto finish = [&] {
        FlushStream();
        FreeColorBuf();
        bitmap.OnChange = std::move(savedOnChange);
    };
    try {
        SetLoadStream(stream, size);
        Bitmap = &bitmap;
        // The results are reset before ReadStream so that values from an earlier load do not carry
        // over into this one.
        Comment.clear();
        WritesEveryByte = false;
        PaletteCount = 0;
        ResolutionUnit = 0;
        ResolutionX = 0;
        ResolutionY = 0;
        ReadStream();
    } catch (...) {
        // finish can throw too, since FlushStream repositions the source; its error is dropped so
        // that the rethrow carries the decoder's own exception.
        try {
            finish();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    // On success finish runs outside the try, so an error it raises reaches the caller.
    finish();
}

TGLDPalRGB* TGLDCustomGraphicReadStream::CreateColorBuf() {
    if (!colorBuf_) {
        // The buffer always has kMaxColorTableEntries entries, whatever PaletteCount says; later
        // calls return the same buffer.
        colorBuf_ = std::make_unique<TGLDPalRGB[]>(kMaxColorTableEntries);
    }
    return colorBuf_.get();
}

void TGLDCustomGraphicReadStream::FreeColorBuf() { colorBuf_.reset(); }
