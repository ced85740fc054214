// ifjpeg.spi: JPEG pictures through libjpeg-turbo (baseline and progressive; grey, colour, CMYK).
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <iterator>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "PluginFile.h"
#include "PluginFormat.h"

namespace {

constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
// A progressive file can ask for any number of scans, each a pass over the whole picture; real
// encoders write a few dozen at most.
constexpr int kMaxScans = 1000;
constexpr int kCmykComponents = 4;
constexpr int kMaxSample = 255;
constexpr int kBitsPerComponent = 8;
constexpr uint8_t kDotsPerInch = 1;
constexpr uint8_t kDotsPerCentimetre = 2;
constexpr double kCentimetresPerInch = 2.54;

struct TJpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's way out of a damaged file: back to the setjmp in Decode.
[[noreturn]] void JumpOut(j_common_ptr codec) {
    std::longjmp(reinterpret_cast<TJpegError*>(codec->err)->jump, 1);
}

// Warnings (such as a file cut short, whose missing rows come out grey) are not shown anywhere.
void IgnoreMessage(j_common_ptr) {}

void LimitScans(j_common_ptr codec) {
    if (reinterpret_cast<j_decompress_ptr>(codec)->input_scan_number > kMaxScans) {
        JumpOut(codec);
    }
}

bool IsCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Files with an Adobe marker store CMYK inverted (0 is full ink), as Photoshop writes them.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += kCmykComponents, bgr += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = kMaxSample - c;
            m = kMaxSample - m;
            y = kMaxSample - y;
            k = kMaxSample - k;
        }
        bgr[0] = uint8_t((y * k + kMaxSample / 2) / kMaxSample);
        bgr[1] = uint8_t((m * k + kMaxSample / 2) / kMaxSample);
        bgr[2] = uint8_t((c * k + kMaxSample / 2) / kMaxSample);
    }
}

uint16_t PixelsPerInch(const jpeg_decompress_struct& codec, uint16_t density) {
    switch (codec.density_unit) {
        case kDotsPerInch:
            return density;
        case kDotsPerCentimetre:
            return uint16_t(density * kCentimetresPerInch + 0.5);
        default:
            return 0;
    }
}

void DescribePicture(const jpeg_decompress_struct& codec, SpiPictureInfo& info) {
    info.width = int32_t(codec.image_width);
    info.height = int32_t(codec.image_height);
    info.xDensity = PixelsPerInch(codec, codec.X_density);
    info.yDensity = PixelsPerInch(codec, codec.Y_density);
    info.colorDepth = int16_t(codec.num_components * kBitsPerComponent);
}

// Reads the header into info and, when dib is given, the pixels into it. Only objects without
// destructors live here: a damaged file leaves through longjmp.
int32_t Decode(std::FILE* file, SpiPictureInfo* info, TPluginDib* dib) {
    jpeg_decompress_struct codec{};
    TJpegError error{};
    jpeg_progress_mgr progress{};
    codec.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOut;
    error.manager.output_message = IgnoreMessage;
    progress.progress_monitor = LimitScans;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&codec);
        return kSpiDataError;
    }
    jpeg_create_decompress(&codec);
    codec.progress = &progress;
    jpeg_stdio_src(&codec, file);
    jpeg_read_header(&codec, TRUE);
    if (info != nullptr) {
        DescribePicture(codec, *info);
    }
    if (dib == nullptr) {
        jpeg_destroy_decompress(&codec);
        return kSpiOk;
    }
    // Before any pixel memory is taken: a progressive decode holds the whole picture's coefficients.
    // libjpeg hands out every row, also of a file that ends early (it pads the data), so the rows need
    // no colour before.
    if (!dib->Create(int(codec.image_width), int(codec.image_height), false, TDibStart::EveryRowWritten)) {
        jpeg_destroy_decompress(&codec);
        return kSpiOutOfMemory;
    }
    const bool cmyk = IsCmyk(codec.jpeg_color_space);
    codec.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&codec);
    const JSAMPARRAY cmykRow =
        cmyk ? (*codec.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE,
                                          codec.output_width * kCmykComponents, 1)
             : nullptr;
    while (codec.output_scanline < codec.output_height) {
        uint8_t* row = dib->Row(int(codec.output_scanline));
        if (cmyk) {
            jpeg_read_scanlines(&codec, cmykRow, 1);
            CmykToBgr(cmykRow[0], row, dib->Width(), codec.saw_Adobe_marker);
        } else {
            JSAMPROW target = row;
            jpeg_read_scanlines(&codec, &target, 1);
        }
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return kSpiOk;
}

}  // namespace

const char* const kFormatPluginName = "Tessard JPEG plug-in";

std::span<const TFormatKind> FormatKinds() {
    static constexpr TFormatKind kKinds[] = {{"*.jpg;*.jpeg;*.jpe;*.jfif", "JPEG"}};
    return kKinds;
}

bool FormatAccepts(int32_t fileHandle) {
    uint8_t start[sizeof kJpegSignature] = {};
    return ReadFileStart(fileHandle, start, sizeof start) &&
           std::equal(std::begin(start), std::end(start), std::begin(kJpegSignature));
}

int32_t FormatDescribe(std::FILE* file, SpiPictureInfo& info) { return Decode(file, &info, nullptr); }

int32_t FormatDecode(std::FILE* file, TPluginDib& dib) { return Decode(file, nullptr, &dib); }
