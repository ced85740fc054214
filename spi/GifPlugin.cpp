// ifgif.spi: GIF pictures through giflib. The picture is the logical screen with the first frame on
// it. When the frame has a transparent colour or leaves part of the screen uncovered, the picture
// comes with alpha: pixels of the transparent colour keep their colour and are fully transparent,
// the uncovered screen is white and fully transparent.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "PluginFile.h"
#include "PluginFormat.h"

namespace {

constexpr const char* kGifSignatures[] = {"GIF87a", "GIF89a"};
constexpr size_t kSignatureBytes = 6;
constexpr uint8_t kOpaque = 255;
constexpr uint8_t kTransparent = 0;
constexpr int16_t kDefaultColorBits = 8;

// Rows of an interlaced frame come in four passes: first row and step of each.
struct TRowPass {
    int first;
    int step;
};
constexpr TRowPass kInterlacedPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
constexpr TRowPass kSequentialPass[] = {{0, 1}};

struct TCloseGif {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using TGifPtr = std::unique_ptr<GifFileType, TCloseGif>;

int ReadFromFile(GifFileType* gif, GifByteType* buffer, int count) {
    return int(std::fread(buffer, 1, size_t(count), static_cast<std::FILE*>(gif->UserData)));
}

// Reads the header and the logical screen; the file stays the caller's.
TGifPtr OpenGif(std::FILE* file) {
    int error = 0;
    return TGifPtr(DGifOpen(file, ReadFromFile, &error));
}

// Puts one row of the frame on the screen row screenY: colours of the map only. Without alpha the
// transparent colour leaves the screen's white; with alpha it keeps its colour, transparent.
void PlaceRow(const std::vector<GifPixelType>& line, const GifImageDesc& frame, const ColorMapObject& map,
              int transparent, int screenY, TPluginDib& dib) {
    uint8_t* row = dib.Row(screenY);
    const int endX = std::min(frame.Width, dib.Width() - frame.Left);
    for (int x = 0; x < endX; ++x) {
        const int index = line[size_t(x)];
        if (index >= map.ColorCount || (index == transparent && !dib.WithAlpha())) {
            continue;
        }
        const GifColorType& color = map.Colors[index];
        uint8_t* pixel = row + size_t(frame.Left + x) * size_t(dib.BytesPerPixel());
        pixel[0] = color.Blue;
        pixel[1] = color.Green;
        pixel[2] = color.Red;
        if (dib.WithAlpha()) {
            pixel[3] = index == transparent ? kTransparent : kOpaque;
        }
    }
}

bool CoversScreen(const GifImageDesc& frame, const GifFileType& gif) {
    return frame.Left <= 0 && frame.Top <= 0 && int64_t(frame.Left) + frame.Width >= gif.SWidth &&
           int64_t(frame.Top) + frame.Height >= gif.SHeight;
}

int32_t ReadFrame(GifFileType* gif, int transparent, TPluginDib& dib) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
        return kSpiDataError;
    }
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr || frame.Width <= 0 || frame.Height <= 0) {
        return kSpiDataError;
    }
    const bool withAlpha = transparent != NO_TRANSPARENT_COLOR || !CoversScreen(frame, *gif);
    if (!dib.Create(gif->SWidth, gif->SHeight, withAlpha)) {
        return kSpiOutOfMemory;
    }
    std::vector<GifPixelType> line(size_t(frame.Width));
    const std::span<const TRowPass> passes = frame.Interlace ? std::span<const TRowPass>(kInterlacedPasses)
                                                             : std::span<const TRowPass>(kSequentialPass);
    for (const TRowPass& pass : passes) {
        for (int y = pass.first; y < frame.Height; y += pass.step) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
                return kSpiDataError;
            }
            const int screenY = frame.Top + y;
            if (screenY < dib.Height()) {
                PlaceRow(line, frame, *map, transparent, screenY, dib);
            }
        }
    }
    return kSpiOk;
}

// Skips to the first frame, noting the transparent colour of its graphic control extension.
int32_t ReadFirstFrame(GifFileType* gif, TPluginDib& dib) {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            return kSpiDataError;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            return ReadFrame(gif, transparent, dib);
        }
        if (record == TERMINATE_RECORD_TYPE) {
            return kSpiDataError;
        }
        if (record != EXTENSION_RECORD_TYPE) {
            continue;
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            return kSpiDataError;
        }
        GraphicsControlBlock control{};
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            transparent = control.TransparentColor;
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                return kSpiDataError;
            }
        }
    }
}

}  // namespace

const char* const kFormatPluginName = "Tessard GIF plug-in";

std::span<const TFormatKind> FormatKinds() {
    static constexpr TFormatKind kKinds[] = {{"*.gif", "GIF"}};
    return kKinds;
}

bool FormatAccepts(int32_t fileHandle) {
    uint8_t start[kSignatureBytes] = {};
    return ReadFileStart(fileHandle, start, sizeof start) &&
           std::any_of(std::begin(kGifSignatures), std::end(kGifSignatures), [&](const char* signature) {
               return std::memcmp(start, signature, sizeof start) == 0;
           });
}

int32_t FormatDescribe(std::FILE* file, SpiPictureInfo& info) {
    const TGifPtr gif = OpenGif(file);
    if (!gif) {
        return kSpiUnknownFormat;
    }
    info.width = gif->SWidth;
    info.height = gif->SHeight;
    info.colorDepth = gif->SColorMap != nullptr ? int16_t(gif->SColorMap->BitsPerPixel) : kDefaultColorBits;
    return kSpiOk;
}

int32_t FormatDecode(std::FILE* file, TPluginDib& dib) {
    const TGifPtr gif = OpenGif(file);
    if (!gif) {
        return kSpiUnknownFormat;
    }
    return ReadFirstFrame(gif.get(), dib);
}
