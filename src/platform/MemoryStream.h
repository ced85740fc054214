#pragma once

#include "Stream.h"

#include <string>
#include <vector>

// A stream over a growable block of memory that callers may address directly.
class TMemoryStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return int64_t(data_.size()); }

    uint8_t* Memory() { return data_.data(); }
    const uint8_t* Memory() const { return data_.data(); }
    void SetSize(int64_t size);
    void Clear();
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path);
    void LoadFromStream(TStream& source);

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};
