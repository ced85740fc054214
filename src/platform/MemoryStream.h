#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "Stream.h"

// A stream over a growable block of memory that callers may address directly.
class TMemoryStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }

    uint8_t* Memory() { return data_.get(); }
    const uint8_t* Memory() const { return data_.get(); }
    void SetSize(int64_t size);
    void Clear();
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path);
    void LoadFromStream(TStream& source);

private:
    struct TFreeMemory {
        void operator()(uint8_t* memory) const { std::free(memory); }
    };

    // Makes room for at least `size` bytes, growing geometrically; the new room is not initialised.
    void Reserve(int64_t size);

    // Held through malloc and realloc: large blocks then grow by remapping instead of copying.
    std::unique_ptr<uint8_t, TFreeMemory> data_;
    int64_t size_ = 0;
    int64_t capacity_ = 0;
    int64_t position_ = 0;
};
