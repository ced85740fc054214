/*
 * Turns one bitmap, with an optional separate alpha bitmap, into a complete PNG byte stream:
 * signature, header and side chunks, deflated rows in IDAT chunks, then IEND. WriteStream runs the
 * steps in a fixed order. PrepareSource and WriteIHDR settle the working state (source and output
 * depth, grey, alpha, palette alpha), and every later chunk writer and the row stage read that
 * state. Row data runs through GetLinePixels into info_, then png_write_line, the deflate bridge
 * and WriteIDATOutput, which emits IDAT chunks through WriteChunk. A stop request ends the write
 * early without an error.
 */
#include "VarovestreamWriter.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "PngChunkNames.h"
#include "PngPlace.h"
#include "Sfunc.h"

namespace {
constexpr char kIDATSizeError[] = "Write PNG Param: Err IDAT Size(min:256  max:100000)";
constexpr char kWriteError[] = "Write Image (PNG): Write Error";

constexpr char kCommentKeyword[] = "Comment";
constexpr char kSoftwareKeyword[] = "Software";
// PNG limits a text keyword to 79 bytes; WriteTextMes writes nothing for a longer keyword.
constexpr size_t kMaxKeywordLength = 79;
// Largest chunk length and value a PNG file may hold.
constexpr int64_t kMaxChunkValue = 0x7FFFFFFF;

// Form numbers written in the private chunk: plain, or with a layer record appended.
constexpr uint16_t kPrivateFormPlain = 0;
constexpr uint16_t kPrivateFormLayer = 3;
constexpr int kPrivateLayerTrailerBytes = 32;
// Bytes of the layer form besides the name: header, name length, numbers, trailer.
constexpr int64_t kPrivateLayerFixedBytes = 64;

// The header chunks take 30 % of the progress in ten steps; the rows take the rest.
constexpr uint32_t kProgressByCount = 1;
constexpr int kHeaderSteps = 10;
constexpr int kHeaderPercent = 30;
constexpr int kAllProgressLeft = 0;
// Rows are reported when rowNumber % 4 == 2 (rows 2, 6, 10, ...), or on every row when the picture
// is under four rows high.
constexpr int kRowProgressInterval = 4;
constexpr int kRowProgressRemainder = 2;

// The IHDR colour types PNG defines: grey, RGB, palette, grey with alpha, RGB with alpha.
constexpr uint8_t kColorTypeGray = 0;
constexpr uint8_t kColorTypeRGB = 2;
constexpr uint8_t kColorTypePalette = 3;
constexpr uint8_t kColorTypeGrayAlpha = 4;
constexpr uint8_t kColorTypeRGBAlpha = 6;
constexpr int kBitDepth8 = 8;
constexpr int kGrayAlphaBits = 16;
constexpr int kRGBBits = 24;
constexpr int kRGBAlphaBits = 32;

// sBIT of 5-5-5 and 5-6-5 sources, red in the low byte; alpha is 8 bits when written.
constexpr uint32_t kSignificantBits555 = 0x050505;
constexpr uint32_t kSignificantBits565 = 0x050605;
constexpr uint32_t kSignificantAlpha8 = 0x08000000;

constexpr uint8_t kOpaqueEntry = 255;
constexpr uint8_t kTransparentEntry = 0;
// A 1-bit grey value is 1 from luminance 128 up, else 0.
constexpr int kGrayOneBitThreshold = 128;
constexpr int kNibbleShift = 4;
// Marker left in grayIndexMap_[0] for a 1-bit source whose palette runs from light to dark.
constexpr uint8_t kInvertedBitsFlag = 255;

// The pHYs unit byte: 0 gives only the aspect ratio, 1 means pixels per metre.
constexpr uint8_t kUnitUnknown = 0;
constexpr uint8_t kUnitMetre = 1;
// gAMA stores gamma times 100000 as an integer, e.g. 0.45455 becomes 45455.
constexpr double kGammaScale = 100000.0;

constexpr int kMaxMonth = 12;
constexpr int kMaxDay = 31;
constexpr int kMaxHour = 23;
constexpr int kMaxMinute = 59;
// A leap second is allowed.
constexpr int kMaxSecond = 60;

// The row block: current and previous row, two filter lines, each with this slack, then the histogram.
constexpr int kRowSlackBytes = 4;
// With GetLineSize giving 300, one slot is 304 bytes, so the block is 4 * 304 + 1024 = 2240 bytes.
constexpr int kRowBufferCount = 4;
constexpr int kHistogramBytes = 1024;

// The whole image as a single pass.
constexpr TAdam7Pass kWholeImage{0, 1, 0, 1};

// Bytes of one chunk's data, built big-endian.
class TChunkData {
public:
    // Grows the buffer by one byte per call, so chunks of any size need no preset length.
    void Put1(uint8_t value) { bytes_.push_back(value); }
    void PutMWord(uint16_t value) {
        Put1(uint8_t(value >> 8));
        Put1(uint8_t(value));
    }
    // Most significant byte first: 0x12345678 is stored as 12 34 56 78.
    void PutMDWord(uint32_t value) {
        PutMWord(uint16_t(value >> 16));
        PutMWord(uint16_t(value));
    }
    void PutBytes(const void* data, size_t count) {
        const auto* first = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), first, first + count);
    }
    void PutFilled(size_t count, uint8_t value) { bytes_.insert(bytes_.end(), count, value); }

    const uint8_t* Data() const { return bytes_.data(); }
    // Returned as int because WriteChunk takes an int length; every caller bounds the data below
    // 0x7FFFFFFF.
    int Length() const { return int(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
};

// Rounds up to whole bytes: 5 pixels at 4 bits are (20 + 7) / 8 = 3 bytes.
int PackedBytes(int pixels, int bits) { return int((int64_t(pixels) * bits + 7) / 8); }

// Hour, minute and second are checked only against their upper limits.
bool IsValidTime(const TPNGTime& time) {
    return time.Year > 0 && time.Month >= 1 && time.Month <= kMaxMonth && time.Day >= 1 &&
           time.Day <= kMaxDay && time.Hour <= kMaxHour && time.Minute <= kMaxMinute &&
           time.Second <= kMaxSecond;
}

// Each written sBIT byte must lie within 1..8, the sample depth of every non-grey picture we write.
bool AreValidSignificantBits(uint32_t packed, int count) {
    // Byte i holds channel i, red first: 0x050605 with count 3 yields 5, 6, 5, all valid.
    for (int i = 0; i < count; ++i) {
        const uint32_t bits = (packed >> (8 * i)) & 0xFF;
        if (bits < 1 || bits > kBitDepth8) {
            return false;
        }
    }
    return true;
}

// Bits per pixel of the bitmap's rows as the writer reads them. A custom format is stored as 24-bit
// pixels on this platform, so it is read as such.
int SourceBitCountOf(const TBitmap& bitmap) {
    return bitmap.PixelFormat() == pfCustom ? bitmap.BitCount() : RAVBitCount(bitmap.PixelFormat());
}
}  // namespace

