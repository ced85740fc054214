#pragma once

#include <memory>
#include <optional>

#include "Bitmap.h"
#include "Harness.h"
#include "MemoryStream.h"
#include "Varove.h"

// Our codec as the main window uses it: the PNG graphic object over a memory stream holding the file.
class TessardDecodeHarness : public DecodeHarness {
public:
    std::string Name() const override;
    void Prepare(const std::vector<uint8_t>& file) override;
    bool Decode() override;
    // The picture's rows plus, when the file has alpha, the alpha bitmap's.
    size_t OutputBytes() const override;
    void Release() override { graphic_.reset(); }
    // Whether the last decode holds the same pixels as libpng's decode of the file.
    std::optional<bool> MatchesLibpng(const std::vector<uint8_t>& file) const override;

private:
    TMemoryStream stream_;
    std::unique_ptr<TVAROVE> graphic_;
};

// Our writer through the graphic object at the default compression level, from the bitmap (and alpha
// bitmap) our reader produces for the picture; "adaptive" is the per-row filter choice.
class TessardEncodeHarness : public EncodeHarness {
public:
    std::string Name() const override;
    void Prepare(const RawImage& image) override;
    size_t Encode(EncodeFilter filter) override;
    void Release() override { out_.Clear(); }
    std::optional<bool> OutputMatches(const RawImage& image) override;

private:
    TBitmap picture_;
    TBitmap alpha_;
    TVAROVE graphic_;
    TMemoryStream out_;
};
