/*
 * Connects the BMP and PNG codecs to the picture model. Readers let the codec fill a pixel bitmap
 * and an alpha bitmap, then build a TPicture, which checks the plane and folds in any transparent
 * colour. Writers hand the codec either the alpha plane or pixels carrying a transparent colour.
 * Every path writer goes through WriteFileAtomically with the stream writer of the same format, so
 * file and stream forms write the same bytes. ReadPictureOfKind and WritePictureOfKind dispatch on
 * the file kind and refuse Other.
 */
#include "PictureFiles.h"

#include <functional>
#include <stdexcept>

#include "AtomicFile.h"
#include "BmpCodec.h"
#include "Exception.h"
#include "FileStream.h"
#include "Varove.h"
#include "VarovestreamWriter.h"

namespace {

// The codec stops quietly at the end of truncated data; data that ended before any image data holds
// no picture.
TPicture ReadPng(const std::string& source, const std::function<void(TVAROVE&)>& load) {
    TBitmap pixels;
    TBitmap alpha;
    TVAROVE png;
    // png keeps pointers to these two bitmaps, which live in this frame until after the picture is
    // built.
    png.SetImage(&pixels);
    png.SetABmp(&alpha);
    load(png);
    if (pixels.Empty()) {
        throw EInvalidGraphic("The PNG " + source + " holds no picture");
    }
    // The alpha bitmap is used only when the codec reports alpha; otherwise a transparent colour
    // the codec set on the pixels is the picture's transparency.
    return TPicture(std::move(pixels), png.HasAlpha ? std::move(alpha) : TBitmap());
}

// What the graphic object hands the writer with every other setting at its default, and what a file
// held besides its picture when extras names it.
void WritePng(const TPicture& picture, TStream& stream, TPNGFilterType filter, TPngTimeStamp stamp,
              const TPngFileExtras* extras) {
    TVAROVEWriteStream writer;
    // Without a plane the writer gets none, and a transparent colour on the pixels goes out as the
    // codec writes it.
    writer.AlphaBitmap = picture.HasAlpha() ? &picture.Alpha() : nullptr;
    writer.FilterType = filter;
    // Without a time of its own the writer writes no tIME.
    writer.UseSystemTime = stamp == TPngTimeStamp::Now;
    // Without extras the writer keeps its own defaults for comment, gamma and physical size.
    if (extras) {
        writer.Comment = extras->Comment;
        writer.Gamma = extras->Gamma;
        writer.UnitSpecifier = extras->Unit;
        writer.PixelsPerUnitX = extras->PixelsPerUnitX;
        writer.PixelsPerUnitY = extras->PixelsPerUnitY;
    }
    writer.SaveToStream(picture.Pixels(), stream);
}

}  // namespace

TPicture ReadBmpPicture(const std::string& path, TBmpUnmaskedAlpha unmasked) {
    TFileStream stream(path, TFileMode::fmOpenRead);
    return ReadBmpPicture(stream, unmasked);
}

TPicture ReadBmpPicture(TStream& stream, TBmpUnmaskedAlpha unmasked) {
    TBitmap pixels;
    TBitmap alpha;
    // An alpha the reader leaves empty, or wholly opaque, is dropped by the TPicture constructor.
    ReadBmp(stream, pixels, &alpha, unmasked);
    return TPicture(std::move(pixels), std::move(alpha));
}

TPicture ReadPngPicture(const std::string& path) {
    // The first argument only names the source in the error, as in: The PNG file "a.png" holds no
    // picture.
    return ReadPng("file \"" + path + "\"", [&](TVAROVE& png) { png.LoadFromFile(path); });
}

TPicture ReadPngPicture(const std::string& path, TPngFileExtras& extras) {
    TPicture picture = ReadPng("file \"" + path + "\"", [&](TVAROVE& png) {
        png.LoadFromFile(path);
        // Reset before filling, so an extras reused from an earlier file keeps nothing of it.
        extras = TPngFileExtras();
        // The reader ends every comment chunk's text with a line break.
        extras.Comment =
            png.Comment.ends_with("\r\n") ? png.Comment.substr(0, png.Comment.size() - 2) : png.Comment;
        extras.Gamma = png.Gamma;
        extras.Unit = png.UnitSpecifier;
        extras.PixelsPerUnitX = png.PixelsPerUnitX;
        extras.PixelsPerUnitY = png.PixelsPerUnitY;
    });
    // Runs only after the codec read succeeded, reopening the file for header fields and chunks
    // the codec does not report.
    FindLostPngChunks(path, extras);
    return picture;
}

TPicture ReadPngPicture(TStream& stream) {
    return ReadPng("data", [&](TVAROVE& png) { png.LoadFromStream(stream); });
}

void WriteBmpPicture(const TPicture& picture, const std::string& path) {
    WriteFileAtomically(path, [&](TStream& stream) { WriteBmpPicture(picture, stream); });
}

void WriteBmpPicture(const TPicture& picture, TStream& stream) {
    // BMP has no transparent colour: the same transparency goes into the file as alpha.
    const TBitmap colourAlpha = picture.TransparentColorAsAlpha();
    // The plane when there is one, else the colour made into a plane, else no alpha for an opaque
    // picture.
    const TBitmap* alpha = picture.HasAlpha()    ? &picture.Alpha()
                           : colourAlpha.Empty() ? nullptr
                                                 : &colourAlpha;
    WriteBmp(picture.Pixels(), stream, alpha);
}

void WritePngPicture(const TPicture& picture, const std::string& path) {
    WriteFileAtomically(path, [&](TStream& stream) { WritePngPicture(picture, stream); });
}

void WritePngPicture(const TPicture& picture, const std::string& path, const TPngFileExtras& extras) {
    WriteFileAtomically(
        path, [&](TStream& stream) { WritePng(picture, stream, gpfNone, TPngTimeStamp::Now, &extras); });
}

void WritePngPicture(const TPicture& picture, TStream& stream, TPNGFilterType filter, TPngTimeStamp stamp) {
    WritePng(picture, stream, filter, stamp, nullptr);
}

namespace {

[[noreturn]] void RefuseKind() {
    throw std::invalid_argument("the image plug-ins, not the codecs, read pictures of other kinds");
}

}  // namespace

TPicture ReadPictureOfKind(TPictureFileKind kind, const std::string& path, TBmpUnmaskedAlpha unmasked) {
    switch (kind) {
        case TPictureFileKind::Bmp:
            return ReadBmpPicture(path, unmasked);
        case TPictureFileKind::Png:
            return ReadPngPicture(path);
        case TPictureFileKind::Other:
            break;
    }
    // Reached for Other and for any value outside the enumeration, which falls out of the switch.
    RefuseKind();
}

void WritePictureOfKind(TPictureFileKind kind, const TPicture& picture, const std::string& path) {
    switch (kind) {
        case TPictureFileKind::Bmp:
            WriteBmpPicture(picture, path);
            return;
        case TPictureFileKind::Png:
            WritePngPicture(picture, path);
            return;
        case TPictureFileKind::Other:
            break;
    }
    // As in ReadPictureOfKind, Other and unlisted values fall through to the refusal.
    RefuseKind();
}