// The callback captures this, so each full output buffer of the deflate bridge returns to this
// object's WriteIDATOutput.
TVAROVEWriteStream::TVAROVEWriteStream() {
    info_.Owner = this;
    info_.CallBack = [this](TGLDZLIBInfo& info) { return WriteIDATOutput(info); };
}

TVAROVEWriteStream::~TVAROVEWriteStream() = default;

// A size out of range throws before assignment, so idatSize_ keeps its previous value.
void TVAROVEWriteStream::SetIDATSize(int size) {
    if (size < kMinIDATSize || size > kMaxIDATSize) {
        throw EVAROVE(kIDATSizeError);
    }
    idatSize_ = size;
}

// The header chunks share a progress budget of ten steps worth 30 %, completed in one step after
// pHYs. WriteIHDR must run before the chunks after it, since it fixes grayFlag_, alphaFlag_ and
// the grey outBitCount_ they read. After a stop no IEND is written and EndCallBack is not called.
void TVAROVEWriteStream::WriteStream() {
    PrepareSource();
    StartCallBack();
    SetCallBackParam(kProgressByCount, kHeaderSteps, kHeaderPercent);
    WriteSignature();
    WriteIHDR();
    WritetIMe();
    WritetExt();
    WritetpNg();
    WritegIFg();
    WritegAMA();
    WritecHRM();
    WritesBIT();
    WritePLTE();
    WritebKGD();
    WritetRNS();
    WritepHYs();
    DoCallBack(kHeaderSteps);
    if (StopFlag()) {
        return;
    }
    WriteImage();
    if (StopFlag()) {
        return;
    }
    WriteIEND();
    EndCallBack();
}

