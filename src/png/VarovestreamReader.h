#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Gldstream.h"
#include "Gldzlib.h"
#include "PixelMemory.h"
#include "PngConvert.h"
#include "PngTypes.h"
#include "Types.h"

enum TVAROVEChunkFlag : uint8_t { pcIHDR, pcIDAT, pcIEND, pcPLTE, pcTPNG };

// The chunks met so far; the handlers test it for their positional rules.
class TVAROVEChunk {
public:
    bool Contains(TVAROVEChunkFlag flag) const { return (bits_ & Bit(flag)) != 0; }
    void Include(TVAROVEChunkFlag flag) { bits_ = uint8_t(bits_ | Bit(flag)); }
    void Clear() { bits_ = 0; }

private:
    static constexpr uint8_t Bit(TVAROVEChunkFlag flag) { return uint8_t(1u << flag); }
    uint8_t bits_ = 0;
};

// Decodes one PNG file into a bitmap of 1, 4, 8, 16 or 24 bits per pixel, an optional separate alpha
// bitmap (255 - alpha per pixel) and the side results of the ancillary chunks. Chunk CRCs are not
// verified and unknown chunks are skipped. The caller sets the options and targets, runs
// LoadFromStream(bitmap, stream, 0) once and reads the results.
class TVAROVEReadStream : public TGLDCustomGraphicReadStream {
public:
    // Colour value with this bit set: a palette index in the low byte, resolved when the bitmap is made.
    static constexpr TColor kPaletteIndexFlag = 0x1000000;
    // Transparent colour while a palette tRNS table waits to be resolved.
    static constexpr TColor kPendingTransparency = 0x1FFFFFF;
    // Alpha of an opaque pixel, and of palette entries no tRNS entry covers.
    static constexpr uint8_t kOpaqueAlpha = 0xFF;

    TVAROVEReadStream();
    ~TVAROVEReadStream() override;

    void ReadStream() override;
    void CreateDIB() override;

    // Options.
    // Decode 8-bit RGB whose sBIT is 5-5-5 or 5-6-5 into a 16-bit (5-6-5) bitmap; off by default.
    bool KeepHighColor = false;
    // The password known before reading; handed to OnDecode for encoded rows.
    std::string Password;
    // Asked once, before the image, for the password of a file with encoded rows.
    TPNGPasswordEvent OnPassword;
    // Decodes each row of a file with encoded rows in place.
    TPNGDECodeEvent OnDecode;
    // Inflate the image data through the fast inflater when the build has one (on by default);
    // damaged data gives the same picture and message either way.
    bool FastInflate = true;

    // Targets supplied by the caller (not owned; each may be absent). The records are cleared at the start.
    TBitmap* AlphaBitmap = nullptr;
    TPNGTime* Time = nullptr;
    TPNGChromaticities* Chrm = nullptr;
    TPNGGIFExtension* GIFExt = nullptr;
    TVAROVELayerData* LayerData = nullptr;

    // Results besides those of the base class (Comment, SourceBitDepth, resolution).
    // The image has an alpha channel, or alpha was built from the palette's tRNS table.
    bool HasAlpha = false;
    // Colour type 0 or 4.
    bool GrayScale = false;
    // 0 none, 1 Adam7.
    uint8_t InterlaceMethod = 0;
    // gAMA / 100,000; 0 when absent.
    double Gamma = 0;
    // sBIT: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31; 0 when absent.
    uint32_t SignificantBits = 0;
    // 0x00BBGGRR or -1.
    TColor BGColor = clNone;
    TColor TransColor = clNone;

    const TVAROVEChunk& ChunksSeen() const { return chunks_; }

private:
    // Chunk handlers.
    void ReadHeader();
    void ReadPalette();
    void ReadImage();
    void EndChunk();
    void ReadBGColor();
    void ReadChrm();
    void ReadGamma();
    void ReadGIFExt();
    void ReadAspectData();
    void ReadsBIT();
    void ReadText();
    void ReadTime();
    void ReadTransColor();
    void ReadRAVData();

    void ResetResults();
    // Runs the handler of the current chunk when its positional rules allow; false when none ran.
    bool DispatchChunk();
    bool BeforeImage() const;
    bool BeforePaletteAndImage() const;
    // Chunk data access that never goes past the current chunk: callers check ChunkHolds first.
    bool ChunkHolds(int64_t count) const { return chunkBytesLeft_ >= count; }
    // The data holds count more bytes, so they may be read into memory.
    bool DataHolds(int64_t count) const;
    uint8_t ChunkRead1Byte();
    uint16_t ChunkReadMWord();
    uint32_t ChunkReadMDword();
    void ChunkReadBytes(void* dest, int64_t count);
    // The colour of a tRNS or bKGD sample in the image's own terms: a grey level or red, green, blue.
    TColor ReadGrayColor();
    TColor ReadRGBColor();
    TColor PaletteColor(int index) const;

    // Image decoding.
    void CheckImageSize(const TPNGImageFormat& format) const;
    void GetBufMem(const TPNGImageFormat& format);
    void FreeBufMem();
    // False when the fast inflater failed on the data, which is then to be decoded again from its
    // start through zlib alone.
    bool DecodePasses(const TPNGImageFormat& format);
    // Whitens the picture's and the alpha's pixels from row `row` of pass `pass` on, which the file
    // did not deliver (pass 0 is the whole image without interlacing).
    void WhitenUndecoded(int pass, int row);
    // Asks the caches for scan line y of the picture and its alpha, to be written soon.
    void PrefetchLine(int y) const;
    // A picture written over uncleared memory keeps the rows its decode delivered; every other byte
    // becomes zero.
    void KeepDecodedZeroRest();
    // As DecodePasses, for one row. wholeLine: the row covers the scan line pixel for pixel, so it is
    // converted straight into it.
    bool DecodeRow(const TPNGImageFormat& format, int y, const TRowPlacement& pixels,
                   const TRowPlacement& alpha, bool wholeLine);
    void ReportRowProgress();
    // The zlib bridge's input: the next piece of IDAT data, across consecutive IDAT chunks.
    int32_t ReadIDATInput();

    TVAROVEInfo info_;
    // Zero-filled and committed only where written, so that rows of a huge picture cost memory
    // only for the data that arrives.
    TPixelMemory rowMemory_;
    // Bytes at the start of the current and the previous row that have been written; the rest
    // are still zero.
    int32_t rowBytesWritten_ = 0;
    uint8_t* convertedRow_ = nullptr;
    uint8_t* alphaRow_ = nullptr;
    int64_t chunkBytesLeft_ = 0;
    uint32_t chunkType_ = 0;
    TVAROVEChunk chunks_;
    int rowNumber_ = 0;
    // rowNumber_ where the image's first row comes.
    int firstImageRow_ = 0;
    std::string rowPassword_;
    bool alphaFromPalette_ = false;
    // Colour type 4 or 6.
    bool alphaChannel_ = false;
    TPNGColorKind colorKind_ = pckNone;
    int bitDepth_ = 0;
    TBitmap* alphaTarget_ = nullptr;
    std::array<uint8_t, 256> alphaTable_{};
};
