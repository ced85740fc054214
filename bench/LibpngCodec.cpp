/*
 * Wraps libpng on memory buffers: decoding fills one caller-owned block, and encoding appends to a
 * byte vector. Each public function creates the libpng structs and hands a plain state struct to a
 * Run function that holds the setjmp point. ReadImage or WriteImage then makes the libpng calls,
 * and the structs are destroyed on success or error.
 */
#include "LibpngCodec.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

// libpng reports errors by longjmp, which skips C++ destructors: the functions between setjmp and
// the libpng calls below keep no local objects with destructors; everything they fill belongs to
// the caller.

namespace {

struct MemorySource {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Position = 0;
};

// Serves libpng's reads from the buffer; a request past the end raises a libpng error, which jumps
// back to the setjmp in RunDecode.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->Size - source->Position) png_error(png, "read past the end of the data");
    std::memcpy(out, source->Data + source->Position, count);
    source->Position += count;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t count) {
    auto* target = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    target->insert(target->end(), data, data + count);
}

void FlushNothing(png_structp) {}

// Lives in the caller's frame, so its row-pointer vector is destroyed normally even after a
// longjmp out of ReadImage.
struct DecodeState {
    MemorySource Source;
    DecodedPixels* Out = nullptr;
    std::vector<png_bytep> RowPointers;
};

void ReadImage(png_structp png, png_infop info, DecodeState& state) {
    png_set_read_fn(png, &state.Source, ReadFromMemory);
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    // Transforms are requested before png_read_update_info so that rowbytes reflects them: 16-bit
    // samples become 8-bit and colour pixels are stored blue first.
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (colorType & PNG_COLOR_MASK_COLOR) png_set_bgr(png);
    // Lets png_read_image merge all Adam7 passes into full-size rows, so one pointer per row
    // suffices for interlaced files too.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    uint8_t* pixels = state.Out->Allocate(rowBytes * height);
    state.RowPointers.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) state.RowPointers[y] = pixels + rowBytes * y;
    png_read_image(png, state.RowPointers.data());
    png_read_end(png, nullptr);
}

struct EncodeState {
    const PngRows* Picture = nullptr;
    LibpngFilter Filter = LibpngFilter::Default;
    std::vector<uint8_t>* Out = nullptr;
    std::vector<png_color> Palette;
};

void WriteImage(png_structp png, png_infop info, EncodeState& state) {
    const PngRows& picture = *state.Picture;
    png_set_write_fn(png, state.Out, WriteToVector, FlushNothing);
    png_set_IHDR(png, info, png_uint_32(picture.Width), png_uint_32(picture.Height), picture.BitDepth,
                 int(picture.ColorType), picture.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A PLTE chunk is written only when the picture brings colours, and it must be set before
    // png_write_info writes the header chunks.
    if (!state.Palette.empty()) png_set_PLTE(png, info, state.Palette.data(), int(state.Palette.size()));
    if (state.Filter == LibpngFilter::None) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    if (state.Filter == LibpngFilter::Adaptive) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    // Asks libpng to turn blue-first input rows back into PNG's red-first order while writing.
    if (picture.BlueFirst) png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    // For interlaced output libpng reports seven passes and wants every full row once per pass,
    // picking out each pass's pixels itself.
    for (int pass = 0; pass < passes; ++pass)
        for (const uint8_t* row : picture.Rows) png_write_row(png, row);
    png_write_end(png, info);
}

bool RunDecode(png_structp png, png_infop info, DecodeState& state) {
    // A libpng error longjmps here and returns false; the caller frees the structs.
    if (setjmp(png_jmpbuf(png))) return false;
    ReadImage(png, info, state);
    return true;
}

bool RunEncode(png_structp png, png_infop info, EncodeState& state) {
    if (setjmp(png_jmpbuf(png))) return false;
    WriteImage(png, info, state);
    return true;
}

}  // namespace

bool DecodeWithLibpng(const std::vector<uint8_t>& file, DecodedPixels& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    DecodeState state;
    state.Source = {file.data(), file.size(), 0};
    state.Out = &out;
    const bool ok = info && RunDecode(png, info, state);
    // Runs on both success and error; a missing info struct is passed as null.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ok;
}

std::vector<uint8_t> EncodeWithLibpng(const PngRows& picture, LibpngFilter filter) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw std::runtime_error("libpng: cannot create a write struct");
    png_infop info = png_create_info_struct(png);
    EncodeState state;
    state.Picture = &picture;
    state.Filter = filter;
    state.Out = &out;
    for (const PaletteColor& color : picture.Palette)
        state.Palette.push_back({color.Red, color.Green, color.Blue});
    const bool ok = info && RunEncode(png, info, state);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Errors become an exception only after the structs are destroyed.
    if (!ok) throw std::runtime_error("libpng: encoding failed");
    return out;
}
