#pragma once

#include <string>
#include <utility>

#include "Harness.h"
#include "PngPicture.h"

// libpng, libspng and the inflate-alone limit, as harnesses.

// A peer library decoding the whole file at once into one block.
class PeerDecodeHarness : public DecodeHarness {
public:
    using DecodeFunction = bool (*)(const std::vector<uint8_t>& file, DecodedPixels& out);

    PeerDecodeHarness(std::string name, DecodeFunction decode) : name_(std::move(name)), decode_(decode) {}
    std::string Name() const override { return name_; }
    void Prepare(const std::vector<uint8_t>& file) override { file_ = &file; }
    bool Decode() override { return decode_(*file_, out_); }
    size_t OutputBytes() const override { return out_.Size; }
    void Release() override { out_ = {}; }

private:
    std::string name_;
    DecodeFunction decode_;
    const std::vector<uint8_t>* file_ = nullptr;
    DecodedPixels out_;
};

class LibpngDecodeHarness : public PeerDecodeHarness {
public:
    LibpngDecodeHarness();
};

class SpngDecodeHarness : public PeerDecodeHarness {
public:
    SpngDecodeHarness();
};

// An inflater alone on the concatenated IDAT data, into one block of the inflated size.
class InflateHarness : public DecodeHarness {
public:
    using InflateFunction = bool (*)(const std::vector<uint8_t>& compressed, size_t expectedSize,
                                     DecodedPixels& out);

    InflateHarness(std::string name, InflateFunction inflate) : name_(std::move(name)), inflate_(inflate) {}
    std::string Name() const override { return name_; }
    void Prepare(const std::vector<uint8_t>& file) override;
    bool Decode() override;
    size_t OutputBytes() const override { return out_.Size; }
    void Release() override { out_ = {}; }

private:
    std::string name_;
    InflateFunction inflate_;
    std::vector<uint8_t> idat_;
    size_t inflatedBytes_ = 0;
    DecodedPixels out_;
};

// libpng encoding from the same pixels our writer gets: colour samples blue first (handed over with
// libpng's BGR transform), alpha interleaved, 16-bit grey cut to 8 bits as our reader holds it.
class LibpngEncodeHarness : public EncodeHarness {
public:
    std::string Name() const override { return "libpng"; }
    void Prepare(const RawImage& image) override;
    size_t Encode(EncodeFilter filter) override;
    void Release() override { out_ = {}; }

private:
    std::vector<uint8_t> pixels_;
    PngRows rows_;
    std::vector<uint8_t> out_;
};