// Resets the working state on every call, so no flag from an earlier write survives.
void TVAROVEWriteStream::PrepareSource() {
    acceptedAlpha_ = nullptr;
    grayFlag_ = false;
    alphaFlag_ = false;
    if (Bitmap == nullptr || Bitmap->Empty()) {
        // PNG has no form for a picture without pixels. Unlike the codec's other words this one is
        // translated: a user meets it, saving the empty picture a failed open leaves in the window.
        throw EVAROVE(USER_TEXT("PngWriter", "Write Image (PNG): the picture is empty"));
    }
    srcBitCount_ = SourceBitCountOf(*Bitmap);
    // 15- and 16-bit pixels are widened to 24-bit RGB; other depths keep their source depth for
    // now.
    outBitCount_ = (srcBitCount_ == 15 || srcBitCount_ == 16) ? kRGBBits : srcBitCount_;
    paletteAlpha_.reset();
    const TBitmap* alpha = AlphaBitmap;
    // The alpha bitmap is used only when it is a distinct, non-empty 8-bit bitmap of exactly the
    // source's width and height; otherwise it is ignored without an error.
    if (alpha != nullptr && alpha != Bitmap && !alpha->Empty() && alpha->Width() == Bitmap->Width() &&
        alpha->Height() == Bitmap->Height() && alpha->PixelFormat() == pf8bit) {
        acceptedAlpha_ = alpha;
    }
    if (acceptedAlpha_ != nullptr && srcBitCount_ <= kBitDepth8) {
        // Palette rows can carry alpha only through a tRNS table; when the palette cannot hold it,
        // the pixels are written as colour (or 8-bit grey) with alpha instead.
        if (!GrayScale) {
            // Holds a value only when each palette index is used with a single alpha, so one tRNS
            // entry per index can describe it.
            paletteAlpha_ = UniformPaletteAlpha(*Bitmap, *acceptedAlpha_);
        }
        if (!paletteAlpha_) {
            outBitCount_ = GrayScale ? kBitDepth8 : kRGBBits;
        }
    }
}

// The CRC runs over the type and data but not the length, as PNG requires; a null or empty data
// pointer gives a chunk of type and CRC only, as IEND uses.
void TVAROVEWriteStream::WriteChunk(uint32_t type, const void* data, int length) {
    constexpr int kTypeBytes = 4;
    const uint8_t typeBytes[kTypeBytes] = {uint8_t(type >> 24), uint8_t(type >> 16), uint8_t(type >> 8),
                                           uint8_t(type)};
    WriteMDWord(uint32_t(length));
    WriteByte(typeBytes, kTypeBytes);
    uLong crc = crc32(0, Z_NULL, 0);
    crc = crc32(crc, typeBytes, kTypeBytes);
    if (data != nullptr && length > 0) {
        WriteByte(data, length);
        crc = crc32(crc, static_cast<const Bytef*>(data), uInt(length));
    }
    WriteMDWord(uint32_t(crc));
}

// The limit keeps keyword, separator and text within the largest chunk length: a 7-byte keyword
// allows at most 0x7FFFFFFF - 8 text bytes.
void TVAROVEWriteStream::WriteTextMes(const std::string& keyword, const std::string& text) {
    if (text.empty() || keyword.size() > kMaxKeywordLength ||
        int64_t(text.size()) > kMaxChunkValue - int64_t(keyword.size()) - 1) {
        return;
    }
    TChunkData data;
    data.PutBytes(keyword.data(), keyword.size());
    data.Put1(0);
    data.PutBytes(text.data(), text.size());
    WriteChunk(kChunktEXt, data.Data(), data.Length());
}

void TVAROVEWriteStream::WriteSignature() { WriteByte(kPngSignature.data(), int64_t(kPngSignature.size())); }

