#pragma once

// Helpers of the PNG reader tests: building PNG files chunk by chunk, running the reader on bytes,
// and reading pixels back out of bitmaps.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "MemoryStream.h"
#include "VarovestreamReader.h"

namespace reader_test {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void PutBE32(Bytes& out, uint32_t value) {
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

inline void PutBE16(Bytes& out, uint16_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

inline Bytes Deflate(const Bytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), Z_BEST_SPEED) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(size);
    return out;
}

// A picture as the tests describe it: one value per pixel (a grey level, a palette index, or the
// samples packed high sample first, e.g. 0xRRGGBB for 8-bit RGB), packed into PNG rows.
struct TestPicture {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 8;
    std::vector<uint64_t> Pixels;

    uint64_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};

// Appends the filter-type byte and the packed pixels x = first, first + step, ... of row y.
inline void AppendRow(Bytes& raw, const TestPicture& picture, int y, int first, int step,
                      uint8_t filter = 0) {
    raw.push_back(filter);
    const int bits = picture.BitsPerPixel;
    if (bits >= 8) {
        for (int x = first; x < picture.Width; x += step) {
            const uint64_t value = picture.At(x, y);
            for (int shift = bits - 8; shift >= 0; shift -= 8) {
                raw.push_back(uint8_t(value >> shift));
            }
        }
        return;
    }
    int used = 0;
    uint8_t current = 0;
    for (int x = first; x < picture.Width; x += step) {
        current = uint8_t(current | (picture.At(x, y) << (8 - bits - used)));
        used += bits;
        if (used == 8) {
            raw.push_back(current);
            current = 0;
            used = 0;
        }
    }
    if (used > 0) {
        raw.push_back(current);
    }
}

// One row of image data as the file delivers it: scan line y, its first pixel and the pixel step.
struct PassRow {
    int Y;
    int FirstPixel;
    int PixelStep;
    bool Holds(int x, int y) const { return y == Y && x >= FirstPixel && (x - FirstPixel) % PixelStep == 0; }
};

// The rows of a picture in file order, plain or in the seven Adam7 passes.
inline std::vector<PassRow> PassRows(int width, int height, bool adam7) {
    std::vector<PassRow> rows;
    if (!adam7) {
        for (int y = 0; y < height; ++y) {
            rows.push_back({y, 0, 1});
        }
        return rows;
    }
    static constexpr int kPasses[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                          {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
    for (const auto& pass : kPasses) {
        for (int y = pass[2]; y < height && pass[0] < width; y += pass[3]) {
            rows.push_back({y, pass[0], pass[1]});
        }
    }
    return rows;
}

// Unfiltered image data (filter type 0 on every row), plain or in the seven Adam7 passes.
inline Bytes RawImageData(const TestPicture& picture, bool adam7 = false) {
    Bytes raw;
    for (const PassRow& row : PassRows(picture.Width, picture.Height, adam7)) {
        AppendRow(raw, picture, row.Y, row.FirstPixel, row.PixelStep);
    }
    return raw;
}

class PngBuilder {
public:
    PngBuilder() { bytes_ = {137, 80, 78, 71, 13, 10, 26, 10}; }

    PngBuilder& Chunk(const std::string& type, const Bytes& data, bool correctCrc = true) {
        PutBE32(bytes_, uint32_t(data.size()));
        Bytes typed(type.begin(), type.end());
        typed.insert(typed.end(), data.begin(), data.end());
        bytes_.insert(bytes_.end(), typed.begin(), typed.end());
        const uint32_t crc = uint32_t(crc32(0, typed.data(), uInt(typed.size())));
        PutBE32(bytes_, correctCrc ? crc : ~crc);
        return *this;
    }

    PngBuilder& IHDR(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace = 0,
                     uint8_t compression = 0, uint8_t filter = 0) {
        Bytes data;
        PutBE32(data, width);
        PutBE32(data, height);
        data.insert(data.end(), {depth, colorType, compression, filter, interlace});
        return Chunk("IHDR", data);
    }

    // The compressed data split into IDAT chunks of at most pieceSize bytes (0: one chunk).
    PngBuilder& IDAT(const Bytes& compressed, size_t pieceSize = 0) {
        if (pieceSize == 0) {
            return Chunk("IDAT", compressed);
        }
        for (size_t at = 0; at < compressed.size(); at += pieceSize) {
            const size_t end = std::min(compressed.size(), at + pieceSize);
            Chunk("IDAT", Bytes(compressed.begin() + long(at), compressed.begin() + long(end)));
        }
        return *this;
    }

    PngBuilder& Image(const TestPicture& picture, bool adam7 = false, size_t pieceSize = 0) {
        return IDAT(Deflate(RawImageData(picture, adam7)), pieceSize);
    }

    PngBuilder& PLTE(const std::vector<uint32_t>& rgb) {
        Bytes data;
        for (uint32_t color : rgb) {
            data.insert(data.end(), {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)});
        }
        return Chunk("PLTE", data);
    }

    PngBuilder& Text(const std::string& keyword, const std::string& text) {
        Bytes data(keyword.begin(), keyword.end());
        data.push_back(0);
        data.insert(data.end(), text.begin(), text.end());
        return Chunk("tEXt", data);
    }

    PngBuilder& IEND() { return Chunk("IEND", {}); }

    PngBuilder& Append(const Bytes& raw) {
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return *this;
    }

    operator const Bytes&() const { return bytes_; }

private:
    Bytes bytes_;
};

// The reader's results after one run over a file.
struct Decoded {
    TBitmap Bitmap;
    TBitmap Alpha;
    std::string Error;
    bool HasAlpha = false;
    bool GrayScale = false;
    int InterlaceMethod = 0;
    int SourceBitDepth = 0;
    TColor BGColor = clNone;
    TColor TransColor = clNone;
    double Gamma = 0;
    uint32_t SignificantBits = 0;
    std::string Comment;
    uint8_t ResolutionUnit = 0;
    uint32_t ResolutionX = 0;
    uint32_t ResolutionY = 0;
    TPNGTime Time;
    TPNGChromaticities Chrm;
    TPNGGIFExtension GIFExt;
    TVAROVELayerData Layer;
    int64_t StreamPositionAfter = 0;
};

// Sets reader options before the run.
using ReaderSetup = std::function<void(TVAROVEReadStream&)>;

// Runs the reader over the bytes with every target supplied; an EVAROVE ends up in Error.
inline void Decode(const Bytes& file, Decoded& out, const ReaderSetup& setup = {}) {
    TMemoryStream stream;
    stream.Write(file.data(), int64_t(file.size()));
    stream.SetPosition(0);
    TVAROVEReadStream reader;
    reader.AlphaBitmap = &out.Alpha;
    reader.Time = &out.Time;
    reader.Chrm = &out.Chrm;
    reader.GIFExt = &out.GIFExt;
    reader.LayerData = &out.Layer;
    if (setup) {
        setup(reader);
    }
    try {
        reader.LoadFromStream(out.Bitmap, stream, 0);
    } catch (const EVAROVE& error) {
        out.Error = error.what();
    }
    out.HasAlpha = reader.HasAlpha;
    out.GrayScale = reader.GrayScale;
    out.InterlaceMethod = reader.InterlaceMethod;
    out.SourceBitDepth = reader.SourceBitDepth;
    out.BGColor = reader.BGColor;
    out.TransColor = reader.TransColor;
    out.Gamma = reader.Gamma;
    out.SignificantBits = reader.SignificantBits;
    out.Comment = reader.Comment;
    out.ResolutionUnit = reader.ResolutionUnit;
    out.ResolutionX = reader.ResolutionX;
    out.ResolutionY = reader.ResolutionY;
    out.StreamPositionAfter = stream.Position();
}

// Palette index of a 1-, 4- or 8-bit pixel.
inline int IndexAt(const TBitmap& bitmap, int x, int y) {
    const uint8_t* row = bitmap.ScanLine(y);
    switch (bitmap.BitCount()) {
        case 1:
            return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4:
            return (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        default:
            return row[x];
    }
}

// Blue, green, red of a 24-bit pixel as 0xBBGGRR.
inline uint32_t BgrAt(const TBitmap& bitmap, int x, int y) {
    const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// The 5-6-5 word of a 16-bit pixel.
inline uint16_t WordAt(const TBitmap& bitmap, int x, int y) {
    const uint8_t* p = bitmap.ScanLine(y) + 2 * x;
    return uint16_t(p[0] | p[1] << 8);
}

// The meaningful bytes of every row (row fill excluded) and the palette, for exact comparison.
inline Bytes PixelBytes(const TBitmap& bitmap) {
    Bytes out;
    const size_t rowBytes = (size_t(bitmap.Width()) * size_t(bitmap.BitCount()) + 7) / 8;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        out.insert(out.end(), row, row + rowBytes);
        if (bitmap.BitCount() % 8 != 0 && rowBytes > 0) {
            // Bits behind the last pixel are not part of the picture.
            const int spare = int(rowBytes * 8 - size_t(bitmap.Width()) * size_t(bitmap.BitCount()));
            out.back() = uint8_t(out.back() & (0xFF << spare));
        }
    }
    return out;
}

}  // namespace reader_test
