/*
 * Reads a PNG file's first 26 bytes, checks the signature, takes the bit depth and colour type
 * from the IHDR chunk that follows it, and turns a colour type number into a name.
 */
#include "PngFileHeader.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "Exception.h"
#include "PngChunkNames.h"

namespace {

// Signature, IHDR's length and type, width and height: the bit depth and colour type follow.
constexpr size_t kBitDepthAt = 24;
// Eight signature bytes, then IHDR's length, type, width and height, four bytes each, come before
// the two bytes read here.
constexpr size_t kHeaderBytes = 26;

}  // namespace

TPngFileHeader ReadPngFileHeader(const std::string& path) {
    std::array<char, kHeaderBytes> bytes{};
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened also fails here, since nothing can be read.
    if (!file.read(bytes.data(), bytes.size())) {
        throw Exception(path + ": the file ends inside its header");
    }
    for (size_t i = 0; i < kPngSignature.size(); ++i) {
        if (uint8_t(bytes[i]) != kPngSignature[i]) throw Exception(path + ": not a PNG file");
    }
    // The struct holds the colour type first, so byte 25 comes before byte 24.
    return {uint8_t(bytes[kBitDepthAt + 1]), uint8_t(bytes[kBitDepthAt])};
}

std::string ColorTypeName(int colorType) {
    switch (colorType) {
        case 0:
            return "grey";
        case 2:
            return "rgb";
        case 3:
            return "palette";
        case 4:
            return "grey_alpha";
        case 6:
            return "rgba";
        default:
            return "unknown";
    }
}
