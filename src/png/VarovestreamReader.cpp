#include "VarovestreamReader.h"

#include "CheckedMath.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr uint32_t ChunkName(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint32_t(uint8_t(name[3]));
}

constexpr uint32_t kChunkIHDR = ChunkName("IHDR");
constexpr uint32_t kChunkPLTE = ChunkName("PLTE");
constexpr uint32_t kChunkIDAT = ChunkName("IDAT");
constexpr uint32_t kChunkIEND = ChunkName("IEND");
constexpr uint32_t kChunkbKGD = ChunkName("bKGD");
constexpr uint32_t kChunkcHRM = ChunkName("cHRM");
constexpr uint32_t kChunkgAMA = ChunkName("gAMA");
constexpr uint32_t kChunkgIFg = ChunkName("gIFg");
constexpr uint32_t kChunkpHYs = ChunkName("pHYs");
constexpr uint32_t kChunksBIT = ChunkName("sBIT");
constexpr uint32_t kChunktEXt = ChunkName("tEXt");
constexpr uint32_t kChunktIME = ChunkName("tIME");
constexpr uint32_t kChunktRNS = ChunkName("tRNS");
constexpr uint32_t kChunktpNg = ChunkName("tpNg");

// Tags of the private chunk: the one our writer puts there, and the older form of the same layout.
constexpr uint32_t kPrivateTag = ChunkName("RAV3");
constexpr uint32_t kOlderPrivateTag = 0x474C4433;
constexpr uint16_t kPrivateFormWithLayer = 3;
// Four 32-bit and two 16-bit integers follow the layer name.
constexpr int64_t kLayerValueBytes = 4 * 4 + 2 * 2;

constexpr std::array<uint8_t, 8> kPngSignature{137, 80, 78, 71, 13, 10, 26, 10};

constexpr int kHeaderBytes = 13;
constexpr int kChrmBytes = 32;
constexpr int kGIFExtBytes = 4;
constexpr int kTimeBytes = 7;
constexpr int kGammaBytes = 4;
constexpr int kAspectBytes = 9;
constexpr int kSampleBytes = 2;
constexpr int kRGBSampleBytes = 3 * kSampleBytes;
constexpr int kPaletteEntryBytes = 3;
constexpr int kMaxPaletteEntries = 256;

constexpr uint8_t kColorTypeMask = 0x07;
constexpr uint8_t kColorTypeAlphaBit = 0x04;
constexpr uint8_t kMaxMethod = 1;
constexpr double kGammaScale = 100000.0;
constexpr int kBitDepth16 = 16;
constexpr uint8_t kOpaque = 0xFF;

// Progress: the chunks before the image take 30 % of the points, the image 98 % of the rest.
constexpr int kHeaderProgressPercent = 30;
constexpr int kImageProgressPercent = 98;
constexpr int kRowProgressInterval = 4;
constexpr int kRowProgressPhase = 2;
constexpr int kEveryRowBelowHeight = 4;

constexpr int kBitsPerByte = 8;
constexpr int kAlphaBits = 8;
// Slack behind the current, previous and converted rows.
constexpr int kRowSlack = 4;

const char* const kCommentKeyword = "Comment";
const char* const kLineBreak = "\r\n";

// Bytes of the meaningful pixels of a row of `pixels` pixels.
int64_t PixelBytes(int64_t pixels, int bits)
{
    return (pixels * bits + kBitsPerByte - 1) / kBitsPerByte;
}

// A grey sample scaled to the 0..255 level the grey palette gives it.
uint8_t GrayLevel(uint16_t sample, int bitDepth)
{
    switch (bitDepth) {
    case 1:
    case 2:
    case 4: {
        const unsigned maxValue = (1u << bitDepth) - 1;
        return uint8_t((sample & maxValue) * kOpaque / maxValue);
    }
    case kBitDepth16:
        return uint8_t(sample >> 8);
    default:
        return uint8_t(sample);
    }
}

} // namespace

TVAROVEReadStream::TVAROVEReadStream()
{
    info_.Owner = this;
    info_.CallBack = [this](TGLDZLIBInfo&) { return ReadIDATInput(); };
}

