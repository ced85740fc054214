#include "GridProfile.h"

#include <array>

#include "AlphaPlane.h"
#include "PixelAccess.h"

namespace {

uint32_t MakeKey(TColor color, uint8_t alpha) {
    return alpha == 0 ? kTransparentKey : (uint32_t(color) & 0xFFFFFFu) | uint32_t(alpha) << 24;
}

// Turns the rows of a picture into keys, one row at a time.
class TRowKeys {
public:
    explicit TRowKeys(const TPicture& picture)
        : picture_(picture),
          format_(picture.PixelFormat()),
          bits_(picture.Pixels().BitCount()),
          transparent_(picture.TransparentColor()) {
        if (IsPaletteFormat(format_)) {
            const TPaletteEntries& palette = picture.Pixels().Palette();
            for (uint32_t i = 0; i < paletteColors_.size(); ++i) {
                paletteColors_[i] = i < palette.size() ? PaletteRawToColor(palette, i) : clBlack;
            }
        }
    }

    void Read(int y, std::vector<uint32_t>& keys) const {
        const uint8_t* row = picture_.Pixels().ScanLine(y);
        const uint8_t* plane = picture_.HasAlpha() ? picture_.Alpha().ScanLine(y) : nullptr;
        const int width = picture_.Width();
        for (int x = 0; x < width; ++x) {
            const TColor color = ColorAt(row, x);
            uint8_t alpha = plane != nullptr ? uint8_t(255 - plane[x]) : 255;
            if (color == transparent_) {
                alpha = 0;
            }
            keys[size_t(x)] = MakeKey(color, alpha);
        }
    }

private:
    TColor ColorAt(const uint8_t* row, int x) const {
        if (bits_ == 24 || bits_ == 32) {
            // Stored blue-green-red; the key wants the colour's own order only to tell pixels apart.
            return TColor(GetRawPixel(row, bits_, x) & 0xFFFFFFu);
        }
        const uint32_t raw = GetRawPixel(row, bits_, x);
        return IsPaletteFormat(format_) ? paletteColors_[raw & 0xFFu] : DirectRawToColor(format_, raw);
    }

    const TPicture& picture_;
    TPixelFormat format_;
    int bits_;
    TColor transparent_;
    std::array<TColor, 256> paletteColors_{};
};

int KeyDistance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu);
        sum += d < 0 ? -d : d;
    }
    return sum;
}

void StartAxis(TAxisProfile& axis, int extent, int lineLength, uint32_t corner) {
    axis.Extent = extent;
    axis.LineLength = lineLength;
    axis.Uniform.assign(size_t(extent), 1);
    axis.UniformKey.assign(size_t(extent), 0);
    axis.Edge.assign(size_t(extent), 0.0);
    axis.TransparentCount.assign(size_t(extent), 0);
    axis.CornerCount.assign(size_t(extent), 0);
    axis.CornerKey = corner;
}

void FinishEdges(TAxisProfile& axis, const std::vector<int64_t>& sums) {
    for (size_t i = 1; i < sums.size(); ++i) {
        axis.Edge[i] = double(sums[i]) / axis.LineLength;
    }
}

}  // namespace

TPictureProfile ProfilePicture(const TPicture& picture) {
    const int width = picture.Width();
    const int height = picture.Height();
    const TRowKeys rowKeys(picture);
    std::vector<uint32_t> keys(static_cast<size_t>(width));
    std::vector<uint32_t> above(static_cast<size_t>(width));
    rowKeys.Read(0, keys);

    TPictureProfile profile;
    TAxisProfile& across = profile.Across;
    TAxisProfile& down = profile.Down;
    StartAxis(across, width, height, keys[0]);
    StartAxis(down, height, width, keys[0]);
    const uint32_t corner = keys[0];
    for (int x = 0; x < width; ++x) {
        across.UniformKey[size_t(x)] = keys[size_t(x)];
    }
    std::vector<int64_t> acrossSums(static_cast<size_t>(width), 0);
    std::vector<int64_t> downSums(static_cast<size_t>(height), 0);

    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            keys.swap(above);
            rowKeys.Read(y, keys);
        }
        const uint32_t first = keys[0];
        down.UniformKey[size_t(y)] = first;
        bool rowUniform = true;
        int transparent = 0;
        int cornered = 0;
        int64_t downSum = 0;
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(x);
            const uint32_t key = keys[i];
            rowUniform = rowUniform && key == first;
            if (key != across.UniformKey[i]) {
                across.Uniform[i] = 0;
            }
            const int isTransparent = key == kTransparentKey ? 1 : 0;
            const int isCorner = key == corner ? 1 : 0;
            transparent += isTransparent;
            cornered += isCorner;
            across.TransparentCount[i] += isTransparent;
            across.CornerCount[i] += isCorner;
            if (x > 0 && key != keys[i - 1]) {
                acrossSums[i] += KeyDistance(key, keys[i - 1]);
            }
            if (y > 0 && key != above[i]) {
                downSum += KeyDistance(key, above[i]);
            }
        }
        down.Uniform[size_t(y)] = rowUniform ? 1 : 0;
        down.TransparentCount[size_t(y)] = transparent;
        down.CornerCount[size_t(y)] = cornered;
        downSums[size_t(y)] = downSum;
    }
    FinishEdges(across, acrossSums);
    FinishEdges(down, downSums);
    return profile;
}
