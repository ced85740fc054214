/*
 * Reads a PNG stream chunk by chunk into the reader's results. ReadStream checks the signature,
 * then loops: it reads each chunk's length and type, lets DispatchChunk run a handler when the
 * positional rules recorded in chunks_ allow it, skips whatever the handler left unread, and
 * consumes the CRC. Handlers read through the Chunk* helpers, which deduct from chunkBytesLeft_ so
 * the loop knows how much remains to skip. ResetResults runs first because handlers test chunks_
 * and fill the caller's records. After the loop, the zlib state and row memory are released, and
 * then a pending transparent colour or palette alpha is applied to the bitmap.
 */
#include "VarovestreamReader.h"

#include <algorithm>
#include <optional>
#include <string>

#include "CheckedMath.h"
#include "PngChunkNames.h"

namespace {

// Tags of the private chunk: the one our writer puts there, and the older form of the same layout.
constexpr uint32_t kOlderPrivateTag = 0x474C4433;
// Only this form value of the private chunk carries a layer record; ReadRAVData stops reading for
// any other form.
constexpr uint16_t kPrivateFormWithLayer = 3;
// Four 32-bit and two 16-bit integers follow the layer name.
constexpr int64_t kLayerValueBytes = 4 * 4 + 2 * 2;

// IHDR: two 32-bit sizes and five one-byte fields, 4 + 4 + 5 = 13.
constexpr int kHeaderBytes = 13;
// cHRM: eight 32-bit values, 8 * 4 = 32.
constexpr int kChrmBytes = 32;
constexpr int kGIFExtBytes = 4;
// tIME: a 16-bit year and five one-byte fields, 2 + 5 = 7.
constexpr int kTimeBytes = 7;
constexpr int kGammaBytes = 4;
// pHYs: two 32-bit resolutions and a one-byte unit, 4 + 4 + 1 = 9.
constexpr int kAspectBytes = 9;
constexpr int kSampleBytes = 2;
constexpr int kRGBSampleBytes = 3 * kSampleBytes;
constexpr int kPaletteEntryBytes = 3;
constexpr int kMaxPaletteEntries = 256;

constexpr uint8_t kColorTypeMask = 0x07;
constexpr uint8_t kColorTypeAlphaBit = 0x04;
constexpr uint8_t kMaxMethod = 1;
// A stored gAMA of 45455 becomes 45455 / 100000 = 0.45455.
constexpr double kGammaScale = 100000.0;
constexpr int kBitDepth16 = 16;
constexpr unsigned kWhiteLevel = 255;

// Progress: the chunks before the image take 30 % of the points.
constexpr int kHeaderProgressPercent = 30;

constexpr int kBitsPerByte = 8;

const char* const kCommentKeyword = "Comment";
const char* const kLineBreak = "\r\n";

// A grey sample scaled to the 0..255 level the grey palette gives it.
uint8_t GrayLevel(uint16_t sample, int bitDepth) {
    // For depths 1, 2 and 4 the sample is stretched to 0..255, so depth 2 with sample 2 gives 2 *
    // 255 / 3 = 170. Depth 16 keeps the high byte (0x1234 gives 0x12), and any other depth keeps
    // the low byte.
    switch (bitDepth) {
        case 1:
        case 2:
        case 4: {
            const unsigned maxValue = (1u << bitDepth) - 1;
            return uint8_t((sample & maxValue) * kWhiteLevel / maxValue);
        }
        case kBitDepth16:
            return uint8_t(sample >> 8);
        default:
            return uint8_t(sample);
    }
}

}  // namespace

TVAROVEReadStream::TVAROVEReadStream() {
    info_.Owner = this;
    // The zlib bridge pulls its input through ReadIDATInput, so inflation reads the IDAT data
    // straight from this stream.
    info_.CallBack = [this](TGLDZLIBInfo&) { return ReadIDATInput(); };
}

TVAROVEReadStream::~TVAROVEReadStream() = default;

