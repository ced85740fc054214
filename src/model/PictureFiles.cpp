#include "PictureFiles.h"

#include "AtomicFile.h"
#include "BmpCodec.h"
#include "Exception.h"
#include "FileStream.h"
#include "Varove.h"
#include "VarovestreamWriter.h"

TPicture ReadBmpPicture(const std::string& path) {
    TFileStream stream(path, TFileMode::fmOpenRead);
    TBitmap pixels;
    TBitmap alpha;
    ReadBmp(stream, pixels, &alpha);
    return TPicture(std::move(pixels), std::move(alpha));
}

TPicture ReadPngPicture(const std::string& path) {
    TBitmap pixels;
    TBitmap alpha;
    TVAROVE png;
    png.SetImage(&pixels);
    png.SetABmp(&alpha);
    png.LoadFromFile(path);
    // The codec stops quietly at the end of a truncated file; a file that ended before any image
    // data holds no picture.
    if (pixels.Empty()) {
        throw EInvalidGraphic("The PNG file \"" + path + "\" holds no picture");
    }
    return TPicture(std::move(pixels), png.HasAlpha ? std::move(alpha) : TBitmap());
}

void WriteBmpPicture(const TPicture& picture, TStream& stream) {
    // BMP has no transparent colour: the same transparency goes into the file as alpha.
    const TBitmap colourAlpha = picture.TransparentColorAsAlpha();
    const TBitmap* alpha = picture.HasAlpha()    ? &picture.Alpha()
                           : colourAlpha.Empty() ? nullptr
                                                 : &colourAlpha;
    WriteBmp(picture.Pixels(), stream, alpha);
}

void WritePngPicture(const TPicture& picture, TStream& stream) {
    // What the graphic object hands the writer with every setting at its default.
    TVAROVEWriteStream writer;
    writer.AlphaBitmap = picture.HasAlpha() ? &picture.Alpha() : nullptr;
    writer.SaveToStream(picture.Pixels(), stream);
}

void WriteBmpPicture(const TPicture& picture, const std::string& path) {
    WriteFileAtomically(path, [&](TStream& stream) { WriteBmpPicture(picture, stream); });
}

void WritePngPicture(const TPicture& picture, const std::string& path) {
    WriteFileAtomically(path, [&](TStream& stream) { WritePngPicture(picture, stream); });
}