TVAROVEReadStream::~TVAROVEReadStream() = default;

void TVAROVEReadStream::ResetResults()
{
    alphaTarget_ = nullptr;
    HasAlpha = false;
    GrayScale = false;
    alphaFromPalette_ = false;
    alphaChannel_ = false;
    InterlaceMethod = 0;
    colorKind_ = pckNone;
    bitDepth_ = 0;
    rowPassword_.clear();
    BGColor = clNone;
    TransColor = clNone;
    SignificantBits = 0;
    Gamma = 0;
    alphaTable_.fill(kOpaque);
    if (Time) {
        *Time = TPNGTime{};
    }
    if (GIFExt) {
        *GIFExt = TPNGGIFExtension{};
    }
    if (Chrm) {
        *Chrm = TPNGChromaticities{};
    }
    if (LayerData) {
        *LayerData = TVAROVELayerData{};
    }
    SourceBitDepth = 0;
    chunks_.Clear();
    rowNumber_ = 0;
}

void TVAROVEReadStream::ReadStream()
{
    StartCallBack();
    SetCallBackParam(kProgressByPosition, 0, kHeaderProgressPercent);
    ResetResults();

    std::array<uint8_t, kPngSignature.size()> signature{};
    ReadByte(signature.data(), int64_t(signature.size()));
    if (signature != kPngSignature) {
        throw EVAROVE("PNG LoadStream: Not PNG Format");
    }

    try {
        while (!EndOfData() && !StopFlag() && !chunks_.Contains(pcIEND)) {
            chunkBytesLeft_ = ReadMDword();
            chunkType_ = ReadMDword();
            if (DispatchChunk() && chunkType_ != kChunkIDAT) {
                DoCallBack(0);
            }
            if (chunkBytesLeft_ > 0) {
                ReadSkipByte(chunkBytesLeft_);
            }
            ReadMDword(); // CRC, never verified
        }
    } catch (...) {
        ZLIBDecodeFinish(info_);
        FreeBufMem();
        throw;
    }
    ZLIBDecodeFinish(info_);
    FreeBufMem();

    // Transparency is applied only to a picture that was decoded here; a tRNS without image data
    // leaves the caller's bitmap alone.
    if (!EndOfData() && !StopFlag() && !alphaChannel_ && TransColor != clNone && chunks_.Contains(pcIDAT)) {
        if (TransColor & kPaletteIndexFlag) {
            TransColor = PaletteColor(TransColor & 0xFF);
        }
        if (TransColor != clNone) {
            Bitmap->SetTransparentColor(TransColor);
            Bitmap->SetTransparent(true);
        }
    }
    if (alphaFromPalette_ && alphaTarget_) {
        ConvertPAlpha(*Bitmap, alphaTable_, *alphaTarget_);
        HasAlpha = true;
    }
    EndCallBack();
}

bool TVAROVEReadStream::BeforeImage() const
{
    return chunks_.Contains(pcIHDR) && !chunks_.Contains(pcIDAT);
}

bool TVAROVEReadStream::BeforePaletteAndImage() const
{
    return BeforeImage() && !chunks_.Contains(pcPLTE);
}