// Chooses the PNG layout. A depth of 8 or less without grey becomes a palette at that depth. A 1-
// or 4-bit depth in grey becomes grey at that depth. Any other grey case writes 8-bit grey, with
// alpha as 16 bits per pixel. The rest is 24-bit RGB, or 32-bit with alpha. A 32-bit source
// without an accepted alpha bitmap is written as 24-bit RGB.
void TVAROVEWriteStream::WriteIHDR() {
    uint8_t bitDepth = kBitDepth8;
    uint8_t colorType = kColorTypeRGB;
    const bool alpha = acceptedAlpha_ != nullptr;
    if (outBitCount_ <= kBitDepth8 && !GrayScale) {
        bitDepth = uint8_t(outBitCount_);
        colorType = kColorTypePalette;
        pixelBits_ = outBitCount_;
    } else if (outBitCount_ < kBitDepth8) {
        bitDepth = uint8_t(outBitCount_);
        colorType = kColorTypeGray;
        pixelBits_ = outBitCount_;
    } else if (GrayScale) {
        // Later stages read this 8 as the depth of the grey levels, e.g. GrayLevelOf returns the
        // full 0..255 level.
        outBitCount_ = kBitDepth8;
        colorType = alpha ? kColorTypeGrayAlpha : kColorTypeGray;
        pixelBits_ = alpha ? kGrayAlphaBits : kBitDepth8;
    } else {
        colorType = alpha ? kColorTypeRGBAlpha : kColorTypeRGB;
        pixelBits_ = alpha ? kRGBAlphaBits : kRGBBits;
    }
    grayFlag_ = GrayScale;
    alphaFlag_ = colorType == kColorTypeGrayAlpha || colorType == kColorTypeRGBAlpha;

    TChunkData data;
    data.PutMDWord(uint32_t(Bitmap->Width()));
    data.PutMDWord(uint32_t(Bitmap->Height()));
    data.Put1(bitDepth);
    data.Put1(colorType);
    data.Put1(0);
    data.Put1(0);
    // Any interlace setting other than Adam7 is written as none.
    data.Put1(uint8_t(InterlaceType == gptAdam7 ? gptAdam7 : gptNone));
    WriteChunk(kChunkIHDR, data.Data(), data.Length());
}

void TVAROVEWriteStream::WritetIMe() {
    TPNGTime time;
    // With UseSystemTime set, Time is ignored; a date that fails IsValidTime drops the chunk
    // silently.
    if (UseSystemTime) {
        time = SystemPNGTime();
    } else if (Time != nullptr) {
        time = *Time;
    } else {
        return;
    }
    if (!IsValidTime(time)) {
        return;
    }
    TChunkData data;
    data.PutMWord(time.Year);
    data.Put1(time.Month);
    data.Put1(time.Day);
    data.Put1(time.Hour);
    data.Put1(time.Minute);
    data.Put1(time.Second);
    WriteChunk(kChunktIME, data.Data(), data.Length());
}

void TVAROVEWriteStream::WritetExt() {
    WriteTextMes(kCommentKeyword, Comment);
    WriteTextMes(kSoftwareKeyword, kSoftwareText);
}

void TVAROVEWriteStream::WritetpNg() {
    // The name length is capped at the chunk maximum less the fixed layer bytes; an empty name
    // writes the plain form.
    const bool withLayer = LayerData != nullptr && !LayerData->Name.empty() &&
                           int64_t(LayerData->Name.size()) <= kMaxChunkValue - kPrivateLayerFixedBytes;
    TChunkData data;
    data.PutMDWord(kPrivateChunkTag);
    // Flags whether the rows were passed through OnEncode.
    data.Put1(EncodesRows() ? 1 : 0);
    data.Put1(0);
    data.PutMWord(withLayer ? kPrivateFormLayer : kPrivateFormPlain);
    if (withLayer) {
        data.PutMDWord(uint32_t(LayerData->Name.size()));
        data.PutBytes(LayerData->Name.data(), LayerData->Name.size());
        for (const int32_t value : LayerData->Values) {
            data.PutMDWord(uint32_t(value));
        }
        for (const int16_t value : LayerData->ShortValues) {
            data.PutMWord(uint16_t(value));
        }
        data.PutFilled(kPrivateLayerTrailerBytes, 0);
    }
    WriteChunk(kChunktpNg, data.Data(), data.Length());
}

void TVAROVEWriteStream::WritegIFg() {
    // An extension whose fields are all zero carries nothing and is skipped.
    if (GIFExt == nullptr || (GIFExt->DisposalMethod == 0 && GIFExt->UserInputFlag == 0 &&
                              GIFExt->DelayTime[0] == 0 && GIFExt->DelayTime[1] == 0)) {
        return;
    }
    TChunkData data;
    data.Put1(GIFExt->DisposalMethod);
    data.Put1(GIFExt->UserInputFlag);
    // DelayTime is copied as its two raw bytes, in array order.
    data.PutBytes(GIFExt->DelayTime.data(), GIFExt->DelayTime.size());
    WriteChunk(kChunkgIFg, data.Data(), data.Length());
}

