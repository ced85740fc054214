#include "SpngCodec.h"

#include <spng.h>

#include <memory>

namespace {

struct SpngContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextDeleter>;

struct OutputChoice {
    int Format;
    const char* Name;
};

// Preference order per colour type; the first format libspng accepts for the file is used.
std::vector<OutputChoice> Preferred(uint8_t colorType) {
    switch (colorType) {
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return {{SPNG_FMT_RGB8, "RGB8"}};
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
            return {{SPNG_FMT_RGBA8, "RGBA8"}};
        case SPNG_COLOR_TYPE_GRAYSCALE:
            return {{SPNG_FMT_G8, "G8"}, {SPNG_FMT_GA8, "GA8"}, {SPNG_FMT_PNG, "PNG (native samples)"}};
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return {{SPNG_FMT_GA8, "GA8"}, {SPNG_FMT_PNG, "PNG (native samples)"}};
        default:
            return {{SPNG_FMT_PNG, "PNG (indices)"}};
    }
}

}  // namespace

bool DecodeWithSpng(const std::vector<uint8_t>& file, DecodedPixels& out, std::string* outputFormat) {
    SpngContext context(spng_ctx_new(0));
    if (!context || spng_set_png_buffer(context.get(), file.data(), file.size()) != 0) return false;
    spng_ihdr header{};
    if (spng_get_ihdr(context.get(), &header) != 0) return false;
    for (const OutputChoice& choice : Preferred(header.color_type)) {
        size_t size = 0;
        if (spng_decoded_image_size(context.get(), choice.Format, &size) != 0) continue;
        if (outputFormat) *outputFormat = choice.Name;
        return spng_decode_image(context.get(), out.Allocate(size), size, choice.Format, 0) == 0;
    }
    return false;
}