bool TVAROVEReadStream::DispatchChunk()
{
    const bool colorOrPalette = colorKind_ == pckRGB || colorKind_ == pckPalette;
    switch (chunkType_) {
    case kChunkIHDR:
        ReadHeader();
        return true;
    case kChunkPLTE:
        if (!BeforePaletteAndImage() || !colorOrPalette) {
            return false;
        }
        ReadPalette();
        return true;
    case kChunkIDAT:
        ReadImage();
        return true;
    case kChunkIEND:
        EndChunk();
        return true;
    case kChunkbKGD:
        if (!chunks_.Contains(pcIHDR)) {
            return false;
        }
        ReadBGColor();
        return true;
    case kChunkcHRM:
        if (!BeforePaletteAndImage() || chunkBytesLeft_ != kChrmBytes || !Chrm) {
            return false;
        }
        ReadChrm();
        return true;
    case kChunkgAMA:
        if (!BeforePaletteAndImage()) {
            return false;
        }
        ReadGamma();
        return true;
    case kChunkgIFg:
        if (!BeforePaletteAndImage() || chunkBytesLeft_ != kGIFExtBytes || !GIFExt) {
            return false;
        }
        ReadGIFExt();
        return true;
    case kChunkpHYs:
        if (!BeforeImage()) {
            return false;
        }
        ReadAspectData();
        return true;
    case kChunksBIT:
        if (!BeforePaletteAndImage() || !colorOrPalette) {
            return false;
        }
        ReadsBIT();
        return true;
    case kChunktEXt:
        ReadText();
        return true;
    case kChunktIME:
        if (chunkBytesLeft_ != kTimeBytes || !Time) {
            return false;
        }
        ReadTime();
        return true;
    case kChunktRNS:
        if (!BeforeImage() || alphaChannel_) {
            return false;
        }
        ReadTransColor();
        return true;
    case kChunktpNg:
        if (!BeforeImage() || chunks_.Contains(pcTPNG)) {
            return false;
        }
        ReadRAVData();
        return true;
    default:
        return false;
    }
}

bool TVAROVEReadStream::ChunkWithinData() const
{
    return chunkBytesLeft_ <= DataSize() - Position();
}

uint8_t TVAROVEReadStream::ChunkRead1Byte()
{
    chunkBytesLeft_ -= 1;
    return Read1Byte();
}

uint16_t TVAROVEReadStream::ChunkReadMWord()
{
    chunkBytesLeft_ -= 2;
    return ReadMWord();
}

uint32_t TVAROVEReadStream::ChunkReadMDword()
{
    chunkBytesLeft_ -= 4;
    return ReadMDword();
}

void TVAROVEReadStream::ChunkReadBytes(void* dest, int64_t count)
{
    chunkBytesLeft_ -= count;
    ReadByte(dest, count);
}

TColor TVAROVEReadStream::ReadGrayColor()
{
    const uint8_t level = GrayLevel(ChunkReadMWord(), bitDepth_);
    return RGBColor(level, level, level);
}

TColor TVAROVEReadStream::ReadRGBColor()
{
    // 8-bit images keep the low byte of each sample, 16-bit images the high byte.
    const int shift = bitDepth_ == kBitDepth16 ? 8 : 0;
    const uint8_t red = uint8_t(ChunkReadMWord() >> shift);
    const uint8_t green = uint8_t(ChunkReadMWord() >> shift);
    const uint8_t blue = uint8_t(ChunkReadMWord() >> shift);
    return RGBColor(red, green, blue);
}

TColor TVAROVEReadStream::PaletteColor(int index) const
{
    const TGLDPalRGB* colors = ColorBuf();
    if (!colors || index >= PaletteCount) {
        return clNone;
    }
    return RGBColor(colors[index].Red, colors[index].Green, colors[index].Blue);
}

void TVAROVEReadStream::ReadHeader()
{
    if (chunks_.Contains(pcIHDR)) {
        throw EVAROVE("Read Header(PNG): appear two IHDR");
    }
    if (!ChunkHolds(kHeaderBytes)) {
        throw EVAROVE("Read Header(PNG): IHDR holds " + std::to_string(chunkBytesLeft_) + " bytes instead of 13");
    }
    const uint32_t width = ChunkReadMDword();
    const uint32_t height = ChunkReadMDword();
    const uint8_t bitDepth = ChunkRead1Byte();
    const uint8_t colorType = ChunkRead1Byte() & kColorTypeMask;
    if (colorType == 1 || colorType == 5 || colorType == 7) {
        throw EVAROVE("Read Header(PNG): Error ColorType");
    }
    alphaChannel_ = (colorType & kColorTypeAlphaBit) != 0;
    HasAlpha = alphaChannel_;
    colorKind_ = TPNGColorKind(colorType & ~kColorTypeAlphaBit);
    GrayScale = colorKind_ == pckGray;
    if (ChunkRead1Byte() > kMaxMethod) {
        throw EVAROVE("Read Header(PNG): not support Compression");
    }
    if (ChunkRead1Byte() > kMaxMethod) {
        throw EVAROVE("Read Header(PNG): not supprt Filter");
    }
    const uint8_t interlace = ChunkRead1Byte();
    if (interlace > kMaxMethod) {
        throw EVAROVE("Read Header(PNG): not interlace type");
    }
    const std::optional<int64_t> pixels = CheckedMul(width, height);
    if (width > kMaxPicturePixels || height > kMaxPicturePixels || !pixels || *pixels > kMaxPicturePixels) {
        throw EVAROVE("Read Header(PNG): picture of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels is too large (at most " + std::to_string(kMaxPicturePixels) + " pixels)");
    }
    Width = int(width);
    Height = int(height);
    bitDepth_ = bitDepth;
    SourceBitDepth = bitDepth;
    InterlaceMethod = interlace;
    chunks_.Include(pcIHDR);
}