void TVAROVEWriteStream::WritegAMA() {
    const double scaled = std::trunc(Gamma * kGammaScale);
    // Also false for NaN.
    if (!(scaled > 0 && scaled <= double(kMaxChunkValue))) {
        return;
    }
    TChunkData data;
    data.PutMDWord(uint32_t(scaled));
    WriteChunk(kChunkgAMA, data.Data(), data.Length());
}

void TVAROVEWriteStream::WritecHRM() {
    // A zero white point counts as no chromaticities; the other six values are not checked.
    if (Chrm == nullptr || Chrm->WhiteX == 0 || Chrm->WhiteY == 0) {
        return;
    }
    TChunkData data;
    for (const uint32_t value : {Chrm->WhiteX, Chrm->WhiteY, Chrm->RedX, Chrm->RedY, Chrm->GreenX,
                                 Chrm->GreenY, Chrm->BlueX, Chrm->BlueY}) {
        data.PutMDWord(value);
    }
    WriteChunk(kChunkcHRM, data.Data(), data.Length());
}

void TVAROVEWriteStream::WritesBIT() {
    int32_t value = SignificantBits;
    // 15- and 16-bit sources get their real channel depths, replacing SignificantBits; alpha adds
    // 8 only when an alpha channel is written.
    if (srcBitCount_ == 15 || srcBitCount_ == 16) {
        value = int32_t((srcBitCount_ == 15 ? kSignificantBits555 : kSignificantBits565) |
                        (alphaFlag_ ? kSignificantAlpha8 : 0));
    }
    const int count = alphaFlag_ ? 4 : 3;
    // Grey output never gets an sBIT chunk here, and one byte out of 1..8 drops the whole chunk.
    if (value <= 0 || grayFlag_ || !AreValidSignificantBits(uint32_t(value), count)) {
        return;
    }
    TChunkData data;
    for (int i = 0; i < count; ++i) {
        data.Put1(uint8_t(uint32_t(value) >> (8 * i)));
    }
    WriteChunk(kChunksBIT, data.Data(), data.Length());
}

namespace {

// One more than the highest palette index the pixels of a 1-, 4- or 8-bit bitmap use: a palette
// shorter than that (as BMP files may have) must still cover every index in the file.
int UsedIndexCount(const TBitmap& bitmap) {
    const int bits = bitmap.BitCount();
    if (bits != 1 && bits != 4 && bits != 8) {
        return 0;
    }
    // Reads pixels most significant bits first and stops scanning rows once the top index (1, 15
    // or 255) has been seen.
    const int mask = (1 << bits) - 1;
    int highest = -1;
    for (int y = 0; y < bitmap.Height() && highest < mask; ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const int64_t bit = int64_t(x) * bits;
            const int shift = 8 - bits - int(bit % 8);
            highest = std::max(highest, (row[bit / 8] >> shift) & mask);
        }
    }
    return highest + 1;
}

}  // namespace

void TVAROVEWriteStream::WritePLTE() {
    // Only palette output has a PLTE.
    if (grayFlag_ || outBitCount_ > kBitDepth8) {
        return;
    }
    std::array<TGLDPalRGB, kMaxColorTableEntries> table{};
    // Entries past the bitmap's palette are black, as the bitmap shows them.
    const int count =
        std::max(GetPaletteColorTable(TPaletteHandle::FromEntries(Bitmap->Palette()), table.data()),
                 UsedIndexCount(*Bitmap));
    if (count <= 0) {
        return;
    }
    TChunkData data;
    for (int i = 0; i < count; ++i) {
        data.Put1(table[size_t(i)].Red);
        data.Put1(table[size_t(i)].Green);
        data.Put1(table[size_t(i)].Blue);
    }
    WriteChunk(kChunkPLTE, data.Data(), data.Length());
}

uint16_t TVAROVEWriteStream::GrayLevelOf(TColor color) const {
    const uint8_t level = PNGLuminance(GetRValue(color), GetGValue(color), GetBValue(color));
    // Scales the luminance to the output depth: level 200 is 1 at 1 bit and 200 >> 4 = 12 at 4
    // bits.
    switch (outBitCount_) {
        case 1:
            return level >= kGrayOneBitThreshold ? 1 : 0;
        case 4:
            return uint16_t(level >> kNibbleShift);
        default:
            return level;
    }
}

