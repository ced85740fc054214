#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// PNG colour types as they appear in IHDR.
enum class PngColorType : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

// Samples per pixel of a colour type.
int ChannelsOf(PngColorType colorType);

struct PaletteColor {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

// One benchmark picture in PNG sample order: rows top to bottom, samples red-green-blue(-alpha),
// 16-bit samples big-endian, palette pictures one index byte per pixel.
struct RawImage {
    std::string Name;
    std::string Description;
    int Width = 0;
    int Height = 0;
    PngColorType ColorType = PngColorType::Rgb;
    int BitDepth = 8;
    bool Interlaced = false;
    std::vector<PaletteColor> Palette;
    std::vector<uint8_t> Pixels;

    int Channels() const { return ChannelsOf(ColorType); }
    size_t RowBytes() const;
    // Unfiltered pixel bytes (width × height × bytes per pixel): the amount every throughput refers to.
    size_t PixelDataBytes() const { return RowBytes() * size_t(Height); }
    const uint8_t* Row(int y) const { return Pixels.data() + RowBytes() * size_t(y); }
};

enum class CorpusKind { PhotoRgb, PhotoRgba, PaletteSprites, Grey16, SpriteSheetRgba, TileSetPalette };

struct CorpusSpec {
    std::string Name;
    CorpusKind Kind = CorpusKind::PhotoRgb;
    int Width = 0;
    int Height = 0;
    bool Interlaced = false;
};

// The benchmark set: photo-like RGB and RGBA, a palette sprite sheet, 16-bit grey, an Adam7 twin of the
// RGB picture, a large RGB picture, and two sheets drawn like real ones: a large RGBA sprite sheet,
// mostly transparent, and a palette tile set whose tiles repeat.
const std::vector<CorpusSpec>& CorpusSpecs();

// Deterministic pictures: the same bytes on every run and machine (integer arithmetic and a fixed-seed
// generator only). Pictures of one kind and size hold the same pixels, interlaced or not.
RawImage MakeCorpusImage(const CorpusSpec& spec);
