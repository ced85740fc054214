#include "Corpus.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint64_t kCorpusSeed = 0x7E55A4D0C0FFEE01ull;
// Noise added to every photo-like sample: uniform in [-kPhotoNoise, kPhotoNoise].
constexpr int kPhotoNoise = 6;
// Low-byte noise of the 16-bit grey picture.
constexpr int kGrey16Noise = 96;
constexpr int kSpriteCell = 64;
constexpr int kSpriteColors = 16;
constexpr int kMaxSample8 = 255;
constexpr int kMaxSample16 = 65535;
// The RGBA sprite sheet: frames of an animation strip per row, each a shaded figure with an
// antialiased edge on a fully transparent cell.
constexpr int kSheetCell = 96;
constexpr int kSheetShades = 5;
// The tile set: 16 x 16 tiles of 32 colours, drawn from a few base tiles and their variants.
constexpr int kTile = 16;
constexpr int kTileColors = 32;
constexpr int kBaseTiles = 24;

// splitmix64: tiny, fast and fully specified, unlike the distributions of <random>.
class Generator {
public:
    explicit Generator(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [-amplitude, amplitude].
    int Noise(int amplitude) { return int(Next() % uint64_t(2 * amplitude + 1)) - amplitude; }
    int Below(int limit) { return int(Next() % uint64_t(limit)); }

private:
    uint64_t state_;
};

uint8_t Clamp8(int value) { return uint8_t(std::clamp(value, 0, kMaxSample8)); }

// Smooth colour field: three crossing gradients plus a slow wave, so that rows differ like a photo.
std::array<int, 3> PhotoColor(int x, int y, int width, int height) {
    const int gx = x * kMaxSample8 / std::max(1, width - 1);
    const int gy = y * kMaxSample8 / std::max(1, height - 1);
    const int wave = ((x / 37 + y / 53) % 32) * 2;
    return {gx / 2 + gy / 3 + wave, kMaxSample8 - gy + wave / 2 - gx / 4, (gx + gy) / 2 + 40 - wave};
}

void FillPhoto(RawImage& image, Generator& noise) {
    const int channels = image.Channels();
    uint8_t* out = image.Pixels.data();
    const int cx = image.Width / 2;
    const int cy = image.Height / 2;
    const int64_t radius2 = int64_t(cx) * cx + int64_t(cy) * cy;
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const auto color = PhotoColor(x, y, image.Width, image.Height);
            for (int c = 0; c < 3; ++c) *out++ = Clamp8(color[c] + noise.Noise(kPhotoNoise));
            if (channels == 4) {
                // Opaque in the middle, fading towards the corners.
                const int64_t d2 = int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy);
                *out++ = Clamp8(kMaxSample8 - int(d2 * kMaxSample8 / radius2) + noise.Noise(kPhotoNoise));
            }
        }
    }
}

void FillGrey16(RawImage& image, Generator& noise) {
    uint8_t* out = image.Pixels.data();
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const int level = (x + y) * kMaxSample16 / std::max(1, image.Width + image.Height - 2);
            const int sample = std::clamp(level + noise.Noise(kGrey16Noise), 0, kMaxSample16);
            *out++ = uint8_t(sample >> 8);
            *out++ = uint8_t(sample & 0xFF);
        }
    }
}

std::vector<PaletteColor> SpritePalette(Generator& noise) {
    std::vector<PaletteColor> palette(kSpriteColors);
    palette[0] = {255, 0, 255};  // the sheet's key colour
    for (int i = 1; i < kSpriteColors; ++i)
        palette[i] = {uint8_t(noise.Below(256)), uint8_t(noise.Below(256)), uint8_t(noise.Below(256))};
    return palette;
}

