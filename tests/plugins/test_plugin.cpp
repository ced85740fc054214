// Plug-ins for the host's tests, one source built several times (see CMakeLists.txt):
//   SPI_NAME            written to the call log
//   SPI_ACCEPT_JPEG     accept only files starting like a JPEG (else every file)
//   SPI_MARKER          colour 0xRRGGBB of the top-left pixel of the good picture
//   SPI_NO_PICTURE_INFO / SPI_NO_PICTURE   leave that entry point out
//   SPI_HOSTILE         the file's first line names a broken result to return (see Result()) or a
//                       way to fail: "crash", "abort", "exit" in GetPicture, "hang" in IsSupported;
//                       "pixel_file_full" gives the good picture but leaves the host's pixel file
//                       unable to grow, as a full memory file system would
//   SPI_PLUGIN_INFO     export GetPluginInfo, naming kinds of file carelessly
// Every call is appended to the file named by TESSARD_TEST_SPI_LOG, when set, as
// "<name> <entry point> <detail>".
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SpiInterface.h"

namespace {

constexpr int kWidth = 3;
constexpr int kHeight = 2;
constexpr int kPixelRowBytes = 12;  // 3 pixels of 3 bytes, padded to 4
// "large_bottom_up": a picture whose block is too large for the host's small blocks.
constexpr int kLargeSide = 320;

void Log(const char* entry, const std::string& detail = {}) {
    const char* path = std::getenv("TESSARD_TEST_SPI_LOG");
    if (path == nullptr) return;
    if (FILE* log = std::fopen(path, "a")) {
        std::fprintf(log, "%s %s %s\n", SPI_NAME, entry, detail.c_str());
        std::fclose(log);
    }
}

// The case a hostile plug-in plays is the file's first line; the others always give the good picture.
std::string Case(const char* fileName) {
    std::string line = "ok_24bit";
#ifdef SPI_HOSTILE
    line.clear();
    if (FILE* file = std::fopen(fileName, "rb")) {
        for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) line += char(c);
        std::fclose(file);
    }
#else
    (void)fileName;
#endif
    return line;
}

HGLOBAL Block(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(bytes.size());
    if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    return block;
}

std::vector<uint8_t> Header(int32_t width, int32_t height, uint16_t bitCount, uint32_t colorsUsed = 0,
                            uint32_t size = 40) {
    SpiBitmapInfoHeader header{};
    header.size = size;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = bitCount;
    header.colorsUsed = colorsUsed;
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

// The good picture, top row first: marker, red, green / blue, white, black.
std::vector<uint8_t> Pixels24(bool topDown) {
    const uint32_t colors[kHeight][kWidth] = {{SPI_MARKER, 0xFF0000, 0x00FF00},
                                              {0x0000FF, 0xFFFFFF, 0x000000}};
    std::vector<uint8_t> rows(kPixelRowBytes * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = rows.data() + (topDown ? y : kHeight - 1 - y) * kPixelRowBytes;
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = uint8_t(colors[y][x]);
            row[3 * x + 1] = uint8_t(colors[y][x] >> 8);
            row[3 * x + 2] = uint8_t(colors[y][x] >> 16);
        }
    }
    return rows;
}

struct Result {
    int32_t code = kSpiOk;
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    bool nullHandles = false;
    bool sameBlock = false;
    bool lyingSize = false;
    bool blocksWithError = false;
};

[[maybe_unused]] Result Picture(const std::string& name) {
    Result r;
    r.info = Header(kWidth, kHeight, 24);
    r.bits = Pixels24(false);
    if (name == "ok_top_down") {
        r.info = Header(kWidth, -kHeight, 24);
        r.bits = Pixels24(true);
    } else if (name == "large_bottom_up") {
        // Pixel (x, y) is blue x, green y, red x + y, rows bottom-up.
        r.info = Header(kLargeSide, kLargeSide, 24);
        r.bits.assign(size_t(kLargeSide) * kLargeSide * 3, 0);
        for (int y = 0; y < kLargeSide; ++y) {
            uint8_t* row = r.bits.data() + size_t(kLargeSide - 1 - y) * kLargeSide * 3;
            for (int x = 0; x < kLargeSide; ++x) {
                row[3 * x] = uint8_t(x);
                row[3 * x + 1] = uint8_t(y);
                row[3 * x + 2] = uint8_t(x + y);
            }
        }
    } else if (name == "ok_8bit_palette") {
        r.info = Header(kWidth, kHeight, 8, 6);
        for (uint32_t color : {uint32_t(SPI_MARKER), 0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu, 0u}) {
            r.info.insert(r.info.end(), {uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), 0});
        }
        r.info.insert(r.info.end(), 12, 0);  // a block longer than the table is fine
        r.bits = {3, 4, 5, 0, 0, 1, 2, 0};
    } else if (name == "pixels_short") {
        r.bits.resize(kPixelRowBytes);
    } else if (name == "table_past_block") {
        r.info = Header(kWidth, kHeight, 8);
        r.info.insert(r.info.end(), 16, 0);
        r.bits = {0, 0, 0, 0, 0, 0, 0, 0};
    } else if (name == "unknown_bit_count") {
        r.info = Header(kWidth, kHeight, 7);
    } else if (name == "header_size_past_block") {
        r.info = Header(kWidth, kHeight, 24, 0, 1000);
    } else if (name == "info_block_too_short") {
        r.info.resize(20);
    } else if (name == "colors_used_past_block") {
        r.info = Header(kWidth, kHeight, 24, 0xFFFFFFFFu);
    } else if (name == "dib_past_limit") {
        r.info = Header(70000, 70000, 24);
    } else if (name == "dib_differs") {
        r.info = Header(kWidth + 1, kHeight, 24);
        r.bits.resize(16 * kHeight);
    } else if (name == "zero_size") {
        r.info = Header(0, 0, 24);
        r.bits.clear();
    } else if (name == "null_handles") {
        r.nullHandles = true;
    } else if (name == "picture_fails") {
        r.code = kSpiDataError;
    } else if (name == "same_block") {
        r.sameBlock = true;
    } else if (name == "lying_size") {
        r.lyingSize = true;
    } else if (name == "error_after_blocks") {
        r.code = kSpiDataError;
        r.blocksWithError = true;
    }
    return r;
}

}  // namespace

