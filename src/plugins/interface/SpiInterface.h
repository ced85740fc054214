#pragma once

// The image plug-in interface, shared by the host and the plug-ins. A plug-in is a shared library
// with the extension ".spi" exporting the C functions declared below. Results travel in memory
// blocks (GlobalMemory.h) that the plug-in allocates and the host reads and frees.

#include <cstdint>

#include "GlobalMemory.h"

#define SPI_EXPORT __attribute__((visibility("default")))

// What GetPictureInfo reports about a picture.
struct SpiPictureInfo {
    int32_t left;  // position of the picture on its page, pixels
    int32_t top;
    int32_t width;      // pixels
    int32_t height;     // pixels
    uint16_t xDensity;  // pixels per inch; 0 when the file does not say
    uint16_t yDensity;
    int16_t colorDepth;  // bits per pixel as the file stores them
    HGLOBAL textInfo;    // the file's text (comments), or null; the host frees it
};

// The picture's pixels come as a device-independent bitmap: one block holding this header and the
// colour table (4-byte entries blue, green, red, 0; bit-field masks before it for compression 3),
// another holding the pixel rows, bottom row first, each padded to a multiple of 4 bytes.
struct SpiBitmapInfoHeader {
    uint32_t size;  // of this header: 40
    int32_t width;
    int32_t height;        // negative: top row first
    uint16_t planes;       // 1
    uint16_t bitCount;     // 1, 4, 8, 16, 24 or 32
    uint32_t compression;  // 0: none
    uint32_t imageSize;    // bytes of the pixel rows; may be 0 without compression
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t colorsUsed;  // 0: 2^bitCount entries for 8 bits or fewer, none above
    uint32_t colorsImportant;
};
static_assert(sizeof(SpiBitmapInfoHeader) == 40, "the header has the layout of the file format");

// A picture with transparency may come as 32-bit pixels blue, green, red, alpha (0 transparent, 255
// opaque, not premultiplied): its header block then holds this header, the layout of the file
// format's version-4 header, with compression kSpiBitFields and the alpha byte named by alphaMask.
// A host that reads only the first 40 bytes still finds the colours through the masks.
struct SpiBitmapV4Header {
    SpiBitmapInfoHeader info;  // info.size: 108
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    uint32_t colorSpace;
    int32_t endpoints[9];
    uint32_t gammaRed;
    uint32_t gammaGreen;
    uint32_t gammaBlue;
};
static_assert(sizeof(SpiBitmapV4Header) == 108, "the header has the layout of the file format");

constexpr uint32_t kSpiBitFields = 3;
constexpr uint32_t kSpiRedMask = 0x00FF0000;
constexpr uint32_t kSpiGreenMask = 0x0000FF00;
constexpr uint32_t kSpiBlueMask = 0x000000FF;
constexpr uint32_t kSpiAlphaMask = 0xFF000000;
// The colour space of the version-4 header: the colours are sRGB ('sRGB' read as a number).
constexpr uint32_t kSpiSrgbColorSpace = 0x73524742;

// Largest picture, in pixels, that a plug-in hands over; the host refuses larger ones.
constexpr int64_t kSpiMaxPixels = int64_t(1) << 28;

// Results of the functions: 0 is success.
enum : int32_t {
    kSpiOk = 0,
    kSpiUnsupported = -1,  // the form of the call is not implemented
    kSpiUnknownFormat = 2,
    kSpiDataError = 3,
    kSpiOutOfMemory = 4,
    kSpiFileError = 6,
};

// The flag value of the file-input form: the first argument names a file and the second is the
// offset of the picture inside it.
constexpr uint32_t kSpiFileInput = 0;

// Called by a plug-in while it decodes; a non-zero answer asks it to stop.
using SpiProgressCallback = int32_t (*)(int32_t done, int32_t total, intptr_t data);

extern "C" {

// Copies entry infoNo of the plug-in's description into buffer (at most bufferLength bytes, ending
// with a zero byte) and returns the length of the text without it; 0 when there is no such entry.
// Entry 0 is the interface version ("00IN" for image input), 1 the plug-in's name, and then pairs
// for each kind of file read: 2 + 2k the patterns (such as "*.gif", several separated by ';'),
// 3 + 2k their description (such as "GIF"). Optional: a host asks only plug-ins that export it.
SPI_EXPORT int32_t GetPluginInfo(int32_t infoNo, char* buffer, int32_t bufferLength);

// Non-zero when the plug-in decodes the file. fileHandle is a descriptor of the same file, opened
// read-only by the host, which closes it after the call.
SPI_EXPORT int32_t IsSupported(const char* fileName, int32_t fileHandle);

SPI_EXPORT int32_t GetPictureInfo(const char* fileName, int64_t offset, uint32_t flag, SpiPictureInfo* info);

// On success *bitmapInfo holds the header and colour table, *bits the pixel rows.
SPI_EXPORT int32_t GetPicture(const char* fileName, int64_t offset, uint32_t flag, HGLOBAL* bitmapInfo,
                              HGLOBAL* bits, SpiProgressCallback progress, intptr_t progressData);
}

// The names the host looks up; the last three are optional and never called.
constexpr const char* kSpiGetPluginInfoName = "GetPluginInfo";
constexpr const char* kSpiIsSupportedName = "IsSupported";
constexpr const char* kSpiGetPictureInfoName = "GetPictureInfo";
constexpr const char* kSpiGetPictureName = "GetPicture";
constexpr const char* kSpiGetPreviewName = "GetPreview";
constexpr const char* kSpiGetArchiveInfoName = "GetArchiveInfo";
constexpr const char* kSpiGetFileName = "GetFile";
