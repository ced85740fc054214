/*
 * Turns a raw picture into two forms: row pointers straight into its own pixels, and a copy laid
 * out as the decoders return it.
 */
#include "PngPicture.h"

#include <utility>

PngRows RowsOf(const RawImage& image) {
    PngRows rows;
    rows.Width = image.Width;
    rows.Height = image.Height;
    rows.ColorType = image.ColorType;
    rows.BitDepth = image.BitDepth;
    rows.Interlaced = image.Interlaced;
    rows.Palette = image.Palette;
    rows.Rows.reserve(size_t(image.Height));
    for (int y = 0; y < image.Height; ++y) rows.Rows.push_back(image.Row(y));
    return rows;
}

std::vector<uint8_t> DecodedOrderPixels(const RawImage& image) {
    const size_t samples = size_t(image.Width) * size_t(image.Height) * size_t(image.Channels());
    const size_t sampleBytes = size_t(image.BitDepth / 8);
    std::vector<uint8_t> pixels(samples);
    // Keeps the first byte of each sample; with 16-bit samples sampleBytes is 2, so sample i is
    // read at byte 2i.
    for (size_t i = 0; i < samples; ++i) pixels[i] = image.Pixels[i * sampleBytes];
    if (image.ColorType == PngColorType::Rgb || image.ColorType == PngColorType::Rgba) {
        const size_t channels = size_t(image.Channels());
        for (size_t i = 0; i < samples; i += channels) std::swap(pixels[i], pixels[i + 2]);
    }
    return pixels;
}
