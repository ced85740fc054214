/*
 * Binds the peer libraries to the harness interface. The two whole-file decoders differ only in
 * name and decode function. The inflate and libpng encode harnesses do their conversion in
 * Prepare, so that Decode and Encode time only the library call.
 */
#include "PeerHarnesses.h"

#include <stdexcept>

#include "InflateLimit.h"
#include "LibpngCodec.h"
#include "SpngCodec.h"

LibpngDecodeHarness::LibpngDecodeHarness() : PeerDecodeHarness("libpng", DecodeWithLibpng) {}

SpngDecodeHarness::SpngDecodeHarness() : PeerDecodeHarness("libspng", DecodeWithSpng) {}

void InflateHarness::Prepare(const std::vector<uint8_t>& file) {
    const auto header = ReadPngHeader(file);
    if (!header) throw std::runtime_error(name_ + ": the file has no IHDR");
    idat_ = ConcatenatedIdat(file);
    inflatedBytes_ = FilteredDataBytes(*header);
}

bool InflateHarness::Decode() { return inflate_(idat_, inflatedBytes_, out_); }

void LibpngEncodeHarness::Prepare(const RawImage& image) {
    rows_ = {};
    rows_.Width = image.Width;
    rows_.Height = image.Height;
    rows_.ColorType = image.ColorType;
    rows_.BitDepth = 8;
    rows_.Interlaced = image.Interlaced;
    rows_.Palette = image.Palette;
    // The row pointers below point into pixels_, so it is filled first and must not be reallocated
    // until the next Prepare; rows_ = {} above drops the previous pointers.
    pixels_ = DecodedOrderPixels(image);
    rows_.BlueFirst = image.ColorType == PngColorType::Rgb || image.ColorType == PngColorType::Rgba;
    const size_t rowBytes = size_t(image.Width) * size_t(image.Channels());
    for (int y = 0; y < image.Height; ++y) rows_.Rows.push_back(pixels_.data() + rowBytes * size_t(y));
}

size_t LibpngEncodeHarness::Encode(EncodeFilter filter) {
    out_ =
        EncodeWithLibpng(rows_, filter == EncodeFilter::None ? LibpngFilter::None : LibpngFilter::Adaptive);
    return out_.size();
}