int TVAROVEWriteStream::NearestPaletteIndex(TColor color) const {
    return GetNearestPaletteIndex(TPaletteHandle::FromEntries(Bitmap->Palette()), color);
}

void TVAROVEWriteStream::WritebKGD() {
    if (BGColor == clNone) {
        return;
    }
    TChunkData data;
    // Each case writes the form matching the IHDR colour type: a 16-bit grey level, a single
    // palette index, or three 16-bit samples carrying 8-bit values.
    if (grayFlag_) {
        data.PutMWord(GrayLevelOf(BGColor));
    } else if (outBitCount_ <= kBitDepth8) {
        const int index = NearestPaletteIndex(BGColor);
        if (index < 0) {
            return;
        }
        data.Put1(uint8_t(index));
    } else {
        data.PutMWord(GetRValue(BGColor));
        data.PutMWord(GetGValue(BGColor));
        data.PutMWord(GetBValue(BGColor));
    }
    WriteChunk(kChunkbKGD, data.Data(), data.Length());
}

TColor TVAROVEWriteStream::TransparentColorToWrite() const {
    return Bitmap->Transparent() ? Bitmap->TransparentColor() : TransColor;
}

void TVAROVEWriteStream::WritetRNS() {
    // A palette alpha table takes precedence over any transparent colour; PaletteAlphaEntries sets
    // how many of its entries are written, and zero writes nothing.
    if (paletteAlpha_) {
        const int entries = PaletteAlphaEntries(*paletteAlpha_, int(Bitmap->Palette().size()));
        if (entries > 0) {
            WriteChunk(kChunktRNS, paletteAlpha_->data(), entries);
        }
        return;
    }
    const TColor color = TransparentColorToWrite();
    // A written alpha channel already holds transparency, and PNG allows no tRNS with it.
    if (alphaFlag_ || color == clNone) {
        return;
    }
    TChunkData data;
    if (grayFlag_) {
        data.PutMWord(GrayLevelOf(color));
    } else if (outBitCount_ <= kBitDepth8) {
        // Entries before the transparent one stay opaque.
        const int index = NearestPaletteIndex(color);
        if (index < 0) {
            return;
        }
        // Nearest index 3 gives the entries 255, 255, 255, 0.
        data.PutFilled(size_t(index), kOpaqueEntry);
        data.Put1(kTransparentEntry);
    } else {
        data.PutMWord(GetRValue(color));
        data.PutMWord(GetGValue(color));
        data.PutMWord(GetBValue(color));
    }
    WriteChunk(kChunktRNS, data.Data(), data.Length());
}

void TVAROVEWriteStream::WritepHYs() {
    if (PixelsPerUnitX <= 0 || PixelsPerUnitY <= 0) {
        return;
    }
    // Inch values are converted to metres because PNG has no inch unit; gpuAspect writes the
    // numbers as a bare ratio.
    const bool inch = UnitSpecifier == gpuInch;
    TChunkData data;
    data.PutMDWord(uint32_t(inch ? ConvertInchToMeter(PixelsPerUnitX) : PixelsPerUnitX));
    data.PutMDWord(uint32_t(inch ? ConvertInchToMeter(PixelsPerUnitY) : PixelsPerUnitY));
    data.Put1(UnitSpecifier == gpuAspect ? kUnitUnknown : kUnitMetre);
    WriteChunk(kChunkpHYs, data.Data(), data.Length());
}

void TVAROVEWriteStream::WriteIEND() { WriteChunk(kChunkIEND, nullptr, 0); }

// Empties the bridge's buffer into one IDAT chunk; nothing is written when no bytes are waiting.
int32_t TVAROVEWriteStream::WriteIDATOutput(TGLDZLIBInfo& info) {
    const int bytes = ZLIBOutputBytes(info);
    if (bytes > 0) {
        WriteChunk(kChunkIDAT, info.Buffer.get(), bytes);
    }
    return 0;
}

