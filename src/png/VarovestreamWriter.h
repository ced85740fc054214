#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Gldstream.h"
#include "Gldzlib.h"
#include "PaletteAlpha.h"
#include "PngTypes.h"
#include "Types.h"
#include "VarovestreamWriterPixels.h"

// Writes one bitmap (1, 4, 8, 15, 16, 24 or 32 bits per pixel) as a complete PNG file, with an
// optional separate alpha bitmap (255 - alpha per pixel). The owner sets the settings, runs
// SaveToStream(bitmap, stream) once and frees the writer; records and bitmaps referenced by the
// settings stay the owner's and are only read during the call.
class TVAROVEWriteStream : public TGLDCustomGraphicWriteStream {
public:
    static constexpr int kDefaultIDATSize = 32768;
    static constexpr int kMinIDATSize = 256;
    static constexpr int kMaxIDATSize = 100000;
    // The text of the "Software" chunk.
    static constexpr char kSoftwareText[] = "VAROVE ver 3.3";

    TVAROVEWriteStream();
    ~TVAROVEWriteStream() override;

    void WriteStream() override;

    // Compressed bytes per IDAT chunk (all but the last); 32768 by default.
    int IDATSize() const { return idatSize_; }
    // Outside kMinIDATSize..kMaxIDATSize raises EVAROVE and keeps the previous size.
    void SetIDATSize(int size);

    // Settings.
    TPNGCompressLevel CompressLevel = gplDefault;
    // Passed unchanged to the scanline filter stage; gpfJust chooses per row.
    TPNGFilterType FilterType = gpfNone;
    TPNGInterlaceType InterlaceType = gptNone;
    // Write grey levels instead of colours or palette indices.
    bool GrayScale = false;
    // 0x00BBGGRR for bKGD, or -1 for none.
    TColor BGColor = clNone;
    // tRNS colour when the source bitmap is not itself transparent; -1 for none.
    TColor TransColor = clNone;
    // Text of a tEXt "Comment" chunk; none when empty.
    std::string Comment;
    // Image gamma for gAMA; none when 0.
    double Gamma = 0;
    // sBIT bytes packed: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31; none when 0.
    int SignificantBits = 0;
    TPNGUnitSpecifier UnitSpecifier = gpuAspect;
    // Resolutions for pHYs, written when both are above 0 (gpuInch: pixels per inch).
    int PixelsPerUnitX = 0;
    int PixelsPerUnitY = 0;
    // tIME carries the current UTC time; when false it carries *Time (none without it).
    bool UseSystemTime = true;
    const TPNGTime* Time = nullptr;
    const TPNGChromaticities* Chrm = nullptr;
    const TPNGGIFExtension* GIFExt = nullptr;
    // Carried in the private chunk when set with a non-empty name.
    const TVAROVELayerData* LayerData = nullptr;
    // Rows pass through OnEncode only when both are set.
    std::string Password;
    TPNGDECodeEvent OnEncode;
    // 8-bit bitmap of the source's size holding 255 - alpha; ignored when it does not fit. A 1-, 4-
    // or 8-bit source written in colour keeps its palette and gets a tRNS table when each palette
    // index is used with one alpha only; otherwise it is written as RGB with alpha. In grey it is
    // written as 8-bit grey with alpha.
    const TBitmap* AlphaBitmap = nullptr;

    // One chunk: length, type, data, CRC-32 of type and data.
    void WriteChunk(uint32_t type, const void* data, int length);
    // A tEXt chunk, only when the text is not empty and the keyword has at most 79 characters.
    void WriteTextMes(const std::string& keyword, const std::string& text);

    // Palette index to grey level of the last grey write of a 1-, 4- or 8-bit source.
    const std::array<uint8_t, 256>& GrayIndexMap() const { return grayIndexMap_; }

private:
    void PrepareSource();
    void WriteSignature();
    void WriteIHDR();
    void WritetIMe();
    void WritetExt();
    void WritetpNg();
    void WritegIFg();
    void WritegAMA();
    void WritecHRM();
    void WritesBIT();
    void WritePLTE();
    void WritebKGD();
    void WritetRNS();
    void WritepHYs();
    void WriteImage();
    void WriteIEND();

    void GetBufMem();
    void FreeBufMem();
    void SetGrayScalePaletteIndex();
    void SetPaletteColours();
    // The deflate bridge's output: one IDAT chunk of the bytes waiting in its buffer.
    int32_t WriteIDATOutput(TGLDZLIBInfo& info);
    // Rows of every pass; returns normally also when the stop flag ended them early.
    void WritePasses();
    // Converts source row y (every columnStep-th pixel from firstColumn on) into the current row.
    void GetLinePixels(int y, int firstColumn, int columnStep, int pixels);
    void ReportRowProgress(int rowNumber);

    // The grey level written for a colour (1-, 4- or 8-bit scale by the source).
    uint16_t GrayLevelOf(TColor color) const;
    // The palette's entry nearest to color, or -1 without palette.
    int NearestPaletteIndex(TColor color) const;
    // The colour of tRNS: the source's own transparent colour, else TransColor.
    TColor TransparentColorToWrite() const;
    bool EncodesRows() const { return !Password.empty() && static_cast<bool>(OnEncode); }

    int idatSize_ = kDefaultIDATSize;
    TVAROVEInfo info_;

    // Working state of one WriteStream.
    int srcBitCount_ = 0;
    int outBitCount_ = 0;
    const TBitmap* acceptedAlpha_ = nullptr;
    bool grayFlag_ = false;
    bool alphaFlag_ = false;
    // The tRNS table of a palette source whose alpha the palette can hold.
    std::optional<TPaletteAlphaTable> paletteAlpha_;
    // Palette entries as red, green, blue, for palette rows written as colour with alpha.
    std::array<uint8_t, 3 * 256> paletteColours_{};
    int pixelBits_ = 0;
    std::array<uint8_t, 256> grayIndexMap_{};
    bool grayMapIsIdentity_ = false;
    TWriterLineConverter lineConverter_ = nullptr;
    // Current row, previous row, two filter lines and the filter histogram, allocated once per image.
    std::unique_ptr<uint32_t[]> rowMemory_;
    int rowBufferSize_ = 0;
};
