#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "PngChunkNames.h"
#include "PngPassKeep.h"
#include "VarovestreamReader.h"

// The image side of the reader: the bitmap and alpha bitmap, the row memory, and the rows of every
// pass pulled through the zlib bridge, converted and placed.

namespace {

// Progress: the image takes 98 % of the points left after the chunks before it.
constexpr int kImageProgressPercent = 98;
constexpr int kRowProgressInterval = 4;
constexpr int kRowProgressPhase = 2;
constexpr int kEveryRowBelowHeight = 4;

constexpr int kBitsPerByte = 8;
constexpr int kAlphaBits = 8;
// Slack behind the current, previous and converted rows.
constexpr int kRowSlack = 4;
// The scan lines of the pass row this many rows ahead are asked for while a row decodes: a big
// picture's lines are far out of the caches, and more so the lines of an interlace pass, which lie
// apart and are each written a few bytes at a time.
constexpr int kPrefetchRowsAhead = 2;
constexpr int kCacheLineBytes = 64;

// Bytes of the meaningful pixels of a row of `pixels` pixels.
int64_t PixelBytes(int64_t pixels, int bits) { return (pixels * bits + kBitsPerByte - 1) / kBitsPerByte; }

}  // namespace

void TVAROVEReadStream::CreateDIB() {
    if (GrayScale) {
        PaletteCount = CreateGrayScalePalette(CreateColorBuf(), bitDepth_);
    }
    if (TransColor == kPendingTransparency) {
        const auto entries = alphaTable_.begin() + PaletteCount;
        const bool othersOpaque = std::all_of(
            alphaTable_.begin(), entries, [](uint8_t alpha) { return alpha == 0 || alpha == kOpaqueAlpha; });
        if (othersOpaque && std::count(alphaTable_.begin(), entries, 0) == 1) {
            TransColor =
                kPaletteIndexFlag | TColor(std::find(alphaTable_.begin(), entries, 0) - alphaTable_.begin());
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
        if (WritesEveryByte && alphaChannel_) {
            AlphaBitmap->SetSizeForOverwrite(Width, Height);
        } else {
            AlphaBitmap->SetSizeUnfilled(Width, Height);
        }
        alphaTarget_ = AlphaBitmap;
    }
}

void TVAROVEReadStream::CheckImageSize(const TPNGImageFormat& format) const {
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

void TVAROVEReadStream::GetBufMem(const TPNGImageFormat& format) {
    const size_t rowSize = size_t(GetLineSize(Width, format.PngBitsPerPixel) + kRowSlack);
    const size_t convertedSize = size_t(GetLineSize(Width, format.TargetBitCount) + kRowSlack);
    const size_t alphaSize = size_t(GetLineSize(Width, kAlphaBits));
    rowMemory_ = TPixelMemory(2 * rowSize + convertedSize + alphaSize);
    rowBytesWritten_ = 0;
    info_.CurrentRow = rowMemory_.Data();
    info_.PreviousRow = info_.CurrentRow + rowSize;
    convertedRow_ = info_.PreviousRow + rowSize;
    alphaRow_ = convertedRow_ + convertedSize;
}

void TVAROVEReadStream::FreeBufMem() {
    rowMemory_.Clear();
    info_.CurrentRow = nullptr;
    info_.PreviousRow = nullptr;
    convertedRow_ = nullptr;
    alphaRow_ = nullptr;
}

void TVAROVEReadStream::ReadImage() {
    if (chunks_.Contains(pcIDAT)) {
        return;
    }
    info_.FastInflate = FastInflate;
    if (ZLIBDecodeInit(info_) != 0) {
        throw EVAROVE("PNG LoadStream: Error ZLIB");
    }
    struct DecoderCleanup {
        TVAROVEReadStream& reader;
        ~DecoderCleanup() {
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
    // Whole-byte pixels are all written by a complete decode, row padding too, so their memory need
    // not be cleared first; a decode that ends early makes the rest zero or white.
    WritesEveryByte = format.TargetBitCount >= kBitsPerByte;
    CreateDIB();
    GetBufMem(format);
    const int64_t totalRows = header.Interlaced ? Adam7TotalRows(Height) : Height;
    SetCallBackParam(kProgressByCount, totalRows, kImageProgressPercent);
    const TReadMark imageData = Mark();
    const int64_t firstChunkBytes = chunkBytesLeft_;
    firstImageRow_ = rowNumber_;
    try {
        if (!DecodePasses(format)) {
            // The picture is made again from nothing, so that its rows and its message are zlib's.
            ReturnTo(imageData);
            chunkBytesLeft_ = firstChunkBytes;
            chunkType_ = kChunkIDAT;
            rowNumber_ = firstImageRow_;
            ZLIBDecodeRestartWithZlib(info_);
            CreateDIB();
            FreeBufMem();
            GetBufMem(format);
            DecodePasses(format);
        }
    } catch (...) {
        // A picture broken off keeps the rows decoded so far, with zero bytes for the rest.
        if (WritesEveryByte) {
            KeepDecodedZeroRest();
        }
        throw;
    }
    chunks_.Include(pcIDAT);
}

bool TVAROVEReadStream::DecodePasses(const TPNGImageFormat& format) {
    const bool interlaced = InterlaceMethod != 0;
    const int lastPass = interlaced ? kAdam7PassCount - 1 : 0;
    // Interlaced 16- and 24-bit targets are placed by bytes, the others by pixels.
    const int bytesPerTargetPixel = format.TargetBitCount / kBitsPerByte;
    const int placeUnit = bytesPerTargetPixel >= 2 ? bytesPerTargetPixel : 1;
    for (int pass = 0; pass <= lastPass; ++pass) {
        if (interlaced && Adam7PassSkipped(pass, Width, Height)) {
            continue;
        }
        int pixels = Width;
        int rows = Height;
        TAdam7Pass geometry{0, 1, 0, 1};
        if (interlaced) {
            geometry = kAdam7Passes[size_t(pass)];
            pixels = Adam7PassPixels(pass, Width);
            rows = Adam7PassRows(pass, Height);
        }
        info_.RowLength = int32_t(PixelBytes(pixels, format.PngBitsPerPixel) + 1);
        std::memset(info_.PreviousRow, 0, size_t(std::min(info_.RowLength, rowBytesWritten_)));
        rowBytesWritten_ = std::max(rowBytesWritten_, info_.RowLength);
        TRowPlacement pixelPlace{pixels, geometry.FirstColumn * placeUnit, geometry.ColumnStep * placeUnit,
                                 int(PixelBytes(pixels, format.TargetBitCount)),
                                 interlaced && Adam7NextPixelLater(pass)};
        TRowPlacement alphaPlace{pixels, geometry.FirstColumn, geometry.ColumnStep, pixels};
        // Packed pixels keep the line's own padding bits, so their pass rows are always placed.
        const bool wholeLine = !interlaced || (geometry.ColumnStep == 1 && bytesPerTargetPixel > 0);
        int row = 0;
        for (; row < rows && !StopFlag(); ++row) {
            if (row + kPrefetchRowsAhead < rows) {
                PrefetchLine(geometry.FirstRow + (row + kPrefetchRowsAhead) * geometry.RowStep);
            }
            if (!DecodeRow(format, geometry.FirstRow + row * geometry.RowStep, pixelPlace, alphaPlace,
                           wholeLine)) {
                return false;
            }
        }
        if (row < rows) {
            WhitenUndecoded(pass, row);
            return true;
        }
        if (EndOfData() || StopFlag()) {
            WhitenUndecoded(pass + 1, 0);
            return true;
        }
    }
    return true;
}

void TVAROVEReadStream::KeepDecodedZeroRest() {
    std::vector<TBitmap*> targets{Bitmap};
    if (alphaTarget_ && alphaChannel_) {
        targets.push_back(alphaTarget_);
    }
    const int decodedRows = rowNumber_ - firstImageRow_;
    for (TBitmap* target : targets) {
        if (InterlaceMethod == 0) {
            target->KeepRowsZeroRest(decodedRows);
        } else {
            KeepPassRowsZeroRest(*target, decodedRows);
        }
    }
}

void TVAROVEReadStream::PrefetchLine(int y) const {
    const TBitmap* alpha = alphaChannel_ ? alphaTarget_ : nullptr;
    for (const TBitmap* target : {static_cast<const TBitmap*>(Bitmap), alpha}) {
        if (target == nullptr || target->RowBytes() == 0) {
            continue;
        }
        const uint8_t* line = target->ScanLine(y);
        for (int offset = 0; offset < target->RowBytes(); offset += kCacheLineBytes) {
            __builtin_prefetch(line + offset, 1);
        }
    }
}

void TVAROVEReadStream::WhitenUndecoded(int pass, int row) {
    // Rows no pass reached hold whatever their memory held before, padding included.
    if (WritesEveryByte && InterlaceMethod != 0 && pass < kAdam7PassCount) {
        KeepDecodedZeroRest();
    }
    std::vector<TBitmap*> targets{Bitmap};
    if (alphaTarget_) {
        targets.push_back(alphaTarget_);
    }
    if (InterlaceMethod == 0) {
        for (TBitmap* target : targets) {
            target->WhitenRows(pass == 0 ? row : Height, Height);
        }
        return;
    }
    for (; pass < kAdam7PassCount; ++pass, row = 0) {
        if (Adam7PassSkipped(pass, Width, Height)) {
            continue;
        }
        const TAdam7Pass& geometry = kAdam7Passes[size_t(pass)];
        for (; row < Adam7PassRows(pass, Height); ++row) {
            for (TBitmap* target : targets) {
                target->WhitenPixels(geometry.FirstRow + row * geometry.RowStep, geometry.FirstColumn, Width,
                                     geometry.ColumnStep);
            }
        }
    }
}

bool TVAROVEReadStream::DecodeRow(const TPNGImageFormat& format, int y, const TRowPlacement& pixels,
                                  const TRowPlacement& alpha, bool wholeLine) {
    if (png_read_line(info_) < 0) {
        if (ZLIBDecodeFastFailed(info_)) {
            return false;
        }
        throw EVAROVE("Read Image (PNG): Read Error");
    }
    uint8_t* data = info_.CurrentRow + 1;
    // Encoded rows are decoded in place; the filter of the next row refers to the row before decoding.
    const bool encoded = !rowPassword_.empty() && OnDecode;
    if (encoded) {
        std::memcpy(info_.PreviousRow, info_.CurrentRow, size_t(info_.RowLength));
        OnDecode(*this, data, info_.RowLength - 1, rowNumber_, rowPassword_);
    }

    uint8_t* line = Bitmap->ScanLine(y);
    uint8_t* alphaLine = alphaTarget_ ? alphaTarget_->ScanLine(y) : nullptr;
    uint8_t* alphaOut = (wholeLine && alphaLine) ? alphaLine : alphaRow_;
    uint8_t* convertTarget = wholeLine ? line : convertedRow_;
    const uint8_t* converted = format.Converter(data, convertTarget, alphaOut, pixels.Pixels);
    if (converted != line) {
        format.PixelPlacer(line, converted, pixels);
    }
    if (alphaLine && alphaChannel_ && alphaOut != alphaLine) {
        format.AlphaPlacer(alphaLine, alphaOut, alpha);
    }
    // A picture 0 pixels wide has no rows in memory, so only rows with padding are padded. Each
    // pass row of an interlaced picture pads its line again, which costs less than asking which
    // pass reaches the line first.
    if (WritesEveryByte) {
        const int lineBytes = int(PixelBytes(Width, format.TargetBitCount));
        if (Bitmap->RowBytes() > lineBytes) {
            std::memset(line + lineBytes, 0, size_t(Bitmap->RowBytes() - lineBytes));
        }
        if (alphaLine && alphaChannel_ && alphaTarget_->RowBytes() > Width) {
            std::memset(alphaLine + Width, 0, size_t(alphaTarget_->RowBytes() - Width));
        }
    }

    if (!encoded) {
        std::swap(info_.CurrentRow, info_.PreviousRow);
    }
    ReportRowProgress();
    return true;
}

void TVAROVEReadStream::ReportRowProgress() {
    const int reported = ++rowNumber_;
    if (reported % kRowProgressInterval == kRowProgressPhase || Height < kEveryRowBelowHeight) {
        DoCallBack(reported);
    }
}

int32_t TVAROVEReadStream::ReadIDATInput() {
    constexpr int32_t kNoInput = -1;
    // Empty IDAT chunks are passed over; anything but IDAT ends the image data.
    while (chunkBytesLeft_ <= 0) {
        ReadMDword();  // CRC of the chunk just used up
        chunkBytesLeft_ = ReadMDword();
        chunkType_ = ReadMDword();
        if (EndOfData() || StopFlag() || chunkType_ != kChunkIDAT) {
            return kNoInput;
        }
    }
    const int count = int(std::min<int64_t>(chunkBytesLeft_, info_.BufferSize));
    chunkBytesLeft_ -= count;
    // Data already in memory goes to zlib where it lies; zlib takes all of it before the next read.
    if (const uint8_t* inPlace = ReadInPlace(count)) {
        ZLIBSetInput(info_, inPlace, count);
        return 0;
    }
    ReadByte(info_.Buffer.get(), count);
    ZLIBSetInput(info_, count);
    return EndOfData() ? kNoInput : 0;
}
