#pragma once

// A PNG file's pixels as libpng reads them, independently of our codec: 8-bit red, green, blue and
// alpha per pixel, every colour type expanded, tRNS turned into alpha, 16-bit samples cut to their
// high byte (as our reader reduces them), no gamma applied.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TLibpngRgba {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // RGBA, rows from the top

    const uint8_t* At(int x, int y) const { return &Pixels[(size_t(y) * size_t(Width) + size_t(x)) * 4]; }
};

// Nothing when the file cannot be opened or libpng refuses it.
inline std::optional<TLibpngRgba> ReadRgbaWithLibpng(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    TLibpngRgba image;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.Width = int(png_get_image_width(png, info));
    image.Height = int(png_get_image_height(png, info));
    image.Pixels.resize(size_t(image.Width) * size_t(image.Height) * 4);
    for (int y = 0; y < image.Height; ++y) {
        rows.push_back(image.Pixels.data() + size_t(y) * size_t(image.Width) * 4);
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}
