/*
 * Decodes a PNG held in memory with libspng. A context is made over the file buffer, and the
 * header's colour type picks a list of output formats. The first format whose decoded size libspng
 * reports is decoded into a block of exactly that size.
 */
#include "SpngCodec.h"

#include <spng.h>

#include <memory>

namespace {

// Lets the unique_ptr free the context on every return path, the early failures included.
struct SpngContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextDeleter>;

// Output formats in order of preference per colour type; the first one libspng accepts is used.
std::vector<int> PreferredFormats(uint8_t colorType) {
    switch (colorType) {
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return {SPNG_FMT_RGB8};
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
            return {SPNG_FMT_RGBA8};
        case SPNG_COLOR_TYPE_GRAYSCALE:
            return {SPNG_FMT_G8, SPNG_FMT_PNG};
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return {SPNG_FMT_GA8, SPNG_FMT_PNG};
        default:
            return {SPNG_FMT_PNG};
    }
}

}  // namespace

bool DecodeWithSpng(const std::vector<uint8_t>& file, DecodedPixels& out) {
    SpngContext context(spng_ctx_new(0));
    if (!context || spng_set_png_buffer(context.get(), file.data(), file.size()) != 0) return false;
    spng_ihdr header{};
    if (spng_get_ihdr(context.get(), &header) != 0) return false;
    for (int format : PreferredFormats(header.color_type)) {
        size_t size = 0;
        if (spng_decoded_image_size(context.get(), format, &size) != 0) continue;
        // Returns here even if decoding fails; later formats are tried only when the size query
        // rejects a format.
        return spng_decode_image(context.get(), out.Allocate(size), size, format, 0) == 0;
    }
    return false;
}
