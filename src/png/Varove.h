#pragma once

#include <memory>
#include <string>

#include "Gldgfileobject.h"
#include "PngTypes.h"

class TVAROVEReadStream;
class TVAROVEWriteStream;

using TVAROVECompressLevel = TPNGCompressLevel;
using TVAROVEFilterType = TPNGFilterType;
using TVAROVEInterlaceType = TPNGInterlaceType;
using TVAROVEUnitSpecifier = TPNGUnitSpecifier;
using TVAROVEDECodeEvent = TPNGDECodeEvent;
using TVAROVEPasswordEvent = TPNGPasswordEvent;

// PNG as a picture format: holds a bitmap, loads it from a PNG stream and saves it as PNG, and keeps
// the PNG settings between the two, so a picture loaded and saved through one object keeps its
// comment, colours, gamma, resolution, significant bits, interlacing, grey output and alpha.
//
// The picture is an external bitmap set with SetImage (not owned), else the internal bitmap (the
// held graphic). Alpha lives in a separate 8-bit bitmap holding 255 - alpha: an external one set
// with SetABmp (not owned), else the object's own.
class TVAROVE : public TGLDGraphicFileObject {
public:
    static constexpr int kDefaultIDATSize = 32768;
    static constexpr int kMinIDATSize = 256;
    static constexpr int kMaxIDATSize = 100000;

    TVAROVE();
    ~TVAROVE() override;

    int IDATSize() const { return idatSize_; }
    // Outside kMinIDATSize..kMaxIDATSize raises EVAROVE and keeps the previous size.
    void SetIDATSize(int size);

    // The external picture, else the internal bitmap (none only after ReleaseGraphic).
    TBitmap* GetImage() const;
    // nullptr goes back to the internal bitmap.
    void SetImage(TBitmap* image);

    // The external alpha bitmap, else the own one.
    TBitmap* GetAlphaBitmap() const;
    void SetABmp(TBitmap* alphaBitmap);
    // graphic takes a copy of the own alpha bitmap when that is not empty; returns whether it did.
    bool AlphaBitmapAssignTo(TGraphic& graphic) const;
    void FreeAlphaBitmap();

    TColor TransColor() const { return transColor_; }
    // Stores the colour; on a non-empty picture -1 turns transparency off and any other colour
    // becomes the picture's transparent colour.
    void SetTransColor(TColor color);

    void SetTime(const TPNGTime& time) { time_ = time; }
    TPNGTime GetTime() const { return time_; }
    void SetChrm(const TPNGChromaticities& chrm) { chrm_ = chrm; }
    TPNGChromaticities GetChrm() const { return chrm_; }
    void SetGIFExt(const TPNGGIFExtension& gifExt) { gifExt_ = gifExt; }
    TPNGGIFExtension GetGIFEXt() const { return gifExt_; }

    // Source bit count the last load reported (0 before any load).
    int BitCount() const { return bitCount_; }

    void Assign(const TGraphic& source) override;
    void AssignTo(TGraphic& dest) const override;
    void Draw(TBitmap& target, const TRect& rect) const override;
    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    // Resize the picture and the alpha bitmap, each when it is not empty.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetTransparent(bool value) override;
    TPaletteEntries GetPalette() const override;
    void SetPalette(const TPaletteEntries& palette) override;

    // Loads PNG into the picture and its alpha into the alpha bitmap; a reader error passes on and
    // leaves the settings as they were.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

    // Loading goes into the internal bitmap.
    void LoadFromClipboardFormat(const std::vector<uint8_t>& dib) override;
    std::vector<uint8_t> SaveToClipboardFormat() const override;

    // Always the internal bitmap and the own alpha bitmap, with the reader's and writer's own
    // defaults for everything that is not picture data.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;

    // Settings handed to the writer, and (where noted) set by loading.
    TVAROVECompressLevel CompressLevel = gplDefault;
    TVAROVEFilterType FilterType = gpfNone;
    // Set by loading.
    TVAROVEInterlaceType InterlaceType = gptNone;
    // Write grey levels; set by loading when the file was grey.
    bool GrayScale = false;
    // The alpha bitmap holds the picture's alpha; set by loading. Saving passes the alpha bitmap
    // on only when this is true.
    bool HasAlpha = false;
    // 0x00BBGGRR or -1; set by loading.
    TColor BGColor = clNone;
    // Set by loading.
    std::string Comment;
    // 0 for none; set by loading.
    double Gamma = 0;
    // Handed to the reader and the writer; rows are coded only when OnDecode / OnEncode is set too.
    std::string Password;
    // sBIT bytes packed: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31; set by loading.
    int SignificantBits = 0;
    // Set by loading.
    TVAROVEUnitSpecifier UnitSpecifier = gpuAspect;
    int PixelsPerUnitX = 0;
    int PixelsPerUnitY = 0;
    // Skip a 128-byte MacBinary header in front of the file.
    bool CheckMacBinary = true;
    // Write the current time; when false, the time of SetTime.
    bool UseSystemTime = true;
    // Load an RGB file whose sBIT is 5-5-5 or 5-6-5 as a 15- or 16-bit picture.
    bool KeepHighColor = false;
    TVAROVEPasswordEvent OnPassword;
    TVAROVEDECodeEvent OnEncode;
    TVAROVEDECodeEvent OnDecode;

private:
    // The picture, with a new internal bitmap when the held one was released.
    TBitmap& Picture();
    // The load results both loading paths take over (interlacing is loading's alone).
    void TakeOverReaderResults(const TVAROVEReadStream& reader);
    // The picture settings both saving paths hand to the writer.
    void HandOverPictureSettings(TVAROVEWriteStream& writer) const;
    // Marks the palette modified, then takes over graphic's transparency (or signals a change when
    // it is already the same).
    void SetTransFlag(const TBitmap& graphic);

    // Set while SetTransFlag changes the transparency, so that SetTransparent leaves the picture alone.
    bool transGuard_ = false;
    int idatSize_ = kDefaultIDATSize;
    TBitmap* externalAlpha_ = nullptr;
    std::unique_ptr<TBitmap> ownAlpha_ = std::make_unique<TBitmap>();
    TBitmap* externalImage_ = nullptr;
    int bitCount_ = 0;
    TColor transColor_ = clNone;
    TPNGTime time_;
    TPNGChromaticities chrm_;
    TPNGGIFExtension gifExt_;
};

// Registers TVAROVE for the extension "PNG" while at least one of these exists; one lives for the
// whole program, so every picture container and file dialog knows the format.
class TVAROVEFormatRegistration {
public:
    TVAROVEFormatRegistration();
    ~TVAROVEFormatRegistration();
    TVAROVEFormatRegistration(const TVAROVEFormatRegistration&) = delete;
    TVAROVEFormatRegistration& operator=(const TVAROVEFormatRegistration&) = delete;
};