void TVAROVEWriteStream::GetBufMem() {
    // Each slot is sized for the widest row at pixelBits_, so every Adam7 pass fits too; the +4
    // slack belongs to each of the four slots.
    const int rowBytes = GetLineSize(Bitmap->Width(), pixelBits_) + kRowSlackBytes;
    const size_t blockBytes = size_t(rowBytes) * kRowBufferCount + kHistogramBytes;
    // Allocated as uint32_t so the histogram at the block's end is aligned for 32-bit counters;
    // both parts are multiples of four bytes, so the division loses nothing.
    rowMemory_ = std::make_unique<uint32_t[]>(blockBytes / sizeof(uint32_t));
    rowBufferSize_ = rowBytes;
    uint8_t* rows = reinterpret_cast<uint8_t*>(rowMemory_.get());
    info_.CurrentRow = rows;
    info_.PreviousRow = rows + rowBytes;
    info_.ChosenLine = rows + 2 * size_t(rowBytes);
    info_.CandidateLine = rows + 3 * size_t(rowBytes);
    info_.Histogram = rowMemory_.get() + size_t(rowBytes) * kRowBufferCount / sizeof(uint32_t);
    info_.BitsPerPixel = pixelBits_;
    info_.SourceBitCount = outBitCount_;
}

void TVAROVEWriteStream::FreeBufMem() {
    // Clears the pointers first so info_ never points into freed memory.
    info_.CurrentRow = nullptr;
    info_.PreviousRow = nullptr;
    info_.ChosenLine = nullptr;
    info_.CandidateLine = nullptr;
    info_.Histogram = nullptr;
    rowMemory_.reset();
    rowBufferSize_ = 0;
}

void TVAROVEWriteStream::SetGrayScalePaletteIndex() {
    // Entries the palette lacks read as black.
    std::array<TGLDPalRGB, kMaxColorTableEntries> table{};
    const int count = GetPaletteColorTable(TPaletteHandle::FromEntries(Bitmap->Palette()), table.data());
    grayIndexMap_.fill(0);
    if (count <= 0) {
        // Without a palette each index maps to itself, for the 1 << srcBitCount_ indices the
        // source can hold.
        for (int i = 0; i < (1 << srcBitCount_); ++i) {
            grayIndexMap_[size_t(i)] = uint8_t(i);
        }
        return;
    }
    const auto luminance = [&table](int i) {
        const TGLDPalRGB& entry = table[size_t(i)];
        return PNGLuminance(entry.Red, entry.Green, entry.Blue);
    };
    // With alpha the rows carry 8-bit grey levels whatever the source's depth.
    switch (alphaFlag_ ? kBitDepth8 : srcBitCount_) {
        case 1:
            // Only the direction matters: a palette running from light to dark inverts the bits.
            grayIndexMap_[0] = luminance(0) > luminance(1) ? kInvertedBitsFlag : 0;
            break;
        case 4:
            for (int i = 0; i < count; ++i) {
                grayIndexMap_[size_t(i)] = uint8_t(luminance(i) >> kNibbleShift);
            }
            break;
        default:
            for (int i = 0; i < count; ++i) {
                grayIndexMap_[size_t(i)] = luminance(i);
            }
            break;
    }
}

void TVAROVEWriteStream::SetPaletteColours() {
    // Entries the palette lacks read as black.
    std::array<TGLDPalRGB, kMaxColorTableEntries> table{};
    GetPaletteColorTable(TPaletteHandle::FromEntries(Bitmap->Palette()), table.data());
    // All 256 entries are filled, so any index a pixel holds has a colour.
    for (size_t i = 0; i < table.size(); ++i) {
        paletteColours_[3 * i] = table[i].Red;
        paletteColours_[3 * i + 1] = table[i].Green;
        paletteColours_[3 * i + 2] = table[i].Blue;
    }
}

void TVAROVEWriteStream::GetLinePixels(int y, int firstColumn, int columnStep, int pixels) {
    TWriterLineSource source;
    source.Pixels = Bitmap->ScanLine(y);
    // alphaFlag_ is set only when acceptedAlpha_ was accepted, so the pointer is valid here.
    source.Alpha = alphaFlag_ ? acceptedAlpha_->ScanLine(y) : nullptr;
    source.FirstColumn = firstColumn;
    source.ColumnStep = columnStep;
    source.Count = pixels;
    source.RowBytes = Bitmap->RowBytes();
    source.GrayMap = grayIndexMap_.data();
    source.PaletteColours = paletteColours_.data();
    source.GrayMapIsIdentity = grayMapIsIdentity_;
    lineConverter_(info_.CurrentRow, source);
}

// rowNumber counts rows over all passes and starts at 1 after the first row.
void TVAROVEWriteStream::ReportRowProgress(int rowNumber) {
    if (rowNumber % kRowProgressInterval == kRowProgressRemainder ||
        Bitmap->Height() < kRowProgressInterval) {
        DoCallBack(rowNumber);
    }
}