void TVAROVEReadStream::ResetResults() {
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
    // Every entry starts opaque, so palette entries that a short tRNS table does not reach keep
    // alpha 255.
    alphaTable_.fill(kOpaqueAlpha);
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

void TVAROVEReadStream::ReadStream() {
    StartCallBack();
    // The chunks before the image report progress by stream position, up to 30 % of the points.
    SetCallBackParam(kProgressByPosition, 0, kHeaderProgressPercent);
    ResetResults();

    std::array<uint8_t, kPngSignature.size()> signature{};
    ReadByte(signature.data(), int64_t(signature.size()));
    if (signature != kPngSignature) {
        throw EVAROVE("PNG LoadStream: Not PNG Format");
    }

    // On any exception the zlib state and row memory are released before the exception is
    // rethrown.
    try {
        while (!EndOfData() && !StopFlag() && !chunks_.Contains(pcIEND)) {
            chunkBytesLeft_ = ReadMDword();
            chunkType_ = ReadMDword();
            // Each handler reports progress right after it (this may clear a stop flag it set);
            // the image data reports by rows.
            if (DispatchChunk() && chunkType_ != kChunkIDAT) {
                DoCallBack(0);
            }
            // Whatever the handler left unread, or the whole chunk when no handler ran, is skipped
            // so the next read lands on the CRC.
            if (chunkBytesLeft_ > 0) {
                ReadSkipByte(chunkBytesLeft_);
            }
            ReadMDword();  // CRC, never verified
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
        // The palette index is resolved only now, when the palette is known. An index past
        // PaletteCount gives clNone, so nothing is made transparent.
        if (TransColor & kPaletteIndexFlag) {
            TransColor = PaletteColor(TransColor & 0xFF);
        }
        if (TransColor != clNone) {
            Bitmap->SetTransparentColor(TransColor);
            Bitmap->SetTransparent(true);
        }
    }
    // alphaFromPalette_ is set by CreateDIB when the tRNS table is not exactly one fully
    // transparent entry with every other entry opaque.
    if (alphaFromPalette_ && alphaTarget_) {
        ConvertPAlpha(*Bitmap, alphaTable_, *alphaTarget_);
        HasAlpha = true;
    }
    EndCallBack();
}

// True after IHDR and before the first IDAT.
bool TVAROVEReadStream::BeforeImage() const { return chunks_.Contains(pcIHDR) && !chunks_.Contains(pcIDAT); }

bool TVAROVEReadStream::BeforePaletteAndImage() const { return BeforeImage() && !chunks_.Contains(pcPLTE); }

bool TVAROVEReadStream::DispatchChunk() {
    // PLTE and sBIT are handled only for colour or palette images; for grey images their bytes are
    // skipped.
    const bool colorOrPalette = colorKind_ == pckRGB || colorKind_ == pckPalette;
    switch (chunkType_) {
        case kChunkIHDR:
            ReadHeader();
            return true;
        case kChunkPLTE:
            // A rejected chunk returns false, so it reports no progress and the loop skips all of
            // its bytes.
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
            // tRNS is ignored when the image carries its own alpha channel.
            if (!BeforeImage() || alphaChannel_) {
                return false;
            }
            ReadTransColor();
            return true;
        case kChunktpNg:
            // Only the first tpNg chunk is read; ReadRAVData marks it as seen even when its
            // contents are unusable.
            if (!BeforeImage() || chunks_.Contains(pcTPNG)) {
                return false;
            }
            ReadRAVData();
            return true;
        default:
            return false;
    }
}

// Compares against the bytes really left in the stream, so a chunk length larger than the file is
// never allocated.
bool TVAROVEReadStream::DataHolds(int64_t count) const { return count <= DataSize() - Position(); }

uint8_t TVAROVEReadStream::ChunkRead1Byte() {
    // The count is deducted before reading, so the main loop skips only what the handler did not
    // consume.
    chunkBytesLeft_ -= 1;
    return Read1Byte();
}

uint16_t TVAROVEReadStream::ChunkReadMWord() {
    chunkBytesLeft_ -= 2;
    return ReadMWord();
}

uint32_t TVAROVEReadStream::ChunkReadMDword() {
    chunkBytesLeft_ -= 4;
    return ReadMDword();
}

void TVAROVEReadStream::ChunkReadBytes(void* dest, int64_t count) {
    chunkBytesLeft_ -= count;
    ReadByte(dest, count);
}

TColor TVAROVEReadStream::ReadGrayColor() {
    const uint8_t level = GrayLevel(ChunkReadMWord(), bitDepth_);
    return RGBColor(level, level, level);
}

TColor TVAROVEReadStream::ReadRGBColor() {
    // 8-bit images keep the low byte of each sample, 16-bit images the high byte.
    const int shift = bitDepth_ == kBitDepth16 ? 8 : 0;
    const uint8_t red = uint8_t(ChunkReadMWord() >> shift);
    const uint8_t green = uint8_t(ChunkReadMWord() >> shift);
    const uint8_t blue = uint8_t(ChunkReadMWord() >> shift);
    return RGBColor(red, green, blue);
}

TColor TVAROVEReadStream::PaletteColor(int index) const {
    const TGLDPalRGB* colors = ColorBuf();
    // Without a palette, or with an index at or beyond PaletteCount, there is no colour and clNone
    // is returned.
    if (!colors || index >= PaletteCount) {
        return clNone;
    }
    return RGBColor(colors[index].Red, colors[index].Green, colors[index].Blue);
}

void TVAROVEReadStream::ReadHeader() {
    // A second IHDR is an error and ends the whole read.
    if (chunks_.Contains(pcIHDR)) {
        throw EVAROVE("Read Header(PNG): appear two IHDR");
    }
    if (!ChunkHolds(kHeaderBytes)) {
        throw EVAROVE("Read Header(PNG): IHDR holds " + std::to_string(chunkBytesLeft_) +
                      " bytes instead of 13");
    }
    const uint32_t width = ChunkReadMDword();
    const uint32_t height = ChunkReadMDword();
    const uint8_t bitDepth = ChunkRead1Byte();
    // After masking to three bits, the values 1, 5 and 7 are not valid colour types.
    const uint8_t colorType = ChunkRead1Byte() & kColorTypeMask;
    if (colorType == 1 || colorType == 5 || colorType == 7) {
        throw EVAROVE("Read Header(PNG): Error ColorType");
    }
    // Bit 4 marks an alpha channel; clearing it gives the colour kind, so type 6 becomes 2 (RGB)
    // and type 4 becomes 0 (grey).
    alphaChannel_ = (colorType & kColorTypeAlphaBit) != 0;
    HasAlpha = alphaChannel_;
    colorKind_ = TPNGColorKind(colorType & ~kColorTypeAlphaBit);
    GrayScale = colorKind_ == pckGray;
    // Compression and filter values above 1 are rejected, as are interlace values above 1 below.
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
    // Each side and the product are checked against kMaxPicturePixels; CheckedMul yields no value
    // when the product overflows.
    const std::optional<int64_t> pixels = CheckedMul(width, height);
    if (width > kMaxPicturePixels || height > kMaxPicturePixels || !pixels || *pixels > kMaxPicturePixels) {
        throw EVAROVE("Read Header(PNG): picture of " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels is too large (at most " +
                      std::to_string(kMaxPicturePixels) + " pixels)");
    }
    Width = int(width);
    Height = int(height);
    bitDepth_ = bitDepth;
    SourceBitDepth = bitDepth;
    InterlaceMethod = interlace;
    chunks_.Include(pcIHDR);
}

void TVAROVEReadStream::ReadPalette() {
    // Whole entries only, at most 256: a 16-byte chunk gives 5 entries and leaves 1 byte for the
    // loop to skip; a 900-byte chunk gives 256 entries.
    const int count = int(std::min<int64_t>(chunkBytesLeft_ / kPaletteEntryBytes, kMaxPaletteEntries));
    std::array<uint8_t, kMaxPaletteEntries * kPaletteEntryBytes> rgb{};
    ChunkReadBytes(rgb.data(), int64_t(count) * kPaletteEntryBytes);
    TGLDPalRGB* colors = CreateColorBuf();
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = &rgb[size_t(i) * kPaletteEntryBytes];
        // The entry's three bytes are stored in reverse order, with a zero fourth byte.
        colors[i] = TGLDPalRGB{entry[2], entry[1], entry[0], 0};
    }
    PaletteCount = count;
    chunks_.Include(pcPLTE);
}

void TVAROVEReadStream::EndChunk() { chunks_.Include(pcIEND); }

void TVAROVEReadStream::ReadBGColor() {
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
                // The palette index is kept with kPaletteIndexFlag and turned into a colour by
                // CreateDIB once the palette exists.
                BGColor = kPaletteIndexFlag | ChunkRead1Byte();
            }
            break;
        default:
            break;
    }
}