int32_t IsSupported(const char* fileName, int32_t fileHandle) {
    struct stat named {};
    struct stat handed {};
    const bool sameFile = stat(fileName, &named) == 0 && fstat(fileHandle, &handed) == 0 &&
                          named.st_ino == handed.st_ino && named.st_dev == handed.st_dev;
    Log("IsSupported", sameFile ? "same-file" : "other-file");
    if (Case(fileName) == "hang") {
        for (;;) pause();
    }
#ifdef SPI_ACCEPT_JPEG
    unsigned char start[3] = {};
    return pread(fileHandle, start, sizeof start, 0) == 3 && start[0] == 0xFF && start[1] == 0xD8 &&
           start[2] == 0xFF;
#else
    return 1;
#endif
}

#ifndef SPI_NO_PICTURE_INFO
int32_t GetPictureInfo(const char* fileName, int64_t offset, uint32_t flag, SpiPictureInfo* info) {
    Log("GetPictureInfo", std::to_string(offset) + " " + std::to_string(flag));
    const std::string name = Case(fileName);
    if (name == "info_fails") return kSpiDataError;
    *info = SpiPictureInfo{};
    info->width = kWidth;
    info->height = kHeight;
    info->colorDepth = 24;
    if (name == "ok_text_info") {
        info->textInfo = Block({'n', 'o', 't', 'e'});
    } else if (name == "record_differs") {
        info->width = kWidth + 1;
    } else if (name == "record_past_limit") {
        info->width = info->height = 70000;
    } else if (name == "negative_record") {
        info->width = -kWidth;
    } else if (name == "zero_size") {
        info->width = info->height = 0;
    } else if (name == "large_bottom_up") {
        info->width = info->height = kLargeSide;
    }
    return kSpiOk;
}
#endif

#ifndef SPI_NO_PICTURE
// Blocks handed over with an error are this large, so that a host that leaks them shows it.
constexpr size_t kLeakedBlockBytes = size_t(64) << 20;
// What a lying block claims to hold.
constexpr uint64_t kClaimedBytes = uint64_t(1) << 30;

int32_t GetPicture(const char* fileName, int64_t offset, uint32_t flag, HGLOBAL* bitmapInfo, HGLOBAL* bits,
                   SpiProgressCallback progress, intptr_t progressData) {
    Log("GetPicture", std::to_string(offset) + " " + std::to_string(flag) + " " +
                          (progress == nullptr ? "no-callback " : "callback ") +
                          std::to_string(progressData));
    const std::string name = Case(fileName);
    if (name == "crash") raise(SIGSEGV);
    if (name == "abort") std::abort();
    if (name == "exit") _exit(0);
    if (name == "pixel_file_full") {
        // Every file this process writes stops at 0 bytes; the write fails instead of raising the signal.
        rlimit size{};
        getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &size);
        signal(SIGXFSZ, SIG_IGN);
    }
    const Result result = Picture(name);
    if (result.blocksWithError) {
        *bitmapInfo = Block(result.info);
        *bits = GlobalAlloc(kLeakedBlockBytes);
        std::memset(GlobalLock(*bits), 0, kLeakedBlockBytes);
    }
    if (result.code != kSpiOk) return result.code;
    if (result.sameBlock) {
        *bitmapInfo = *bits = Block(result.info);
        return kSpiOk;
    }
    *bitmapInfo = result.nullHandles ? nullptr : Block(result.info);
    *bits = result.nullHandles ? nullptr : Block(result.bits);
    if (result.lyingSize) std::memcpy(*bits, &kClaimedBytes, sizeof kClaimedBytes);
    return kSpiOk;
}
#endif

#ifdef SPI_PLUGIN_INFO
// Names its kinds as carelessly as a plug-in may: a kind named twice, a '|' in a pattern, a text that
// fills the whole buffer without a zero byte while claiming to be longer, and kinds without end.
int32_t GetPluginInfo(int32_t infoNo, char* buffer, int32_t bufferLength) {
    std::string text;
    switch (infoNo) {
        case 0:
            text = "00IN";
            break;
        case 1:
            text = "careless";
            break;
        case 2:
            text = "*.one";
            break;
        case 3:
            text = "One";
            break;
        case 4:
            text = "*.one";
            break;
        case 5:
            text = "One again";
            break;
        case 6:
            text = "*.a|*.b";
            break;
        case 7:
            text = "Barred";
            break;
        case 8:
            text = "*.long";
            break;
        case 9:
            text = std::string(size_t(bufferLength) * 4, 'x');
            break;
        default:
            text = infoNo % 2 == 0 ? "*.n" + std::to_string(infoNo) : "N";
            break;
    }
    std::memcpy(buffer, text.data(), std::min(text.size(), size_t(bufferLength)));
    if (text.size() < size_t(bufferLength)) buffer[text.size()] = '\0';
    return int32_t(text.size());
}
#endif