void TVAROVEReadStream::ReadPalette()
{
    const int count = int(std::min<int64_t>(chunkBytesLeft_ / kPaletteEntryBytes, kMaxPaletteEntries));
    std::array<uint8_t, kMaxPaletteEntries * kPaletteEntryBytes> rgb{};
    ChunkReadBytes(rgb.data(), int64_t(count) * kPaletteEntryBytes);
    TGLDPalRGB* colors = CreateColorBuf();
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = &rgb[size_t(i) * kPaletteEntryBytes];
        colors[i] = TGLDPalRGB{entry[2], entry[1], entry[0], 0};
    }
    PaletteCount = count;
    chunks_.Include(pcPLTE);
}

void TVAROVEReadStream::EndChunk()
{
    chunks_.Include(pcIEND);
}

void TVAROVEReadStream::ReadBGColor()
{
    switch (colorKind_) {
    case pckGray:
        if (ChunkHolds(kSampleBytes)) {
            BGColor = ReadGrayColor();
        }
        break;
    case pckRGB:
        if (ChunkHolds(kRGBSampleBytes)) {
            BGColor = ReadRGBColor();
        }
        break;
    case pckPalette:
        if (ChunkHolds(1)) {
            BGColor = kPaletteIndexFlag | ChunkRead1Byte();
        }
        break;
    default:
        break;
    }
}

void TVAROVEReadStream::ReadChrm()
{
    for (uint32_t* value : {&Chrm->WhiteX, &Chrm->WhiteY, &Chrm->RedX, &Chrm->RedY, &Chrm->GreenX, &Chrm->GreenY,
                            &Chrm->BlueX, &Chrm->BlueY}) {
        *value = ChunkReadMDword();
    }
}

void TVAROVEReadStream::ReadGamma()
{
    if (ChunkHolds(kGammaBytes)) {
        Gamma = ChunkReadMDword() / kGammaScale;
    }
}

void TVAROVEReadStream::ReadGIFExt()
{
    static_assert(sizeof(TPNGGIFExtension) == kGIFExtBytes);
    ChunkReadBytes(GIFExt, kGIFExtBytes);
}

void TVAROVEReadStream::ReadAspectData()
{
    if (ChunkHolds(kAspectBytes)) {
        ResolutionX = ChunkReadMDword();
        ResolutionY = ChunkReadMDword();
        ResolutionUnit = ChunkRead1Byte();
    }
}

void TVAROVEReadStream::ReadsBIT()
{
    const int count = alphaChannel_ ? 4 : 3;
    if (!ChunkHolds(count)) {
        return;
    }
    uint32_t packed = 0;
    for (int i = 0; i < count; ++i) {
        packed |= uint32_t(ChunkRead1Byte()) << (kBitsPerByte * i);
    }
    SignificantBits = packed;
}

