/*
 * Reduces a picture to two axis profiles in one pass over its rows. Across describes each column
 * and Down each row: whether the line holds one key throughout, its first key, how many of its
 * pixels are fully transparent or match the top-left pixel, and its mean difference from the line
 * before. TRowKeys turns pixels into 32-bit keys of colour and opacity. The profile's callbacks
 * reread keys on demand through a shared TRowKeys, which holds a reference to the picture, so the
 * picture must outlive their use.
 */
#include "GridProfile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "AlphaPlane.h"
#include "PixelAccess.h"

namespace {

// Every fully transparent pixel becomes kTransparentKey whatever its colour, so clear pixels all
// compare equal; other pixels keep 24 bits of colour under 8 bits of opacity.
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
                // All 256 entries are filled, with indices past the palette reading as black, so
                // the index masked to 8 bits in ColorAt stays inside the array.
                paletteColors_[i] = i < palette.size() ? PaletteRawToColor(palette, i) : clBlack;
            }
        }
    }

    // Fills keys[0..width) for row y; keys must hold at least width entries.
    void Read(int y, std::vector<uint32_t>& keys) const {
        const uint8_t* row = picture_.Pixels().ScanLine(y);
        const uint8_t* plane = picture_.HasAlpha() ? picture_.Alpha().ScanLine(y) : nullptr;
        const int width = picture_.Width();
        // Used only without a transparent colour, since ReadDirect32 never compares colours
        // against one.
        if (bits_ == 32 && transparent_ == clNone) {
            ReadDirect32(row, plane, width, keys.data());
            return;
        }
        for (int x = 0; x < width; ++x) {
            const TColor color = ColorAt(row, x);
            // The alpha plane is inverted into an opacity: a plane value of 255 gives alpha 0.
            uint8_t alpha = plane != nullptr ? uint8_t(255 - plane[x]) : 255;
            if (color == transparent_) {
                alpha = 0;
            }
            keys[size_t(x)] = MakeKey(color, alpha);
        }
    }

    uint32_t KeyAt(int x, int y) const {
        const TColor color = ColorAt(picture_.Pixels().ScanLine(y), x);
        const uint8_t alpha = picture_.HasAlpha() ? uint8_t(255 - picture_.Alpha().ScanLine(y)[x]) : 255;
        return MakeKey(color, color == transparent_ ? 0 : alpha);
    }

private:
    // The common case of a sheet with alpha, in a loop the compiler can vectorise.
    static void ReadDirect32(const uint8_t* row, const uint8_t* plane, int width, uint32_t* keys) {
        if (plane == nullptr) {
            for (size_t x = 0; x < size_t(width); ++x) {
                uint32_t word;
                std::memcpy(&word, row + 4 * x, sizeof word);
                keys[x] = word | 0xFF000000u;
            }
            return;
        }
        for (size_t x = 0; x < size_t(width); ++x) {
            uint32_t word;
            std::memcpy(&word, row + 4 * x, sizeof word);
            const uint32_t alpha = 255u - plane[x];
            const uint32_t key = (word & 0xFFFFFFu) | alpha << 24;
            keys[x] = alpha == 0 ? kTransparentKey : key;
        }
    }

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

// Lines of the other axis that edges are sampled from at least, and the widest step between them.
constexpr int kEdgeSampleLines = 512;
constexpr int kMaxEdgeSampleStep = 4;

// Rows after which the 32-bit channel lanes move into the column sums, before 255 per row can
// overflow them.
constexpr int kLaneFlushRows = 1 << 23;

// Moves the four channel lanes of each column into its 64-bit sum and zeroes them so they start
// again.
void FlushLanes(std::vector<uint32_t>& lanes, std::vector<int64_t>& sums) {
    for (size_t x = 0; x < sums.size(); ++x) {
        sums[x] += int64_t(lanes[4 * x]) + lanes[4 * x + 1] + lanes[4 * x + 2] + lanes[4 * x + 3];
        lanes[4 * x] = lanes[4 * x + 1] = lanes[4 * x + 2] = lanes[4 * x + 3] = 0;
    }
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

// Entry 0 stays 0, having no line before it. Each sum is divided by the pixels sampled along one
// line, giving a mean per pixel of the summed channel differences.
void FinishEdges(TAxisProfile& axis, const std::vector<int64_t>& sums, int sampledPixels) {
    for (size_t i = 1; i < sums.size(); ++i) {
        axis.Edge[i] = double(sums[i]) / sampledPixels;
    }
}

}  // namespace

