#pragma once

// Helpers shared by the PNG writer tests: chunk parsing, the libpng reference decoder, test
// pictures and output streams that fail or only count.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Exception.h"
#include "MemoryStream.h"
#include "Stream.h"
#include "VarovestreamWriter.h"

namespace writer_test {

inline constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

struct TChunk {
    std::string Type;
    std::vector<uint8_t> Data;
};

inline uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The chunks of a PNG file; checks the signature, every length and every CRC on the way.
inline std::vector<TChunk> ParseChunks(const std::vector<uint8_t>& png) {
    std::vector<TChunk> chunks;
    EXPECT_GE(png.size(), sizeof(kSignature));
    if (png.size() < sizeof(kSignature) || std::memcmp(png.data(), kSignature, sizeof(kSignature)) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    size_t at = sizeof(kSignature);
    while (at < png.size()) {
        if (png.size() - at < 12) {
            ADD_FAILURE() << "truncated chunk header at " << at;
            break;
        }
        const uint32_t length = BigEndian32(&png[at]);
        if (png.size() - at - 12 < length) {
            ADD_FAILURE() << "truncated chunk data at " << at;
            break;
        }
        TChunk chunk;
        chunk.Type.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
        chunk.Data.assign(png.begin() + long(at + 8), png.begin() + long(at + 8 + length));
        const uLong crc = crc32(crc32(0, Z_NULL, 0), &png[at + 4], uInt(length + 4));
        EXPECT_EQ(BigEndian32(&png[at + 8 + length]), uint32_t(crc)) << "CRC of " << chunk.Type;
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

inline std::vector<std::string> ChunkTypes(const std::vector<TChunk>& chunks) {
    std::vector<std::string> types;
    for (const TChunk& chunk : chunks) {
        if (types.empty() || chunk.Type != "IDAT" || types.back() != "IDAT") {
            types.push_back(chunk.Type);
        }
    }
    return types;
}

inline const TChunk* FindChunk(const std::vector<TChunk>& chunks, const std::string& type) {
    for (const TChunk& chunk : chunks) {
        if (chunk.Type == type) {
            return &chunk;
        }
    }
    return nullptr;
}

inline std::vector<uint8_t> StreamBytes(TMemoryStream& stream) {
    return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.Size());
}

// Writes bitmap with writer's settings and returns the file.
inline std::vector<uint8_t> Encode(TVAROVEWriteStream& writer, const TBitmap& bitmap) {
    TMemoryStream stream;
    writer.SaveToStream(bitmap, stream);
    return StreamBytes(stream);
}

// Red, green, blue, alpha of every pixel as libpng reads the file; empty when libpng refuses it.
struct TDecoded {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> RGBA;
    std::string Error;
};

inline TDecoded DecodeWithLibpng(const std::vector<uint8_t>& png) {
    TDecoded decoded;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        decoded.Error = image.message;
        return decoded;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        decoded.Error = image.message;
        png_image_free(&image);
        return decoded;
    }
    decoded.Width = int(image.width);
    decoded.Height = int(image.height);
    decoded.RGBA = std::move(pixels);
    return decoded;
}

// Deterministic pseudo-random bytes.
class TByteSource {
public:
    explicit TByteSource(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint8_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return uint8_t(state_ >> 24);
    }

private:
    uint32_t state_;
};

// A picture of every pixel byte (fill bytes included) random, with a full palette of distinct colours
// for the palette formats.
inline TBitmap MakeNoisePicture(int width, int height, TPixelFormat format, uint32_t seed) {
    TBitmap bitmap(width, height, format);
    TByteSource bytes(seed);
    if (format == pf1bit || format == pf4bit || format == pf8bit) {
        TPaletteEntries palette(size_t(1) << bitmap.BitCount());
        for (TRGBQuad& entry : palette) {
            entry = TRGBQuad{bytes.Next(), bytes.Next(), bytes.Next(), 0};
        }
        bitmap.SetPalette(palette);
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int i = 0; i < bitmap.RowBytes(); ++i) {
            row[i] = bytes.Next();
        }
    }
    return bitmap;
}

// Bytes written through Write; raises like a full disk once more than Capacity bytes were written.
class TFullDiskStream : public TStream {
public:
    explicit TFullDiskStream(int64_t capacity) : capacity_(capacity) {}
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t count) override {
        if (written_ + count > capacity_) {
            throw EStreamError("disk full");
        }
        written_ += count;
        return count;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return written_; }
    int64_t Size() override { return written_; }

private:
    int64_t capacity_;
    int64_t written_ = 0;
};

}  // namespace writer_test