void TVAROVEWriteStream::WritePasses() {
    const int width = Bitmap->Width();
    const int height = Bitmap->Height();
    const bool adam7 = InterlaceType == gptAdam7;
    // The rows now take the progress left; Adam7 counts the rows of all seven passes.
    SetCallBackParam(kProgressByCount, adam7 ? Adam7TotalRows(height) : height, kAllProgressLeft);
    const int passCount = adam7 ? kAdam7PassCount : 1;
    int rowNumber = 0;
    for (int pass = 0; pass < passCount; ++pass) {
        const TAdam7Pass& geometry = adam7 ? kAdam7Passes[size_t(pass)] : kWholeImage;
        const int pixels = adam7 ? Adam7PassPixels(pass, width) : width;
        const int rows = adam7 ? Adam7PassRows(pass, height) : height;
        // Small pictures have empty Adam7 passes, e.g. width 1 leaves passes without columns; they
        // emit no rows.
        if (pixels <= 0 || rows <= 0) {
            continue;
        }
        // One leading byte for the filter type plus the packed pixels of this pass's row width.
        info_.RowLength = 1 + PackedBytes(pixels, pixelBits_);
        // PNG filters treat the row above a pass's first row as zeros, so the previous row is
        // cleared at every pass start.
        std::memset(info_.PreviousRow, 0, size_t(rowBufferSize_));
        for (int k = 0; k < rows; ++k) {
            GetLinePixels(geometry.FirstRow + k * geometry.RowStep, geometry.FirstColumn, geometry.ColumnStep,
                          pixels);
            if (EncodesRows()) {
                // Sees the unfiltered row before png_write_line, with its length without the
                // filter byte, and the row's running number.
                OnEncode(*this, info_.CurrentRow, info_.RowLength - 1, rowNumber, Password);
            }
            if (png_write_line(info_) < 0) {
                throw EVAROVE(kWriteError);
            }
            // Swapping keeps the row just written as the filter's previous row without copying it.
            std::swap(info_.CurrentRow, info_.PreviousRow);
            ++rowNumber;
            ReportRowProgress(rowNumber);
            // A stop returns normally; the scope in WriteImage still finishes the encoder and
            // WriteStream skips IEND.
            if (StopFlag()) {
                return;
            }
        }
    }
}

void TVAROVEWriteStream::WriteImage() {
    GetBufMem();
    // Closes the encoder and frees the rows on every way out, after the last compressed bytes are out.
    struct TImageDataScope {
        TVAROVEWriteStream& Writer;
        ~TImageDataScope() {
            ZLIBEncodeFinish(Writer.info_);
            Writer.FreeBufMem();
        }
    } const scope{*this};

    // The grey map is built for palette sources only; deeper sources carry their own colour
    // values.
    if (grayFlag_ && srcBitCount_ <= kBitDepth8) {
        SetGrayScalePaletteIndex();
    }
    if (!grayFlag_ && alphaFlag_ && srcBitCount_ <= kBitDepth8) {
        SetPaletteColours();
    }
    // True only when all 256 entries equal their index, e.g. an 8-bit grey source without palette.
    grayMapIsIdentity_ = true;
    for (size_t index = 0; index < grayIndexMap_.size(); ++index) {
        grayMapIsIdentity_ = grayMapIsIdentity_ && grayIndexMap_[index] == index;
    }
    lineConverter_ = ChooseWriterLineConverter(srcBitCount_, grayFlag_, alphaFlag_);
    // The level is translated to a deflate level; the IDAT size sets how many bytes the bridge
    // gathers per chunk.
    if (ZLIBEncodeInit(info_, PNGCompressLevelToZLIB(CompressLevel), idatSize_) != 0) {
        throw EVAROVE(kWriteError);
    }
    info_.FilterType = FilterType;
    try {
        WritePasses();
    } catch (...) {
        // A failing flush is swallowed so the exception from the row stage is the one rethrown.
        try {
            ZLIBEncodeFlush(info_);
        } catch (...) {
            // The first failure is the one to report; the output stream is already broken.
        }
        throw;
    }
    // The final flush pushes the remaining compressed bytes out as a last, possibly shorter, IDAT
    // chunk before the scope finishes the encoder.
    if (ZLIBEncodeFlush(info_) != 0) {
        throw EVAROVE(kWriteError);
    }
}
