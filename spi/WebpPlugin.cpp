// ifwebp.spi: WebP pictures through libwebp, lossy and lossless; of an animation the first frame.
// A picture with alpha comes with its alpha.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <vector>

#include "PluginFile.h"
#include "PluginFormat.h"

namespace {

constexpr size_t kSignatureBytes = 12;
constexpr size_t kFormOffset = 8;
constexpr size_t kTagBytes = 4;
constexpr const char kRiff[] = "RIFF";
constexpr const char kWebp[] = "WEBP";
// A RIFF file cannot be larger: its size field has 32 bits and follows 8 bytes.
constexpr size_t kMaxFileBytes = size_t(UINT32_MAX) + 8;
constexpr int kBytesPerInputPixel = 4;  // blue, green, red, alpha
constexpr int16_t kColorBits = 24;
constexpr int16_t kColorAlphaBits = 32;

struct TFreeWebp {
    void operator()(uint8_t* pixels) const { WebPFree(pixels); }
};
struct TDeleteAnimDecoder {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The file's bytes and what its headers say.
int32_t ReadPicture(std::FILE* file, std::vector<uint8_t>& bytes, WebPBitstreamFeatures& features) {
    if (!ReadRest(file, kMaxFileBytes, bytes)) {
        return kSpiFileError;
    }
    return WebPGetFeatures(bytes.data(), bytes.size(), &features) == VP8_STATUS_OK ? kSpiOk
                                                                                   : kSpiUnknownFormat;
}

// Copies the blue-green-red-alpha pixels, rows top first, into dib, alpha only when dib has it.
void CopyPixels(const uint8_t* pixels, TPluginDib& dib) {
    const int outputBytes = dib.BytesPerPixel();
    for (int y = 0; y < dib.Height(); ++y) {
        const uint8_t* source = pixels + size_t(y) * size_t(dib.Width()) * kBytesPerInputPixel;
        uint8_t* target = dib.Row(y);
        for (int x = 0; x < dib.Width(); ++x, source += kBytesPerInputPixel, target += outputBytes) {
            std::memcpy(target, source, size_t(outputBytes));
        }
    }
}

int32_t DecodeStill(const std::vector<uint8_t>& bytes, TPluginDib& dib) {
    int width = 0;
    int height = 0;
    const std::unique_ptr<uint8_t, TFreeWebp> pixels(
        WebPDecodeBGRA(bytes.data(), bytes.size(), &width, &height));
    if (!pixels || width != dib.Width() || height != dib.Height()) {
        return kSpiDataError;
    }
    CopyPixels(pixels.get(), dib);
    return kSpiOk;
}

// The animation's canvas after its first frame.
int32_t DecodeFirstFrame(const std::vector<uint8_t>& bytes, TPluginDib& dib) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        return kSpiDataError;
    }
    options.color_mode = MODE_BGRA;
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, TDeleteAnimDecoder> decoder(WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo animation{};
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &animation) ||
        int(animation.canvas_width) != dib.Width() || int(animation.canvas_height) != dib.Height() ||
        !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) {
        return kSpiDataError;
    }
    CopyPixels(canvas, dib);
    return kSpiOk;
}

}  // namespace

const char* const kFormatPluginName = "Tessard WebP plug-in";

std::span<const TFormatKind> FormatKinds() {
    static constexpr TFormatKind kKinds[] = {{"*.webp", "WebP"}};
    return kKinds;
}

bool FormatAccepts(int32_t fileHandle) {
    uint8_t start[kSignatureBytes] = {};
    return ReadFileStart(fileHandle, start, sizeof start) && std::memcmp(start, kRiff, kTagBytes) == 0 &&
           std::memcmp(start + kFormOffset, kWebp, kTagBytes) == 0;
}

int32_t FormatDescribe(std::FILE* file, SpiPictureInfo& info) {
    std::vector<uint8_t> bytes;
    WebPBitstreamFeatures features{};
    const int32_t result = ReadPicture(file, bytes, features);
    if (result == kSpiOk) {
        info.width = features.width;
        info.height = features.height;
        info.colorDepth = features.has_alpha ? kColorAlphaBits : kColorBits;
    }
    return result;
}

int32_t FormatDecode(std::FILE* file, TPluginDib& dib) {
    std::vector<uint8_t> bytes;
    WebPBitstreamFeatures features{};
    const int32_t result = ReadPicture(file, bytes, features);
    if (result != kSpiOk) {
        return result;
    }
    // The size is checked here, before the decoder takes memory for the whole picture.
    if (!dib.Create(features.width, features.height, features.has_alpha != 0)) {
        return kSpiOutOfMemory;
    }
    return features.has_animation ? DecodeFirstFrame(bytes, dib) : DecodeStill(bytes, dib);
}