void TVAROVEReadStream::ReadChrm() {
    // The eight values are read in file order: white, red, green, blue, each as x then y.
    for (uint32_t* value : {&Chrm->WhiteX, &Chrm->WhiteY, &Chrm->RedX, &Chrm->RedY, &Chrm->GreenX,
                            &Chrm->GreenY, &Chrm->BlueX, &Chrm->BlueY}) {
        *value = ChunkReadMDword();
    }
}

void TVAROVEReadStream::ReadGamma() {
    if (ChunkHolds(kGammaBytes)) {
        Gamma = ChunkReadMDword() / kGammaScale;
    }
}

void TVAROVEReadStream::ReadGIFExt() {
    // The record is filled byte for byte, so its size must equal the 4 chunk bytes.
    static_assert(sizeof(TPNGGIFExtension) == kGIFExtBytes);
    ChunkReadBytes(GIFExt, kGIFExtBytes);
}

void TVAROVEReadStream::ReadAspectData() {
    if (ChunkHolds(kAspectBytes)) {
        ResolutionX = ChunkReadMDword();
        ResolutionY = ChunkReadMDword();
        ResolutionUnit = ChunkRead1Byte();
    }
}

void TVAROVEReadStream::ReadsBIT() {
    // Three bytes, or four with an alpha channel, packed from the low byte up, so 5, 6, 5 gives
    // 0x050605. Grey images never reach this function, because DispatchChunk rejects sBIT for
    // them.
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

void TVAROVEReadStream::ReadText() {
    // The chunk is read into memory only when the data really holds it.
    if (!DataHolds(chunkBytesLeft_)) {
        return;
    }
    std::string data(size_t(chunkBytesLeft_), '\0');
    ChunkReadBytes(data.data(), chunkBytesLeft_);
    // The keyword ends at the first NUL, and only the keyword "Comment" is taken.
    const size_t keywordEnd = data.find('\0');
    if (keywordEnd == std::string::npos || data.compare(0, keywordEnd, kCommentKeyword) != 0) {
        return;
    }
    const std::string text = data.substr(keywordEnd + 1);
    if (text.empty()) {
        return;
    }
    // Each text is appended with CRLF and separated from earlier text by another CRLF, so texts
    // "a" then "b" on an empty Comment give "a\r\n\r\nb\r\n".
    if (!Comment.empty()) {
        Comment += kLineBreak;
    }
    Comment += text + kLineBreak;
}

void TVAROVEReadStream::ReadTime() {
    Time->Year = ChunkReadMWord();
    Time->Month = ChunkRead1Byte();
    Time->Day = ChunkRead1Byte();
    Time->Hour = ChunkRead1Byte();
    Time->Minute = ChunkRead1Byte();
    Time->Second = ChunkRead1Byte();
}

void TVAROVEReadStream::ReadTransColor() {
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
                // At most PaletteCount alpha bytes are copied. kPendingTransparency lets CreateDIB
                // choose between a single transparent index and a separate alpha bitmap.
                ChunkReadBytes(alphaTable_.data(), std::min<int64_t>(chunkBytesLeft_, PaletteCount));
                TransColor = kPendingTransparency;
            }
            break;
        default:
            break;
    }
}

