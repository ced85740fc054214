#include "PeerHarnesses.h"

#include <stdexcept>
#include <utility>

#include "InflateLimit.h"
#include "LibpngCodec.h"
#include "SpngCodec.h"

bool LibpngDecodeHarness::Decode() { return DecodeWithLibpng(*file_, out_); }

bool SpngDecodeHarness::Decode() { return DecodeWithSpng(*file_, out_, &format_); }

void InflateHarness::Prepare(const std::vector<uint8_t>& file) {
    const auto header = ReadPngHeader(file);
    if (!header) throw std::runtime_error("inflate: the file has no IHDR");
    idat_ = ConcatenatedIdat(file);
    inflatedBytes_ = FilteredDataBytes(*header);
}

bool InflateHarness::Decode() { return InflateAlone(idat_, inflatedBytes_, out_); }

void LibpngEncodeHarness::Prepare(const RawImage& image) {
    rows_ = {};
    rows_.Width = image.Width;
    rows_.Height = image.Height;
    rows_.ColorType = image.ColorType;
    rows_.BitDepth = 8;
    rows_.Interlaced = image.Interlaced;
    rows_.Palette = image.Palette;
    const size_t samples = size_t(image.Width) * size_t(image.Height) * size_t(image.Channels());
    pixels_.resize(samples);
    const size_t sampleBytes = size_t(image.BitDepth / 8);
    for (size_t i = 0; i < samples; ++i) pixels_[i] = image.Pixels[i * sampleBytes];
    const bool colour = image.ColorType == PngColorType::Rgb || image.ColorType == PngColorType::Rgba;
    if (colour) {
        const size_t channels = size_t(image.Channels());
        for (size_t i = 0; i < samples; i += channels) std::swap(pixels_[i], pixels_[i + 2]);
        rows_.BlueFirst = true;
    }
    const size_t rowBytes = size_t(image.Width) * size_t(image.Channels());
    for (int y = 0; y < image.Height; ++y) rows_.Rows.push_back(pixels_.data() + rowBytes * size_t(y));
}

size_t LibpngEncodeHarness::Encode(EncodeFilter filter) {
    out_ =
        EncodeWithLibpng(rows_, filter == EncodeFilter::None ? LibpngFilter::None : LibpngFilter::Adaptive);
    return out_.size();
}