// Expects at least one pixel: row 0 and its first key are read before anything is checked.
TPictureProfile ProfilePicture(const TPicture& picture) {
    const int width = picture.Width();
    const int height = picture.Height();
    const size_t w = static_cast<size_t>(width);
    const auto shared = std::make_shared<const TRowKeys>(picture);
    const TRowKeys& rowKeys = *shared;
    std::vector<uint32_t> keys(w);
    std::vector<uint32_t> above(w);
    rowKeys.Read(0, keys);

    TPictureProfile profile;
    TAxisProfile& across = profile.Across;
    TAxisProfile& down = profile.Down;
    const uint32_t corner = keys[0];
    StartAxis(across, width, height, corner);
    StartAxis(down, height, width, corner);
    // Each column is compared with its own pixel in the first row; any bit left in
    // columnDifference marks the column as not uniform.
    const std::vector<uint32_t> firstRow = keys;
    std::vector<uint32_t> columnDifference(w, 0);
    // Byte by byte, so that the compiler can use vector instructions: four channel lanes per column.
    std::vector<uint32_t> acrossLanes(4 * w, 0);
    std::vector<int64_t> acrossSums(w, 0);
    std::vector<int64_t> downSums(static_cast<size_t>(height), 0);
    // Edges are means over whole lines, so on a large picture a sample of the lines tells them as well.
    const int rowStep = std::clamp(height / kEdgeSampleLines, 1, kMaxEdgeSampleStep);
    const size_t columnStep = size_t(std::clamp(width / kEdgeSampleLines, 1, kMaxEdgeSampleStep));
    int* transparentCounts = across.TransparentCount.data();
    int* cornerCounts = across.CornerCount.data();

    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            keys.swap(above);
            rowKeys.Read(y, keys);
        }
        const uint32_t* key = keys.data();
        const uint32_t first = key[0];
        uint32_t rowDifference = 0;
        int transparent = 0;
        int cornered = 0;
        for (size_t x = 0; x < w; ++x) {
            columnDifference[x] |= key[x] ^ firstRow[x];
            rowDifference |= key[x] ^ first;
            const int isTransparent = key[x] == kTransparentKey ? 1 : 0;
            const int isCorner = key[x] == corner ? 1 : 0;
            transparentCounts[x] += isTransparent;
            cornerCounts[x] += isCorner;
            transparent += isTransparent;
            cornered += isCorner;
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(key);
        if (y % rowStep == 0) {
            uint32_t* lanes = acrossLanes.data();
            // Byte i and byte i-4 are the same channel of neighbouring pixels, so lane 4x+c sums
            // column x's difference from column x-1 in channel c, and column 0 gets nothing. All
            // four key bytes count, opacity included.
            for (size_t i = 4; i < 4 * w; ++i) {
                const int d = int(bytes[i]) - int(bytes[i - 4]);
                lanes[i] += uint32_t(d < 0 ? -d : d);
            }
        }
        if (y > 0) {
            // Every columnStep-th pixel: a mean over the row needs no more.
            const uint8_t* upper = reinterpret_cast<const uint8_t*>(above.data());
            uint64_t sum = 0;
            for (size_t x = 0; x < w; x += columnStep) {
                for (size_t c = 4 * x; c < 4 * x + 4; ++c) {
                    const int d = int(bytes[c]) - int(upper[c]);
                    sum += uint64_t(d < 0 ? -d : d);
                }
            }
            downSums[static_cast<size_t>(y)] = int64_t(sum);
        }
        // A lane gains at most 255 per row, so 2^23 rows add at most 2139095040 to it, below the
        // 2^32 a lane can hold.
        if ((y + 1) % kLaneFlushRows == 0) {
            FlushLanes(acrossLanes, acrossSums);
        }
        down.Uniform[static_cast<size_t>(y)] = rowDifference == 0 ? 1 : 0;
        down.UniformKey[static_cast<size_t>(y)] = first;
        down.TransparentCount[static_cast<size_t>(y)] = transparent;
        down.CornerCount[static_cast<size_t>(y)] = cornered;
    }
    FlushLanes(acrossLanes, acrossSums);
    for (size_t x = 0; x < w; ++x) {
        across.Uniform[x] = columnDifference[x] == 0 ? 1 : 0;
        across.UniformKey[x] = firstRow[x];
    }
    // Counts column x's pixels equal to wanted by rereading the picture through KeyAt, so each
    // call costs a pass down a whole column.
    across.CountKey = [shared, height](int x, uint32_t wanted) {
        int count = 0;
        for (int y = 0; y < height; ++y) {
            count += shared->KeyAt(x, y) == wanted ? 1 : 0;
        }
        return count;
    };
    down.CountKey = [shared, width](int y, uint32_t wanted) {
        int count = 0;
        for (int x = 0; x < width; ++x) {
            count += shared->KeyAt(x, y) == wanted ? 1 : 0;
        }
        return count;
    };
    // Across's callback takes a row index and fills width keys; Down's takes a column index and
    // fills height keys, so the vector must be sized for the line it gets.
    across.KeysAcross = [shared](int y, std::vector<uint32_t>& keys) { shared->Read(y, keys); };
    down.KeysAcross = [shared, height](int x, std::vector<uint32_t>& keys) {
        for (int y = 0; y < height; ++y) {
            keys[size_t(y)] = shared->KeyAt(x, y);
        }
    };
    // Across sums come only from sampled rows: height 10 with step 4 samples rows 0, 4 and 8, so
    // the divisor is 3.
    FinishEdges(across, acrossSums, (height + rowStep - 1) / rowStep);
    FinishEdges(down, downSums, int((size_t(width) + columnStep - 1) / columnStep));
    return profile;
}