void TVAROVEReadStream::ReadText()
{
    // The chunk is read into memory only when the data really holds it.
    if (!ChunkWithinData()) {
        return;
    }
    std::string data(size_t(chunkBytesLeft_), '\0');
    ChunkReadBytes(data.data(), chunkBytesLeft_);
    const size_t keywordEnd = data.find('\0');
    if (keywordEnd == std::string::npos || data.compare(0, keywordEnd, kCommentKeyword) != 0) {
        return;
    }
    const std::string text = data.substr(keywordEnd + 1);
    if (text.empty()) {
        return;
    }
    if (!Comment.empty()) {
        Comment += kLineBreak;
    }
    Comment += text + kLineBreak;
}

void TVAROVEReadStream::ReadTime()
{
    Time->Year = ChunkReadMWord();
    Time->Month = ChunkRead1Byte();
    Time->Day = ChunkRead1Byte();
    Time->Hour = ChunkRead1Byte();
    Time->Minute = ChunkRead1Byte();
    Time->Second = ChunkRead1Byte();
}

void TVAROVEReadStream::ReadTransColor()
{
    switch (colorKind_) {
    case pckGray:
        if (ChunkHolds(kSampleBytes)) {
            TransColor = ReadGrayColor();
        }
        break;
    case pckRGB:
        if (ChunkHolds(kRGBSampleBytes)) {
            TransColor = ReadRGBColor();
        }
        break;
    case pckPalette:
        if (chunks_.Contains(pcPLTE)) {
            ChunkReadBytes(alphaTable_.data(), std::min<int64_t>(chunkBytesLeft_, PaletteCount));
            TransColor = kPendingTransparency;
        }
        break;
    default:
        break;
    }
}

void TVAROVEReadStream::ReadRAVData()
{
    chunks_.Include(pcTPNG);
    if (!ChunkHolds(4)) {
        return;
    }
    const uint32_t tag = ChunkReadMDword();
    if (chunkBytesLeft_ <= 0 || (tag != kPrivateTag && tag != kOlderPrivateTag)) {
        return;
    }
    if (ChunkRead1Byte() != 0) {
        rowPassword_ = Password;
        if (OnPassword) {
            OnPassword(*this, rowPassword_);
        }
    }
    if (!ChunkHolds(1 + 2)) {
        return;
    }
    ChunkRead1Byte();
    const uint16_t form = ChunkReadMWord();
    if (form != kPrivateFormWithLayer || !LayerData || !ChunkHolds(4)) {
        return;
    }
    const uint32_t nameLength = ChunkReadMDword();
    LayerData->Name.clear();
    // A name longer than the chunk leaves the layer record as it was cleared.
    if (nameLength == 0 || !ChunkHolds(int64_t(nameLength) + kLayerValueBytes)) {
        return;
    }
    LayerData->Name.resize(nameLength);
    ChunkReadBytes(LayerData->Name.data(), nameLength);
    for (int32_t& value : LayerData->Values) {
        value = int32_t(ChunkReadMDword());
    }
    for (int16_t& value : LayerData->ShortValues) {
        value = int16_t(ChunkReadMWord());
    }
}

void TVAROVEReadStream::CreateDIB()
{
    if (GrayScale) {
        PaletteCount = CreateGrayScalePalette(CreateColorBuf(), bitDepth_);
    }
    if (TransColor == kPendingTransparency) {
        const auto entries = alphaTable_.begin() + PaletteCount;
        const bool othersOpaque =
            std::all_of(alphaTable_.begin(), entries, [](uint8_t alpha) { return alpha == 0 || alpha == kOpaque; });
        if (othersOpaque && std::count(alphaTable_.begin(), entries, 0) == 1) {
            TransColor = kPaletteIndexFlag | TColor(std::find(alphaTable_.begin(), entries, 0) - alphaTable_.begin());
        } else {
            TransColor = clNone;
            alphaFromPalette_ = true;
        }
    }
    TGLDCustomGraphicReadStream::CreateDIB();
    if (BGColor != clNone && (BGColor & kPaletteIndexFlag)) {
        BGColor = PaletteColor(BGColor & 0xFF);
    }
    if ((alphaChannel_ || alphaFromPalette_) && AlphaBitmap) {
        AlphaBitmap->Clear();
        AlphaBitmap->SetTransparent(false);
        AlphaBitmap->SetPixelFormat(pf8bit);
        TGLDPalRGB grays[kMaxColorTableEntries];
        const int count = CreateGrayScalePalette(grays, kAlphaBits);
        AlphaBitmap->SetPalette(TPaletteEntries(grays, grays + count));
        AlphaBitmap->SetSize(Width, Height);
        alphaTarget_ = AlphaBitmap;
    }
}