void TVAROVEReadStream::ReadRAVData() {
    chunks_.Include(pcTPNG);
    if (!ChunkHolds(4)) {
        return;
    }
    const uint32_t tag = ChunkReadMDword();
    // Only the two known tags are read further, and something must follow the tag.
    if (chunkBytesLeft_ <= 0 || (tag != kPrivateChunkTag && tag != kOlderPrivateTag)) {
        return;
    }
    // A nonzero flag marks encoded rows. The password starts as Password and OnPassword may change
    // it; a non-empty rowPassword_ then makes DecodeRow call OnDecode.
    if (ChunkRead1Byte() != 0) {
        rowPassword_ = Password;
        if (OnPassword) {
            OnPassword(*this, rowPassword_);
        }
    }
    if (!ChunkHolds(1 + 2)) {
        return;
    }
    // This byte is consumed without being used.
    ChunkRead1Byte();
    const uint16_t form = ChunkReadMWord();
    if (form != kPrivateFormWithLayer || !LayerData || !ChunkHolds(4)) {
        return;
    }
    const uint32_t nameLength = ChunkReadMDword();
    LayerData->Name.clear();
    // A name longer than the chunk, or than the data, leaves the layer record as it was cleared.
    const int64_t recordBytes = int64_t(nameLength) + kLayerValueBytes;
    // With nameLength 10, recordBytes is 10 + 20 = 30, and both the chunk and the stream must
    // still hold 30 bytes.
    if (nameLength == 0 || !ChunkHolds(recordBytes) || !DataHolds(recordBytes)) {
        return;
    }
    LayerData->Name.resize(nameLength);
    ChunkReadBytes(LayerData->Name.data(), nameLength);
    // The 32-bit values and then the 16-bit values are read in the record's array order.
    for (int32_t& value : LayerData->Values) {
        value = int32_t(ChunkReadMDword());
    }
    for (int16_t& value : LayerData->ShortValues) {
        value = int16_t(ChunkReadMWord());
    }
}