// A sheet of sprites on a key-colour background: each cell holds a body (ellipse), an outline,
// a rectangular belt and a few single-pixel highlights.
void FillSprites(RawImage& image, Generator& noise) {
    image.Palette = SpritePalette(noise);
    std::fill(image.Pixels.begin(), image.Pixels.end(), uint8_t(0));
    const auto put = [&](int x, int y, int index) {
        if (x >= 0 && y >= 0 && x < image.Width && y < image.Height)
            image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)] = uint8_t(index);
    };
    for (int top = 0; top < image.Height; top += kSpriteCell) {
        for (int left = 0; left < image.Width; left += kSpriteCell) {
            const int body = 1 + noise.Below(kSpriteColors - 1);
            const int outline = 1 + noise.Below(kSpriteColors - 1);
            const int belt = 1 + noise.Below(kSpriteColors - 1);
            const int rx = 12 + noise.Below(18);
            const int ry = 12 + noise.Below(18);
            const int cx = left + kSpriteCell / 2;
            const int cy = top + kSpriteCell / 2;
            for (int y = -ry; y <= ry; ++y) {
                for (int x = -rx; x <= rx; ++x) {
                    const int64_t e = int64_t(x) * x * ry * ry + int64_t(y) * y * rx * rx;
                    const int64_t limit = int64_t(rx) * rx * ry * ry;
                    if (e > limit) continue;
                    const bool edge = e > limit - limit / 6;
                    put(cx + x, cy + y, edge ? outline : body);
                }
            }
            const int beltTop = cy + noise.Below(ry) - ry / 2;
            for (int y = beltTop; y < beltTop + 4; ++y)
                for (int x = cx - rx / 2; x <= cx + rx / 2; ++x) put(x, y, belt);
            for (int i = 0; i < 6; ++i)
                put(cx + noise.Noise(rx / 2), cy + noise.Noise(ry / 2), noise.Below(16));
        }
    }
}

// Frames of a walking figure: each cell a body, a head and limbs whose positions change a little from
// frame to frame, shaded in a few tones of the row's colour, with partly transparent edges; the rest
// of every cell is fully transparent (all four samples 0, as exporters write it).
void FillSpriteSheet(RawImage& image, Generator& noise) {
    std::fill(image.Pixels.begin(), image.Pixels.end(), uint8_t(0));
    const auto put = [&](int x, int y, std::array<int, 3> color, int alpha) {
        if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return;
        uint8_t* pixel = image.Pixels.data() + (size_t(y) * size_t(image.Width) + size_t(x)) * 4;
        for (int c = 0; c < 3; ++c) pixel[c] = Clamp8(color[size_t(c)]);
        pixel[3] = uint8_t(alpha);
    };
    // An ellipse in shades from light (top left) to dark, its outer ring half transparent.
    const auto blob = [&](int cx, int cy, int rx, int ry, std::array<int, 3> base) {
        const int64_t limit = int64_t(rx) * rx * ry * ry;
        for (int y = -ry; y <= ry; ++y) {
            for (int x = -rx; x <= rx; ++x) {
                const int64_t e = int64_t(x) * x * ry * ry + int64_t(y) * y * rx * rx;
                if (e > limit) continue;
                const int shade =
                    std::clamp((x + y + rx + ry) * kSheetShades / (2 * (rx + ry) + 1), 0, kSheetShades - 1);
                const std::array<int, 3> color = {base[0] + 24 - shade * 14, base[1] + 24 - shade * 14,
                                                  base[2] + 24 - shade * 14};
                put(cx + x, cy + y, color, e > limit - limit / 8 ? 128 : kMaxSample8);
            }
        }
    };
    for (int top = 0; top < image.Height; top += kSheetCell) {
        const std::array<int, 3> body = {60 + noise.Below(160), 60 + noise.Below(160), 60 + noise.Below(160)};
        const std::array<int, 3> skin = {220, 170 + noise.Below(40), 140 + noise.Below(40)};
        for (int left = 0, frame = 0; left < image.Width; left += kSheetCell, ++frame) {
            const int cx = left + kSheetCell / 2;
            const int swing = (frame % 8 < 4 ? frame % 4 : 4 - frame % 4) * 3 - 6;
            blob(cx, top + 50, 14, 20, body);
            blob(cx, top + 22, 10, 10, skin);
            blob(cx - 8 + swing, top + 76, 5, 12, body);
            blob(cx + 8 - swing, top + 76, 5, 12, body);
            blob(cx - 18, top + 46 + swing, 4, 11, skin);
            blob(cx + 18, top + 46 - swing, 4, 11, skin);
        }
    }
}

