/*
 * Drives our PNG codec through the graphic object. The decode harness copies the file into a
 * memory stream once, each Decode loads it into a fresh graphic object, and MatchesLibpng checks
 * the bitmaps against libpng's decode. The encode harness builds the bitmap and the inverted alpha
 * bitmap, attaches them to one graphic object, and saves into a cleared stream that OutputMatches
 * reads back with libpng.
 */
#include "TessardHarnesses.h"

#include <cstring>

#include "LibpngCodec.h"
#include "PngPicture.h"

namespace {

constexpr int kMaxLevel = 255;
constexpr int kBitsPerByte = 8;
constexpr int kPaletteSize = 256;

// An identity ramp: entry n holds level n in all three colour bytes, with the fourth byte zero;
// used for grey pictures and for the alpha bitmap.
TPaletteEntries GreyPalette() {
    TPaletteEntries palette(kPaletteSize);
    for (int level = 0; level < kPaletteSize; ++level)
        palette[size_t(level)] = {uint8_t(level), uint8_t(level), uint8_t(level), 0};
    return palette;
}

TPaletteEntries PaletteOf(const RawImage& image) {
    TPaletteEntries palette;
    // Entries are stored blue first, the reverse of the raw palette's red-first order.
    for (const PaletteColor& color : image.Palette)
        palette.push_back({color.Blue, color.Green, color.Red, 0});
    return palette;
}

// The bytes our reader gives one pixel: blue-green-red for colour, the index or the grey level
// (the high byte of a 16-bit one) otherwise.
void FillPicture(const RawImage& image, TBitmap& picture, TBitmap& alpha) {
    const bool colour = image.ColorType == PngColorType::Rgb || image.ColorType == PngColorType::Rgba;
    const bool withAlpha = image.ColorType == PngColorType::Rgba;
    // Colour becomes 24-bit; everything else becomes one byte per pixel with a palette.
    picture = TBitmap(image.Width, image.Height, colour ? pf24bit : pf8bit);
    if (image.ColorType == PngColorType::Palette) picture.SetPalette(PaletteOf(image));
    if (image.ColorType == PngColorType::Grey) picture.SetPalette(GreyPalette());
    if (withAlpha) {
        alpha = TBitmap(image.Width, image.Height, pf8bit);
        alpha.SetPalette(GreyPalette());
    } else {
        // An empty alpha bitmap is what the encode Prepare tests to set HasAlpha.
        alpha = TBitmap();
    }
    const int channels = image.Channels();
    const int sampleBytes = image.BitDepth / kBitsPerByte;
    for (int y = 0; y < image.Height; ++y) {
        const uint8_t* in = image.Row(y);
        uint8_t* out = picture.ScanLine(y);
        uint8_t* alphaOut = withAlpha ? alpha.ScanLine(y) : nullptr;
        for (int x = 0; x < image.Width; ++x, in += channels * sampleBytes) {
            if (!colour) {
                *out++ = in[0];
                continue;
            }
            *out++ = in[2];
            *out++ = in[1];
            *out++ = in[0];
            // Alpha is stored inverted: an opaque 255 becomes 0, and 200 becomes 55.
            if (withAlpha) *alphaOut++ = uint8_t(kMaxLevel - in[3]);
        }
    }
}

}  // namespace

std::string TessardDecodeHarness::Name() const { return kOursName; }

void TessardDecodeHarness::Prepare(const std::vector<uint8_t>& file) {
    stream_.Clear();
    stream_.SetSize(int64_t(file.size()));
    std::memcpy(stream_.Memory(), file.data(), file.size());
}

bool TessardDecodeHarness::Decode() {
    // Each decode starts from a new graphic object, which replaces and frees the previous one.
    graphic_ = std::make_unique<TVAROVE>();
    // Rewound so that every decode reads the file from its first byte.
    stream_.SetPosition(0);
    try {
        graphic_->LoadFromStream(stream_);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

size_t TessardDecodeHarness::OutputBytes() const {
    if (!graphic_) return 0;
    const TBitmap& picture = *graphic_->GetImage();
    size_t bytes = size_t(picture.RowBytes()) * size_t(picture.Height());
    if (graphic_->HasAlpha) {
        const TBitmap& alpha = *graphic_->GetAlphaBitmap();
        bytes += size_t(alpha.RowBytes()) * size_t(alpha.Height());
    }
    return bytes;
}

std::optional<bool> TessardDecodeHarness::MatchesLibpng(const std::vector<uint8_t>& file) const {
    DecodedPixels reference;
    if (!graphic_ || !DecodeWithLibpng(file, reference)) return std::nullopt;
    const TBitmap& picture = *graphic_->GetImage();
    const size_t pixels = size_t(picture.Width()) * size_t(picture.Height());
    if (pixels == 0 || reference.Size % pixels != 0) return false;
    // The channel count is inferred from libpng's output size. Example: 100 × 50 pixels and 20,000
    // bytes give 4 channels, so the picture must be 24-bit and have alpha.
    const int channels = int(reference.Size / pixels);
    const bool withAlpha = channels == 4;
    const int pictureChannels = withAlpha ? 3 : channels;
    if (picture.BitCount() != pictureChannels * kBitsPerByte || withAlpha != graphic_->HasAlpha) return false;
    const TBitmap& alpha = *graphic_->GetAlphaBitmap();
    const uint8_t* expected = reference.Data.get();
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.ScanLine(y);
        const uint8_t* alphaRow = withAlpha ? alpha.ScanLine(y) : nullptr;
        for (int x = 0; x < picture.Width(); ++x, expected += channels, row += pictureChannels) {
            if (std::memcmp(row, expected, size_t(pictureChannels)) != 0) return false;
            // Alpha is checked inverted: a reference alpha of 255 must be 0 in the alpha bitmap.
            if (withAlpha && alphaRow[x] != kMaxLevel - expected[3]) return false;
        }
    }
    return true;
}

std::string TessardEncodeHarness::Name() const { return kOursName; }

void TessardEncodeHarness::Prepare(const RawImage& image) {
    FillPicture(image, picture_, alpha_);
    // The graphic object is given pointers to the member bitmaps, which live as long as the
    // harness.
    graphic_.SetImage(&picture_);
    graphic_.HasAlpha = !alpha_.Empty();
    graphic_.SetABmp(graphic_.HasAlpha ? &alpha_ : nullptr);
    graphic_.GrayScale = image.ColorType == PngColorType::Grey;
    graphic_.InterlaceType = image.Interlaced ? gptAdam7 : gptNone;
}

size_t TessardEncodeHarness::Encode(EncodeFilter filter) {
    graphic_.FilterType = filter == EncodeFilter::None ? gpfNone : gpfJust;
    // Cleared first, so that the stream and the returned size hold only this encode's file.
    out_.Clear();
    graphic_.SaveToStream(out_);
    return size_t(out_.Size());
}

std::optional<bool> TessardEncodeHarness::OutputMatches(const RawImage& image) {
    const std::vector<uint8_t> file(out_.Memory(), out_.Memory() + out_.Size());
    DecodedPixels decoded;
    // A file libpng cannot read counts as a mismatch, not as a check that was not made.
    if (!DecodeWithLibpng(file, decoded)) return false;
    const std::vector<uint8_t> expected = DecodedOrderPixels(image);
    return decoded.Size == expected.size() &&
           std::memcmp(decoded.Data.get(), expected.data(), expected.size()) == 0;
}
