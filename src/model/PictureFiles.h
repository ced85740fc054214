#pragma once

#include <string>

#include "BmpCodec.h"
#include "Picture.h"
#include "PictureFileKind.h"
#include "PngFileExtras.h"
#include "PngTypes.h"

class TStream;

// Picture files with their transparency. Each reader raises on any failure (EStreamError,
// EInvalidGraphic, EVAROVE); each file writer writes through a temporary file beside the target, so a
// failure leaves any previous file intact. The stream forms read and write the same bytes from the
// stream's position, for pictures that travel in memory (the clipboard).

// A BMP file; its alpha when it has an alpha mask, or as unmasked says for a 32-bit file without one.
TPicture ReadBmpPicture(const std::string& path, TBmpUnmaskedAlpha unmasked = TBmpUnmaskedAlpha::Unused);
TPicture ReadBmpPicture(TStream& stream, TBmpUnmaskedAlpha unmasked = TBmpUnmaskedAlpha::Unused);
// A PNG file; its alpha channel or palette alpha, or its single transparent colour.
TPicture ReadPngPicture(const std::string& path);
TPicture ReadPngPicture(TStream& stream);
// The same, with what the file holds besides the picture.
TPicture ReadPngPicture(const std::string& path, TPngFileExtras& extras);

// Opaque pictures in their own pixel format; pictures with transparency as 32-bit pixels with an
// alpha mask (a transparent colour becomes alpha there).
void WriteBmpPicture(const TPicture& picture, const std::string& path);
void WriteBmpPicture(const TPicture& picture, TStream& stream);
// Whether a PNG file says when it was written. Files that only hold pixels cut from another picture
// (cells) carry no time, so writing the same pixels again gives the same bytes.
enum class TPngTimeStamp { Now, None };

// PNG in the pixel format's own form (see the PNG writer) with the picture's alpha or transparent
// colour, every other setting at its default. The stream form may choose the rows' filter (gpfJust:
// the best for each row, smaller and often quicker for pictures that other programs read at once).
void WritePngPicture(const TPicture& picture, const std::string& path);
void WritePngPicture(const TPicture& picture, TStream& stream, TPNGFilterType filter = gpfNone,
                     TPngTimeStamp stamp = TPngTimeStamp::Now);
// The same, with the comment, gamma and physical size of extras.
void WritePngPicture(const TPicture& picture, const std::string& path, const TPngFileExtras& extras);

// The file at path read or written by the codec of kind, which must be one of the writable kinds
// (Other raises std::invalid_argument: the image plug-ins read those).
TPicture ReadPictureOfKind(TPictureFileKind kind, const std::string& path,
                           TBmpUnmaskedAlpha unmasked = TBmpUnmaskedAlpha::Unused);
void WritePictureOfKind(TPictureFileKind kind, const TPicture& picture, const std::string& path);
