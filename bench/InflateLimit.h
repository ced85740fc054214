#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Corpus.h"
#include "PngPicture.h"

// The data of every IDAT chunk of a PNG file, joined: the compressed stream alone.
std::vector<uint8_t> ConcatenatedIdat(const std::vector<uint8_t>& file);

// The IHDR fields of a PNG file; absent when the file does not start with an IHDR chunk.
struct PngHeader {
    int Width = 0;
    int Height = 0;
    int BitDepth = 0;
    PngColorType ColorType = PngColorType::Rgb;
    bool Interlaced = false;
};
std::optional<PngHeader> ReadPngHeader(const std::vector<uint8_t>& file);

// Bytes of the filtered rows (type byte included) of every pass: what the compressed stream inflates to.
size_t FilteredDataBytes(const PngHeader& header);

// zlib's inflate of the compressed stream into a new block of expectedSize bytes and nothing else:
// the lower bound of any decoder that must at least inflate. Returns false unless the stream ends
// exactly there.
bool InflateAlone(const std::vector<uint8_t>& compressed, size_t expectedSize, DecodedPixels& out);

// ISA-L's inflate of the same stream, past its zlib header and without the Adler-32 check, as our
// decoder runs it: the physical limit of inflating on this machine. Only with ISA-L found.
bool IsalInflateAlone(const std::vector<uint8_t>& compressed, size_t expectedSize, DecodedPixels& out);
