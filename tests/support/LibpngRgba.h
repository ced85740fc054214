#pragma once

// A PNG file's pixels as libpng reads them, independently of our codec: 8-bit red, green, blue and
// alpha per pixel, every colour type expanded, tRNS turned into alpha, 16-bit samples cut to their
// high byte (as our reader reduces them), no gamma applied.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct TLibpngRgba {
    int Width = 0;
    int Height = 0;
    // From the header.
    int ColorType = -1;
    int BitDepth = 0;
    int Interlace = 0;
    std::vector<uint8_t> Rgba;  // rows from the top
    // False when libpng refuses the file.
    bool Read = false;

    explicit operator bool() const { return Read; }
    const uint8_t* At(int x, int y) const { return &Rgba[(size_t(y) * size_t(Width) + size_t(x)) * 4]; }
    // Red in the low byte, alpha in the high byte.
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = At(x, y);
        return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
    }
};

namespace libpng_rgba_detail {

struct TMemorySource {
    const uint8_t* Data;
    size_t Size;
    size_t Offset = 0;
};

inline void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<TMemorySource*>(png_get_io_ptr(png));
    if (source->Offset + count > source->Size) {
        png_error(png, "read past the data");
    }
    std::memcpy(out, source->Data + source->Offset, count);
    source->Offset += count;
}

}  // namespace libpng_rgba_detail

// Empty (false) when libpng refuses the data.
inline TLibpngRgba ReadRgbaWithLibpng(const uint8_t* data, size_t size) {
    TLibpngRgba image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    libpng_rgba_detail::TMemorySource source{data, size};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return TLibpngRgba{};
    }
    png_set_read_fn(png, &source, libpng_rgba_detail::ReadFromMemory);
    png_read_info(png, info);
    image.Width = int(png_get_image_width(png, info));
    image.Height = int(png_get_image_height(png, info));
    image.ColorType = png_get_color_type(png, info);
    image.BitDepth = png_get_bit_depth(png, info);
    image.Interlace = png_get_interlace_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.Rgba.resize(size_t(image.Width) * size_t(image.Height) * 4);
    for (int y = 0; y < image.Height; ++y) {
        rows.push_back(image.Rgba.data() + size_t(y) * size_t(image.Width) * 4);
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    image.Read = true;
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

inline TLibpngRgba ReadRgbaWithLibpng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ReadRgbaWithLibpng(bytes.data(), bytes.size());
}