// A map tile set: grass, water, stone and path tiles with a few variants each, packed in a grid as
// tools export them, so that many tiles repeat exactly and others differ in a few pixels.
void FillTileSet(RawImage& image, Generator& noise) {
    image.Palette.resize(kTileColors);
    for (int i = 0; i < kTileColors; ++i)
        image.Palette[size_t(i)] = {uint8_t(noise.Below(256)), uint8_t(noise.Below(256)),
                                    uint8_t(noise.Below(256))};
    std::vector<std::vector<uint8_t>> tiles(kBaseTiles, std::vector<uint8_t>(kTile * kTile));
    for (auto& tile : tiles) {
        const int ground = noise.Below(kTileColors);
        const int detail = noise.Below(kTileColors);
        const int edge = noise.Below(kTileColors);
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                int index = ground;
                if (noise.Below(7) == 0) index = detail;
                if ((x == 0 || y == 0) && noise.Below(2) == 0) index = edge;
                tile[size_t(y * kTile + x)] = uint8_t(index);
            }
    }
    const int columns = image.Width / kTile;
    for (int ty = 0; ty * kTile < image.Height; ++ty) {
        for (int tx = 0; tx < columns; ++tx) {
            // Most tiles come from a few common ones, like a map's ground.
            const int pick = noise.Below(4) == 0 ? noise.Below(kBaseTiles) : noise.Below(4);
            for (int y = 0; y < kTile && ty * kTile + y < image.Height; ++y)
                std::copy_n(tiles[size_t(pick)].begin() + y * kTile, kTile,
                            image.Pixels.begin() + ptrdiff_t((size_t(ty * kTile + y) * size_t(image.Width) +
                                                              size_t(tx * kTile))));
        }
    }
}

}  // namespace

int ChannelsOf(PngColorType colorType) {
    switch (colorType) {
        case PngColorType::Grey:
        case PngColorType::Palette:
            return 1;
        case PngColorType::GreyAlpha:
            return 2;
        case PngColorType::Rgb:
            return 3;
        case PngColorType::Rgba:
            return 4;
    }
    return 1;
}

size_t RawImage::RowBytes() const { return (size_t(Width) * size_t(Channels()) * size_t(BitDepth) + 7) / 8; }

const std::vector<CorpusSpec>& CorpusSpecs() {
    static const std::vector<CorpusSpec> specs = {
        {"rgb-2048", CorpusKind::PhotoRgb, 2048, 2048, false},
        {"rgba-2048", CorpusKind::PhotoRgba, 2048, 2048, false},
        {"palette-2048", CorpusKind::PaletteSprites, 2048, 2048, false},
        {"grey16-1024", CorpusKind::Grey16, 1024, 1024, false},
        {"rgb-2048-adam7", CorpusKind::PhotoRgb, 2048, 2048, true},
        {"rgb-4096", CorpusKind::PhotoRgb, 4096, 4096, false},
        {"sheet-rgba-4096", CorpusKind::SpriteSheetRgba, 4096, 4096, false},
        {"tiles-palette-2048", CorpusKind::TileSetPalette, 2048, 2048, false},
    };
    return specs;
}

RawImage MakeCorpusImage(const CorpusSpec& spec) {
    RawImage image;
    image.Name = spec.Name;
    image.Width = spec.Width;
    image.Height = spec.Height;
    image.Interlaced = spec.Interlaced;
    switch (spec.Kind) {
        case CorpusKind::PhotoRgb:
            image.ColorType = PngColorType::Rgb;
            image.Description = "photo-like RGB 8";
            break;
        case CorpusKind::PhotoRgba:
            image.ColorType = PngColorType::Rgba;
            image.Description = "photo-like RGBA 8";
            break;
        case CorpusKind::PaletteSprites:
            image.ColorType = PngColorType::Palette;
            image.Description = "sprites, 16-colour palette 8";
            break;
        case CorpusKind::Grey16:
            image.ColorType = PngColorType::Grey;
            image.BitDepth = 16;
            image.Description = "grey 16";
            break;
        case CorpusKind::SpriteSheetRgba:
            image.ColorType = PngColorType::Rgba;
            image.Description = "sprite sheet RGBA 8, mostly transparent";
            break;
        case CorpusKind::TileSetPalette:
            image.ColorType = PngColorType::Palette;
            image.Description = "tile set, 32-colour palette 8, repeated tiles";
            break;
    }
    if (spec.Interlaced) image.Description += ", Adam7";
    image.Pixels.resize(image.PixelDataBytes());
    Generator noise(kCorpusSeed + uint64_t(spec.Kind));
    switch (spec.Kind) {
        case CorpusKind::PhotoRgb:
        case CorpusKind::PhotoRgba:
            FillPhoto(image, noise);
            break;
        case CorpusKind::PaletteSprites:
            FillSprites(image, noise);
            break;
        case CorpusKind::Grey16:
            FillGrey16(image, noise);
            break;
        case CorpusKind::SpriteSheetRgba:
            FillSpriteSheet(image, noise);
            break;
        case CorpusKind::TileSetPalette:
            FillTileSet(image, noise);
            break;
    }
    return image;
}