void TVAROVEReadStream::CheckImageSize(const TPNGImageFormat& format) const
{
    const std::optional<int> pngRow = CheckedLineSize(Width, format.PngBitsPerPixel);
    const std::optional<int> targetRow = CheckedLineSize(Width, format.TargetBitCount);
    const std::optional<int> alphaRow = CheckedLineSize(Width, kAlphaBits);
    if (pngRow && targetRow && alphaRow) {
        const int64_t total = 2 * (int64_t(*pngRow) + kRowSlack) + *targetRow + kRowSlack + *alphaRow;
        if (total <= std::numeric_limits<int32_t>::max()) {
            return;
        }
    }
    throw EVAROVE("Read Image (PNG): rows of " + std::to_string(Width) + " pixels of " +
                  std::to_string(format.PngBitsPerPixel) + " bits are too long to decode");
}

void TVAROVEReadStream::GetBufMem(const TPNGImageFormat& format)
{
    const size_t rowSize = size_t(GetLineSize(Width, format.PngBitsPerPixel) + kRowSlack);
    const size_t convertedSize = size_t(GetLineSize(Width, format.TargetBitCount) + kRowSlack);
    const size_t alphaSize = size_t(GetLineSize(Width, kAlphaBits));
    rowMemory_ = std::make_unique_for_overwrite<uint8_t[]>(2 * rowSize + convertedSize + alphaSize);
    info_.CurrentRow = rowMemory_.get();
    info_.PreviousRow = info_.CurrentRow + rowSize;
    convertedRow_ = info_.PreviousRow + rowSize;
    alphaRow_ = convertedRow_ + convertedSize;
}

void TVAROVEReadStream::FreeBufMem()
{
    rowMemory_.reset();
    info_.CurrentRow = nullptr;
    info_.PreviousRow = nullptr;
    convertedRow_ = nullptr;
    alphaRow_ = nullptr;
}

void TVAROVEReadStream::ReadImage()
{
    if (chunks_.Contains(pcIDAT)) {
        return;
    }
    if (ZLIBDecodeInit(info_) != 0) {
        throw EVAROVE("PNG LoadStream: Error ZLIB");
    }
    struct DecoderCleanup {
        TVAROVEReadStream& reader;
        ~DecoderCleanup()
        {
            ZLIBDecodeFlush(reader.info_);
            ZLIBDecodeFinish(reader.info_);
            reader.FreeBufMem();
            reader.SetCallBackParam(kProgressByPosition, 0, 0);
        }
    } cleanup{*this};

    TPNGImageHeader header;
    header.BitDepth = bitDepth_;
    header.ColorKind = colorKind_;
    header.HasAlphaChannel = alphaChannel_;
    header.Interlaced = InterlaceMethod != 0;
    header.SignificantBits = SignificantBits;
    header.KeepHighColor = KeepHighColor;
    const TPNGImageFormat format = CheckImageFormat(header);
    CheckImageSize(format);
    BitCount = format.TargetBitCount;
    SourceBitDepth = format.SourceBitDepth;
    info_.BitsPerPixel = format.PngBitsPerPixel;
    CreateDIB();
    GetBufMem(format);
    const int64_t totalRows = header.Interlaced ? Adam7TotalRows(Height) : Height;
    SetCallBackParam(kProgressByCount, totalRows, kImageProgressPercent);
    DecodePasses(format);
    chunks_.Include(pcIDAT);
}

