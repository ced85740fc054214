#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "GldReadStream.h"
#include "Sfunc.h"

// A decoder that fills a bitmap: LoadFromStream binds the source and the bitmap and runs
// ReadStream; the results are the public fields.
class TGLDCustomGraphicReadStream : public TGLDCustomReadStream {
public:
    TGLDCustomGraphicReadStream();
    ~TGLDCustomGraphicReadStream() override;

    // Forwards progress to the target bitmap's progress event; never asks to stop.
    bool CallBackProc(int percent) override;
    // Decodes the whole image.
    virtual void ReadStream() = 0;
    // Empties the target bitmap and gives it the pixel format of BitCount, Width x Height and,
    // when the colour buffer exists, the palette of its first PaletteCount entries. Its pixels are
    // left unwritten (zero): the decoder whitens what the file did not fill when it ends.
    virtual void CreateDIB();

    // The bitmap's change event is silenced while decoding. Afterwards, also when ReadStream
    // raises: the source stands behind the last byte consumed and the colour buffer is freed.
    void LoadFromStream(TBitmap& bitmap, TStream& stream, int64_t size);

    // The 256-entry colour buffer, allocated on first call.
    TGLDPalRGB* CreateColorBuf();
    void FreeColorBuf();
    TGLDPalRGB* ColorBuf() const { return colorBuf_.get(); }

    std::string Comment;
    int Width = 0;
    int Height = 0;
    // 1, 4, 8, 15, 16, 24 or 32.
    int BitCount = 0;
    // Meaning set by the codec.
    int SourceBitDepth = 0;
    int PaletteCount = 0;
    uint8_t ResolutionUnit = 0;
    uint32_t ResolutionX = 0;
    uint32_t ResolutionY = 0;
    // Not owned; set by LoadFromStream.
    TBitmap* Bitmap = nullptr;
    // Set by a decoder that writes every byte of every row of the bitmap, padding included, or keeps
    // what it wrote with KeepRowsZeroRest: CreateDIB then leaves the bytes undefined instead of zero.
    bool WritesEveryByte = false;
    // Handed to the progress event; nothing in the codec sets it.
    std::string ProgressMessage;

private:
    std::unique_ptr<TGLDPalRGB[]> colorBuf_;
};