void TVAROVEReadStream::DecodePasses(const TPNGImageFormat& format)
{
    const bool interlaced = InterlaceMethod != 0;
    lastPass_ = interlaced ? kAdam7PassCount - 1 : 0;
    // Interlaced 16- and 24-bit targets are placed by bytes, the others by pixels.
    const int bytesPerTargetPixel = format.TargetBitCount / kBitsPerByte;
    const int placeUnit = bytesPerTargetPixel >= 2 ? bytesPerTargetPixel : 1;
    for (int pass = 0; pass <= lastPass_; ++pass) {
        int pixels = Width;
        int rows = Height;
        TAdam7Pass geometry{0, 1, 0, 1};
        if (interlaced) {
            if (Adam7PassSkipped(pass, Width, Height)) {
                continue;
            }
            geometry = kAdam7Passes[size_t(pass)];
            pixels = Adam7PassPixels(pass, Width);
            rows = Adam7PassRows(pass, Height);
        }
        info_.RowLength = int32_t(PixelBytes(pixels, format.PngBitsPerPixel) + 1);
        std::memset(info_.PreviousRow, 0, size_t(info_.RowLength));
        TRowPlacement pixelPlace{pixels, geometry.FirstColumn * placeUnit, geometry.ColumnStep * placeUnit,
                                 int(PixelBytes(pixels, format.TargetBitCount))};
        TRowPlacement alphaPlace{pixels, geometry.FirstColumn, geometry.ColumnStep, pixels};
        for (int row = 0; row < rows && !StopFlag(); ++row) {
            DecodeRow(format, geometry.FirstRow + row * geometry.RowStep, pixelPlace, alphaPlace);
        }
        if (EndOfData() || StopFlag()) {
            break;
        }
    }
}

void TVAROVEReadStream::DecodeRow(const TPNGImageFormat& format, int y, const TRowPlacement& pixels,
                                  const TRowPlacement& alpha)
{
    if (png_read_line(info_) < 0) {
        throw EVAROVE("Read Image (PNG): Read Error");
    }
    uint8_t* data = info_.CurrentRow + 1;
    // Encoded rows are decoded in place; the filter of the next row refers to the row before decoding.
    const bool encoded = !rowPassword_.empty() && OnDecode;
    if (encoded) {
        std::memcpy(info_.PreviousRow, info_.CurrentRow, size_t(info_.RowLength));
        OnDecode(*this, data, info_.RowLength - 1, rowNumber_, rowPassword_);
    }

    // Rows that are not interlaced are converted straight into the bitmap's scan lines.
    const bool direct = InterlaceMethod == 0;
    uint8_t* line = Bitmap->ScanLine(y);
    uint8_t* alphaLine = alphaTarget_ ? alphaTarget_->ScanLine(y) : nullptr;
    uint8_t* alphaOut = (direct && alphaLine) ? alphaLine : alphaRow_;
    const uint8_t* converted = format.Converter(data, direct ? line : convertedRow_, alphaOut, pixels.Pixels);
    format.PixelPlacer(line, converted, pixels);
    if (alphaLine && alphaChannel_) {
        format.AlphaPlacer(alphaLine, alphaOut, alpha);
    }

    if (!encoded) {
        std::swap(info_.CurrentRow, info_.PreviousRow);
    }
    ReportRowProgress();
}

void TVAROVEReadStream::ReportRowProgress()
{
    const int reported = ++rowNumber_;
    if (reported % kRowProgressInterval == kRowProgressPhase || Height < kEveryRowBelowHeight) {
        DoCallBack(reported);
    }
}

int32_t TVAROVEReadStream::ReadIDATInput()
{
    constexpr int32_t kNoInput = -1;
    // Empty IDAT chunks are passed over; anything but IDAT ends the image data.
    while (chunkBytesLeft_ <= 0) {
        ReadMDword(); // CRC of the chunk just used up
        chunkBytesLeft_ = ReadMDword();
        chunkType_ = ReadMDword();
        if (EndOfData() || StopFlag() || chunkType_ != kChunkIDAT) {
            return kNoInput;
        }
    }
    const int count = int(std::min<int64_t>(chunkBytesLeft_, info_.BufferSize));
    ReadByte(info_.Buffer.get(), count);
    chunkBytesLeft_ -= count;
    ZLIBSetInput(info_, count);
    return EndOfData() ? kNoInput : 0;
}
